/*
 * A collider shaped as a sphere, whose description is built anew on each request.
 */
#pragma once

#include "platform/physics/Collider.h"

namespace platform {

class SphereCollider final : public Collider {
 public:
  float radius = 0.5f;

  ColliderShape shape() const override;
  void ApplyFields(const SceneFields& fields) override;
};

}  // namespace platform
