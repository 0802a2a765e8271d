/*
 * Passes screenshot requests to the installed handler, and logs and refuses them when there is
 * none.
 */
#include "platform/engine/ScreenCapture.h"

#include <algorithm>

#include "platform/engine/Log.h"

namespace platform {

namespace {
ScreenCapture::Handler& CurrentHandler() {
  // A local static is constructed on first use, so a handler can be installed even during static
  // initialisation.
  static ScreenCapture::Handler handler;
  return handler;
}
}  // namespace

bool ScreenCapture::CaptureScreenshot(const std::string& path, int superSize) {
  // Zero and negative multiples become 1, the least a handler is promised.
  superSize = std::max(1, superSize);
  if (path.empty()) {
    Debug::LogWarning("Screenshot refused: no file name");
    return false;
  }
  if (CurrentHandler()) return CurrentHandler()(path, superSize);
  Debug::Log("Screenshot " + path + " x" + std::to_string(superSize) + " not taken: nothing is drawn without a window");
  return false;
}

void ScreenCapture::SetHandler(Handler handler) { CurrentHandler() = std::move(handler); }

}  // namespace platform
