#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What a test or the test driver asks of the GUI as a whole.
class GuiQuery {
 public:
  // The texts on screen: labels and buttons of the last immediate pass, then
  // the visible retained-UI texts, then the shown 3D texts.
  static std::vector<std::string> VisibleTexts();
  static bool IsTextVisible(std::string_view text);

  // Presses a control by its caption: a visible retained button at once
  // (true), else the immediate button of that caption in the next GUI pass
  // (false: queued; GuiContext::LastQueuedPressHit tells afterwards).
  static bool Press(const std::string& caption);
};

}  // namespace platform
