#pragma once

#include "platform/engine/Component.h"

namespace kelvard {

// The title's continue button: one tap shows the loading screen and resumes
// the saved game a moment later; it then stays disabled, so a second tap
// never starts a second load.
class StartGameButton : public platform::Component {
 public:
  static constexpr float kLoadDelaySeconds = 0.1f;
  static constexpr const char* kLoadingText = "Loading game...";

  StartGameButton();

  void OnMouseUpAsButtonCustom();
  void Load();
};

}  // namespace kelvard
