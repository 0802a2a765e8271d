#pragma once

#include "combat/CombatButton.h"

namespace kelvard {

// The shield button on the left of the screen: holding raises the guard, a
// quick tap is a shield bash. Its indicators tell a low or broken defence.
class ShieldButton : public CombatButton {
 public:
  static constexpr platform::KeyCode kKey = platform::KeyCode::Alpha1;

  platform::Ref<platform::GameObject> low;
  platform::Ref<platform::GameObject> broken;

  void SetArea();
  void HandleInput();
  void ShowCondition();

  void OnEnable() override;
  void Start() override;
  void Update() override;
  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
