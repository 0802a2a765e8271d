#pragma once

#include <vector>

#include "platform/engine/Math.h"

namespace platform {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

// One point where two colliders touch, as seen from thisCollider: normal
// points from the other collider towards this one, separation is negative
// while they overlap.
struct ContactPoint {
  Vector3 point;
  Vector3 normal;
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
  float separation = 0.0f;
};

// What OnCollisionEnter/Stay/Exit receive: the other collider, its rigid body
// (null for a static collider) and the contacts. The pointers are valid for
// the duration of the call only.
struct Collision {
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  std::vector<ContactPoint> contacts;
  // The other collider's velocity relative to this one's, taken before the
  // physics step that found the contact (so it is the impact velocity on enter).
  Vector3 relativeVelocity;

  GameObject& gameObject() const;
  Transform& transform() const;
};

}  // namespace platform
