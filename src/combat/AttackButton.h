#pragma once

#include "combat/CombatButton.h"

namespace kelvard {

// The attack button on the right of the screen: a quick tap is a fast
// attack, holding is a power attack. Its tint tells tiredness.
class AttackButton : public CombatButton {
 public:
  static constexpr platform::KeyCode kKey = platform::KeyCode::Alpha2;

  platform::Ref<platform::GameObject> tired;
  platform::Ref<platform::GameObject> exhausted;

  void SetArea();
  void HandleInput();
  void ShowCondition();

  void OnEnable() override;
  void Start() override;
  void Update() override;
  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
