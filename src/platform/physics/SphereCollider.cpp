/*
 * Describes a sphere from the current centre and radius, and loads the fields shared by colliders
 * before its own radius.
 */
#include "platform/physics/SphereCollider.h"

#include "platform/engine/ComponentRegistry.h"

namespace platform {

KELVARD_COMPONENT(SphereCollider);

ColliderShape SphereCollider::shape() const {
  ColliderShape s;
  s.type = ColliderShape::Type::Sphere;
  s.center = center;
  s.radius = radius;
  return s;
}

void SphereCollider::ApplyFields(const SceneFields& fields) {
  Collider::ApplyFields(fields);
  fields.Get("radius", radius);
}

}  // namespace platform
