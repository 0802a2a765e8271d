#pragma once

#include <functional>
#include <string>

namespace platform {

enum class ScreenOrientation { Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

class Screen {
 public:
  static inline int width = 1280;
  static inline int height = 720;
  static inline ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
  static inline bool autorotateToPortrait = true;
  static inline bool autorotateToPortraitUpsideDown = true;
  static inline bool autorotateToLandscapeLeft = true;
  static inline bool autorotateToLandscapeRight = true;

  // A new window size; the orientation follows it (wider than high is landscape).
  static void SetSize(int newWidth, int newHeight) {
    width = newWidth;
    height = newHeight;
    const bool landscape = newWidth >= newHeight;
    const bool wasLandscape =
        orientation == ScreenOrientation::LandscapeLeft || orientation == ScreenOrientation::LandscapeRight;
    if (landscape && !wasLandscape) orientation = ScreenOrientation::LandscapeLeft;
    if (!landscape && wasLandscape) orientation = ScreenOrientation::Portrait;
  }
};

class Application {
 public:
  static inline int targetFrameRate = -1;
  static constexpr bool isEditor = false;

  static std::string version();
  static std::string platformName();
  static std::string persistentDataPath();
  static bool isFocused();

  // Ends the run after the current frame (OnApplicationQuit is sent first).
  static void Quit();
  // Opens an outside address in the system's browser or mail program.
  static bool OpenURL(const std::string& url);
  static inline std::string lastOpenedUrl;

  // Set up by the program's start (the user data folder, the OS opener).
  static void SetPersistentDataPath(std::string path);
  static void SetUrlOpener(std::function<bool(const std::string&)> opener);
};

class SystemInfo {
 public:
  static inline std::string deviceModelName = "Linux PC";
  static std::string deviceModel();
  static int systemMemorySize();    // MB
  static int graphicsMemorySize();  // MB
  static int processorCount();
  static int processorFrequency();  // MHz
  static int maxTextureSize();
};

}  // namespace platform
