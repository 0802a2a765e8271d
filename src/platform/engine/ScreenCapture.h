#pragma once

#include <functional>
#include <string>

namespace platform {

// Saves the picture on screen as a PNG file at a whole multiple of the
// window's size. The desktop backend writes the next rendered frame; without
// a window there is no picture and the request is only logged.
class ScreenCapture {
 public:
  // Takes the path and the multiple (1 or more); returns whether the
  // capture was accepted.
  using Handler = std::function<bool(const std::string& path, int superSize)>;

  static bool CaptureScreenshot(const std::string& path, int superSize = 1);
  // The backend that can draw installs its handler (an empty one removes it).
  static void SetHandler(Handler handler);
};

}  // namespace platform
