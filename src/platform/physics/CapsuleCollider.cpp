/*
 * Loads a capsule collider's fields and reports them as a shape, unscaled; a direction outside 0
 * to 2 is clamped later, where bounds and the Bullet shape are made.
 */
#include "platform/physics/CapsuleCollider.h"

#include "platform/engine/ComponentRegistry.h"

namespace platform {

KELVARD_COMPONENT(CapsuleCollider);

ColliderShape CapsuleCollider::shape() const {
  ColliderShape s;
  s.type = ColliderShape::Type::Capsule;
  s.center = center;
  s.radius = radius;
  s.height = height;
  s.direction = direction;
  return s;
}

void CapsuleCollider::ApplyFields(const SceneFields& fields) {
  Collider::ApplyFields(fields);
  fields.Get("radius", radius);
  fields.Get("height", height);
  fields.Get("direction", direction);
}

}  // namespace platform
