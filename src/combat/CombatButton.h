#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Input.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace platform {
class ModelRenderer;
}

namespace kelvard {

class Combat;
class Warrior;

// What the attack and shield buttons share: a screen area that touches, the
// mouse or one number key press, a sprite that shows the button up or down,
// and showing up half a second after the game enters play.
class CombatButton : public platform::Component {
 public:
  static constexpr float kShowDelay = 0.5f;  // game time
  static constexpr float kPressedScale = 1.075f;
  static constexpr float kFirstInputTime = 0.1f;  // seconds of play before input counts

  platform::Ref<Combat> combatManager;
  float quickReleaseTime = 0.1f;
  platform::Ref<platform::ModelRenderer> buttonRenderer;
  std::string buttonSprite;
  std::string buttonDownSprite;
  platform::Ref<platform::GameObject> buttonTransform;
  float pushTimer = 0.0f;
  bool isDown = false;
  bool wasDown = false;
  // Pixels; y from the top of the screen.
  platform::Rect buttonArea;

  // Whether a pointer position (pixels from the bottom left) lies in the area.
  bool Contains(platform::Vector2 pointer) const;
  // Any touch inside the area; else, with no touch at all, the key or the
  // held left mouse button inside the area.
  bool ReadPressed(platform::KeyCode key) const;
  void EnableDelayed();
  void OnGameStateChange();
  // The player's fighter, when the fight has one.
  Warrior* PlayerFighter() const;
  // The per-frame input conditions: play, not paused, sprite shown, past the first moment.
  bool AcceptsInput() const;

  ~CombatButton() override;

  void OnEnable() override;
  void OnDisable() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 protected:
  void ShowPressed(bool down);

 private:
  int stateToken_ = 0;
};

}  // namespace kelvard
