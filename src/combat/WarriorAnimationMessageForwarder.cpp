/*
 * Passes the StartAttack and EndAttack messages on to the target fighter's methods of the same
 * names; with no target they are dropped.
 */
#include "combat/WarriorAnimationMessageForwarder.h"

#include "combat/Warrior.h"
#include "platform/engine/ComponentRegistry.h"

namespace kelvard {

KELVARD_COMPONENT(WarriorAnimationMessageForwarder);

void WarriorAnimationMessageForwarder::Awake() {
  RegisterMessage("StartAttack", [this](const std::any&) {
    if (target) target->StartAttack();
  });
  RegisterMessage("EndAttack", [this](const std::any&) {
    if (target) target->EndAttack();
  });
}

void WarriorAnimationMessageForwarder::ApplyFields(const platform::SceneFields& fields) {
  if (auto* warrior = fields.ComponentRef<Warrior>("target")) target = warrior;
  // The parent search is only a fallback, so a target already set is kept.
  if (!target) target = gameObject().GetComponentInParent<Warrior>();
}

}  // namespace kelvard
