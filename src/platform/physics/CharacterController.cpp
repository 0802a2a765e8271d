/*
 * Moves an upright capsule by asking the physics world to sweep it. Move passes the motion on;
 * SimpleMove turns a speed into one frame's motion, adds its own gathered fall speed and goes
 * through Move. The grounded state is updated by that move, so SimpleMove reads it before and
 * after.
 */
#include "platform/physics/CharacterController.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {

using physics_detail::PhysicsWorld;

KELVARD_COMPONENT(CharacterController);

GameObject& ControllerColliderHit::gameObject() const { return collider->gameObject(); }

CollisionFlags CharacterController::Move(Vector3 motion) {
  if (!isActiveAndEnabled()) {
    Debug::LogError("CharacterController.Move called on inactive controller");
    return CollisionFlags::None;
  }
  return PhysicsWorld::Get().MoveController(*this, motion);
}

bool CharacterController::SimpleMove(Vector3 speed) {
  if (!isActiveAndEnabled()) {
    Debug::LogError("CharacterController.SimpleMove called on inactive controller");
    return false;
  }
  const float dt = Time::deltaTime;
  PhysicsWorld& world = PhysicsWorld::Get();
  if (isGrounded_) fallSpeed_ = 0.0f;
  // Grounded, this still presses down a little, which keeps it grounded.
  fallSpeed_ += world.gravity().y * dt;
  // Standing, with gravity -9.81 and a 0.02 s frame, the fall speed is about -0.196 and the drop
  // about 0.004 units.
  Move({speed.x * dt, fallSpeed_ * dt, speed.z * dt});
  if (isGrounded_) fallSpeed_ = 0.0f;
  return isGrounded_;
}

ColliderShape CharacterController::shape() const {
  ColliderShape s;
  s.type = ColliderShape::Type::Capsule;
  s.center = center;
  s.radius = radius;
  s.height = height;
  s.direction = 1;
  return s;
}

// isTrigger is not read: the world treats a controller as solid whatever that field says.
void CharacterController::ApplyFields(const SceneFields& fields) {
  fields.Get("center", center);
  fields.Get("radius", radius);
  fields.Get("height", height);
  fields.Get("slopeLimit", slopeLimit);
  fields.Get("stepOffset", stepOffset);
  fields.Get("skinWidth", skinWidth);
  fields.Get("minMoveDistance", minMoveDistance);
}

}  // namespace platform
