/*
 * Turns its object toward the chosen fighter by at most rotateSpeed times the frame time each
 * frame, and holds still while either fighter is absent.
 */
#include "presentation/LookAtCombatCharacter.h"

#include <cmath>

#include "combat/Combat.h"
#include "combat/Warrior.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Time.h"

namespace kelvard {

KELVARD_COMPONENT(LookAtCombatCharacter);

void LookAtCombatCharacter::Update() {
  const Combat* combat = Combat::Instance();
  if (!combat || !combat->warriorOne || !combat->warriorTwo) return;
  const Warrior& fighter = playerNumber == PlayerNumber::Player ? *combat->warriorOne : *combat->warriorTwo;
  const platform::Vector3 p = transform().position();
  platform::Vector3 to = fighter.transform().position() - p;
  // Only the heading counts; a fighter straight above or below then leaves no direction and is
  // skipped.
  to.y = 0;
  if (to.sqrMagnitude() < 1e-8f) return;
  const platform::Vector3 forward = transform().forward();
  const float current = std::atan2(forward.x, forward.z) * platform::math::kRad2Deg;
  const float wanted = std::atan2(to.x, to.z) * platform::math::kRad2Deg;
  // Wraps the difference to -180..180 so the turn goes the short way: from 170 to -170 is -340,
  // which becomes 20.
  float delta = std::remainder(wanted - current, 360.0f);
  // At 50 degrees per second a 0.02 s frame allows 1 degree.
  const float step = rotateSpeed * platform::Time::deltaTime;
  delta = std::clamp(delta, -step, step);
  transform().Rotate(platform::Vector3::up(), delta);
}

void LookAtCombatCharacter::ApplyFields(const platform::SceneFields& fields) {
  fields.GetEnum("playerNumber", playerNumber);
  fields.Get("rotateSpeed", rotateSpeed);
}

}  // namespace kelvard
