#pragma once

#include "platform/physics/Collider.h"

namespace platform {

// A capsule along one local axis; height is end to end (at least 2 x radius).
class CapsuleCollider final : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;  // 0 x, 1 y, 2 z

  ColliderShape shape() const override;
  void ApplyFields(const SceneFields& fields) override;
};

}  // namespace platform
