#pragma once

#include <limits>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace platform {

class Rigidbody;
namespace physics_detail {
struct JointEntry;
class PhysicsWorldAccess;
}  // namespace physics_detail

// Base of the joints. A joint sits on an object with a Rigidbody and ties it
// to connectedBody (or to a fixed point in the world when that is unset).
// Anchor and axis are in the joint object's local space. The joint's rest
// pose is the bodies' relative pose when it first takes effect; it is kept
// when the bodies leave the world and come back (a hidden ragdoll shown
// again). A joint whose load passes breakForce breaks: it sends
// "OnJointBreak" (float: breakForce) to its object and removes itself.
class Joint : public Component {
 public:
  ~Joint() override;

  Ref<Rigidbody> connectedBody;
  Vector3 anchor;
  Vector3 axis = Vector3::right();
  bool autoConfigureConnectedAnchor = true;
  Vector3 connectedAnchor;  // in connectedBody's local space, used when not auto-configured
  float breakForce = std::numeric_limits<float>::infinity();
  bool enableCollision = false;

  void OnEnable() override;
  void OnDisable() override;
  void ApplyFields(const SceneFields& fields) override;

  // True while the joint acts on its bodies.
  bool isActive() const;

 protected:
  Joint() = default;

 private:
  friend class physics_detail::PhysicsWorldAccess;
  physics_detail::JointEntry* entry_ = nullptr;
};

// Limits in degrees.
struct JointLimits {
  float min = 0.0f;
  float max = 0.0f;
  bool operator==(const JointLimits&) const = default;
};

struct JointMotor {
  float targetVelocity = 0.0f;  // degrees per second
  float force = 0.0f;
  bool operator==(const JointMotor&) const = default;
};

}  // namespace platform
