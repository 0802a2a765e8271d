#pragma once

#include "platform/engine/Component.h"

namespace kelvard {

// A trigger volume of ground that changes how the fighters inside it move and
// defend, or marks the arena's edge (no retreat beyond it).
class CombatZone : public platform::Component {
 public:
  bool isEdge = false;
  // A factor on a fighter's movement.
  float moveSpeed = 1.0f;
  // Added to the defence of a fighter standing in the zone.
  float defenseModifier = 0.0f;

  bool IsEdge() const { return isEdge; }
  float MoveSpeed() const { return moveSpeed; }
  float DefenseModifier() const { return defenseModifier; }

  void OnTriggerEnter(platform::Collider& other) override;
  void OnTriggerExit(platform::Collider& other) override;
  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
