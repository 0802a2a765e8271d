#pragma once

#include "menus/MoveCameraFrontButton.h"

namespace kelvard {

// The title's new-game camera button: it leads to the play board (its own
// target) while a living character can be continued, and to the new-game
// board otherwise.
class NewGameButton : public MoveCameraFrontButton {
 public:
  platform::Ref<platform::GameObject> newGameMenu;

  void OnMouseUpAsButtonCustom() override;
  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
