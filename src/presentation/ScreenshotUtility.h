#pragma once

#include <filesystem>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Input.h"

namespace kelvard {

// Screenshots on a key, once or every few seconds, for store pictures and
// bug reports. Files go to the screenshot folder of the settings ("Screenshots"
// in the user data folder unless set) and are named from a base name and a
// counter that carries across restarts.
class ScreenshotUtility : public platform::Component {
 public:
  static constexpr const char* kCountKey = "screenshot_count";
  static constexpr const char* kFolderSetting = "screenshotFolder";
  static constexpr const char* kDefaultFolder = "Screenshots";
  static constexpr const char* kDefaultBaseName = "kelvard";

  platform::KeyCode screenshotKey = platform::KeyCode::F1;
  std::string fileBaseName = kDefaultBaseName;
  int supersize = 2;
  int counter = 0;
  bool repeat = false;
  float repeatInterval = 5.0f;
  bool isRepeating = false;
  float timer = 0.0f;

  // The folder screenshots are written to.
  static std::filesystem::path Folder();
  // The next file: base name (letters, digits, '-' and '_' only) + "_" + counter + ".png".
  std::filesystem::path NextFile() const;

  void TakeScreenshot();

  void Start() override;
  void Update() override;
  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
