/*
 * Ties a collider component's life to the physics world and answers geometric questions about it.
 * Enabling adds an entry and disabling removes it with exit calls, while destruction removes it
 * silently. Bounds are worked out from the shape and transform alone, but Raycast goes through the
 * world and needs the collider registered.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace platform {

using physics_detail::PhysicsWorld;

GameObject& Collision::gameObject() const { return collider->gameObject(); }

Transform& Collision::transform() const { return collider->transform(); }

Collider::~Collider() {
  // Quietly: the rest of the object is going too, and no calls may reach it.
  if (entry_) {
    // Find, unlike Get, does not create a world, so teardown cannot bring a new one to life.
    if (PhysicsWorld* world = PhysicsWorld::Find()) world->Remove(*this, false);
  }
}

void Collider::OnEnable() { PhysicsWorld::Get().Add(*this); }

void Collider::OnDisable() {
  if (PhysicsWorld* world = PhysicsWorld::Find()) world->Remove(*this, true);
}

// Starts at the collider's own object and climbs; a disabled body is passed over, so a body
// further up can take its place.
Rigidbody* Collider::attachedRigidbody() const {
  for (const Transform* t = &transform(); t; t = t->parent()) {
    if (Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>(); rb && rb->isActiveAndEnabled()) return rb;
  }
  return nullptr;
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance) const {
  if (!isActiveAndEnabled()) return false;
  return PhysicsWorld::Get().RaycastCollider(*this, ray.origin, ray.direction, maxDistance, &hitInfo);
}

Bounds Collider::bounds() const {
  const ColliderShape s = shape();
  const Transform& t = transform();
  const Vector3 scale = t.lossyScale();
  const Vector3 abs{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
  const Quaternion rotation = t.rotation();
  const Vector3 ax = rotation * Vector3::right();
  const Vector3 ay = rotation * Vector3::up();
  const Vector3 az = rotation * Vector3::forward();
  auto absv = [](Vector3 v) { return Vector3{std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; };
  Bounds b;
  b.center = t.TransformPoint(s.center);
  switch (s.type) {
    case ColliderShape::Type::Box: {
      const Vector3 half{std::fabs(s.size.x) * abs.x * 0.5f, std::fabs(s.size.y) * abs.y * 0.5f,
                         std::fabs(s.size.z) * abs.z * 0.5f};
      // Each half extent is projected on the world axes: a unit cube turned 45 degrees about y
      // reaches 0.707 along x, from 0.5 x 0.707 twice.
      b.extents = absv(ax) * half.x + absv(ay) * half.y + absv(az) * half.z;
      break;
    }
    case ColliderShape::Type::Sphere: {
      // The largest scale wins, so a stretched sphere stays round.
      const float r = std::fabs(s.radius) * std::max({abs.x, abs.y, abs.z});
      b.extents = {r, r, r};
      break;
    }
    case ColliderShape::Type::Capsule: {
      const int axis = std::clamp(s.direction, 0, 2);
      const float along = axis == 0 ? abs.x : (axis == 1 ? abs.y : abs.z);
      const float across = axis == 0 ? std::max(abs.y, abs.z) : (axis == 1 ? std::max(abs.x, abs.z) : std::max(abs.x, abs.y));
      const float r = std::fabs(s.radius) * across;
      // The caps are part of the height, so radius 0.5 and height 2 leave a half segment of 0.5; a
      // capsule shorter than its caps becomes a sphere.
      const float halfSegment = std::max(0.0f, std::fabs(s.height) * along * 0.5f - r);
      // A character controller stands upright whatever its object's rotation.
      const bool upright = dynamic_cast<const CharacterController*>(this) != nullptr;
      const Vector3 dir = upright ? Vector3::up() : (axis == 0 ? ax : (axis == 1 ? ay : az));
      b.extents = absv(dir) * halfSegment + Vector3{r, r, r};
      break;
    }
  }
  return b;
}

void Collider::ApplyFields(const SceneFields& fields) {
  fields.Get("center", center);
  fields.Get("isTrigger", isTrigger);
}

}  // namespace platform
