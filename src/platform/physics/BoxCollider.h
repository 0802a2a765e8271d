/*
 * Declares a box collider whose full edge lengths default to a unit cube.
 */
#pragma once

#include "platform/physics/Collider.h"

namespace platform {

class BoxCollider final : public Collider {
 public:
  Vector3 size = Vector3::one();

  ColliderShape shape() const override;
  void ApplyFields(const SceneFields& fields) override;
};

}  // namespace platform
