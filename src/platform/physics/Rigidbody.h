#pragma once

#include <limits>
#include <optional>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace platform {

namespace physics_detail {
struct BodyEntry;
class PhysicsWorldAccess;
}  // namespace physics_detail

// How AddForce and AddTorque apply their amount.
enum class ForceMode {
  Force,           // continuous, over the next physics step, mass counted
  Acceleration,    // continuous, mass ignored
  Impulse,         // at once, mass counted: velocity changes by amount / mass
  VelocityChange,  // at once, mass ignored
};

// A simulated body. Its colliders are those on its object and on descendants
// without a rigid body of their own. While it is dynamic the physics world
// writes its pose into the transform after each step; moving the transform
// yourself teleports it. A kinematic body is not pushed and ignores forces
// and velocities: setting its transform teleports it, MovePosition moves it
// over the next step and carries what it pushes along. A body that stops
// being kinematic starts from rest.
//
// Settings are plain fields picked up at the next step; the state (velocity,
// forces) acts at once.
class Rigidbody final : public Component {
 public:
  ~Rigidbody() override;

  float mass = 1.0f;
  float drag = 0.0f;          // per second, linear
  float angularDrag = 0.05f;  // per second, angular
  bool useGravity = true;
  bool isKinematic = false;
  bool freezeRotation = false;
  float maxAngularVelocity = 7.0f;  // radians per second
  // Kept for scenes; the solver resolves overlaps the same way for every body.
  float maxDepenetrationVelocity = std::numeric_limits<float>::infinity();

  Vector3 velocity() const;
  void SetVelocity(Vector3 v);
  Vector3 angularVelocity() const;  // radians per second
  void SetAngularVelocity(Vector3 w);

  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);

  // Moves the body to the pose at the next step (a kinematic body carries
  // what it pushes along; a dynamic one is placed there).
  void MovePosition(Vector3 position);
  void MoveRotation(Quaternion rotation);

  Vector3 position() const;
  Quaternion rotation() const;

  bool IsSleeping() const;
  void WakeUp();
  void Sleep();

  void OnEnable() override;
  void OnDisable() override;
  void ApplyFields(const SceneFields& fields) override;

 private:
  friend class physics_detail::PhysicsWorldAccess;
  physics_detail::BodyEntry* entry_ = nullptr;
  std::optional<Vector3> movePosition_;
  std::optional<Quaternion> moveRotation_;
};

}  // namespace platform
