#include "combat/CombatZone.h"

#include "combat/Warrior.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace kelvard {

KELVARD_COMPONENT(CombatZone);

namespace {

// The fighter whose body the collider is: through its rigid body, or its character
// controller for a fighter that walks without one.
Warrior* FighterOf(platform::Collider& collider) {
  if (platform::Rigidbody* body = collider.attachedRigidbody()) return body->gameObject().GetComponent<Warrior>();
  if (dynamic_cast<platform::CharacterController*>(&collider)) return collider.gameObject().GetComponent<Warrior>();
  return nullptr;
}

}  // namespace

void CombatZone::OnTriggerEnter(platform::Collider& other) {
  if (Warrior* fighter = FighterOf(other)) fighter->AddZone(*this);
}

void CombatZone::OnTriggerExit(platform::Collider& other) {
  if (Warrior* fighter = FighterOf(other)) fighter->RemoveZone(*this);
}

void CombatZone::ApplyFields(const platform::SceneFields& fields) {
  fields.Get("isEdge", isEdge);
  fields.Get("moveSpeed", moveSpeed);
  fields.Get("defenseModifier", defenseModifier);
}

}  // namespace kelvard
