#pragma once

#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace platform {

class Rigidbody;
struct Ray;
struct RaycastHit;
namespace physics_detail {
struct ColliderEntry;
class PhysicsWorldAccess;
}  // namespace physics_detail

// The primitive a collider stands for, in its object's local space (before
// the object's scale).
struct ColliderShape {
  enum class Type { Box, Sphere, Capsule };
  Type type = Type::Box;
  Vector3 center;
  Vector3 size = Vector3::one();  // box
  float radius = 0.5f;            // sphere, capsule
  float height = 2.0f;            // capsule, end to end
  int direction = 1;              // capsule axis: 0 x, 1 y, 2 z

  bool operator==(const ColliderShape&) const = default;
};

// Base of every collider. A collider takes part in the physics world while
// it is enabled on an active object. It belongs to the nearest rigid body on
// its object or an ancestor (attachedRigidbody) and moves with it; without
// one it is static (and may still be moved through its transform).
//
// Settings are plain fields; the physics world picks up changes at its next
// step or query.
class Collider : public Component {
 public:
  ~Collider() override;

  Vector3 center;
  bool isTrigger = false;

  // The rigid body this collider moves with, if any.
  Rigidbody* attachedRigidbody() const;
  // World-space bounding box.
  Bounds bounds() const;
  virtual ColliderShape shape() const = 0;
  // A ray against this collider alone (whatever its layer, trigger or not);
  // false when it misses within maxDistance or the collider is not in the
  // physics world (disabled, inactive object).
  bool Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance) const;

  void OnEnable() override;
  void OnDisable() override;
  void ApplyFields(const SceneFields& fields) override;

 protected:
  Collider() = default;

 private:
  friend class physics_detail::PhysicsWorldAccess;
  physics_detail::ColliderEntry* entry_ = nullptr;
};

}  // namespace platform
