/*
 * Reads a box collider's size from scene data and hands it on unscaled; the object's scale is
 * applied where the shape is used.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/engine/ComponentRegistry.h"

namespace platform {

KELVARD_COMPONENT(BoxCollider);

ColliderShape BoxCollider::shape() const {
  ColliderShape s;
  s.type = ColliderShape::Type::Box;
  s.center = center;
  s.size = size;
  return s;
}

void BoxCollider::ApplyFields(const SceneFields& fields) {
  Collider::ApplyFields(fields);
  fields.Get("size", size);
}

}  // namespace platform
