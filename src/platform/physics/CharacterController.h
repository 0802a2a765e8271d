#pragma once

#include "platform/physics/Collider.h"

namespace platform {

// Which sides the last Move touched something on.
enum class CollisionFlags : int { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasFlag(CollisionFlags flags, CollisionFlags flag) {
  return (static_cast<int>(flags) & static_cast<int>(flag)) != 0;
}

class CharacterController;

// What a controller's Move touched, told to the components on the
// controller's object (OnControllerColliderHit), once per collider and move.
struct ControllerColliderHit {
  CharacterController* controller = nullptr;
  Collider* collider = nullptr;
  Vector3 point;
  Vector3 normal;
  Vector3 moveDirection;
  float moveLength = 0.0f;
  GameObject& gameObject() const;
};

// A kinematic, always upright capsule moved by the caller: Move slides it
// along what it hits, climbs steps up to stepOffset and slopes up to
// slopeLimit. Rigid bodies bump into it; it does not push them. Triggers see
// it like any other collider. It ignores the colliders of its own object and
// of the objects below it.
class CharacterController final : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;
  float slopeLimit = 45.0f;  // degrees
  float stepOffset = 0.3f;
  float skinWidth = 0.08f;   // kept for scenes; the sweep keeps its own small gap
  float minMoveDistance = 0.001f;

  // Moves by motion (world units, gravity not added) and returns what it touched.
  CollisionFlags Move(Vector3 motion);
  // Moves at speed (units per second, y ignored) for this frame with gravity
  // added; returns whether it is grounded afterwards.
  bool SimpleMove(Vector3 speed);

  bool isGrounded() const { return isGrounded_; }
  CollisionFlags collisionFlags() const { return collisionFlags_; }
  // The controller's velocity over its last Move.
  Vector3 velocity() const { return velocity_; }

  ColliderShape shape() const override;
  void ApplyFields(const SceneFields& fields) override;

 private:
  friend class physics_detail::PhysicsWorldAccess;
  bool isGrounded_ = false;
  CollisionFlags collisionFlags_ = CollisionFlags::None;
  Vector3 velocity_;
  float fallSpeed_ = 0.0f;  // SimpleMove's accumulated gravity
};

}  // namespace platform
