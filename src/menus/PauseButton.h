#pragma once

#include "core/Gamestate.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Renderer.h"

namespace kelvard {

// The in-scene 3D pause button: shown and tappable only while the game state
// is Play, so it never answers under the sheet or the fight's intro. A tap
// sets the game-wide pause flag, on which the pause menu opens.
class PauseButton : public platform::Component {
 public:
  // The button's drawn face; the object's own renderer when the scene names none.
  platform::Ref<platform::Renderer> buttonRenderer;

  PauseButton();

  void OnEnable() override;
  void OnDisable() override;
  void ApplyFields(const platform::SceneFields& fields) override;

  void OnGameStateChange(Gamestate state);
  // The tap ("OnMouseUpAsButtonCustom").
  void OnTap();

 private:
  platform::EventSubscription<Gamestate> stateChanged_;
};

}  // namespace kelvard
