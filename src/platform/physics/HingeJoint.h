#pragma once

#include "platform/physics/Joint.h"

namespace platform {

// Turns about axis through anchor, optionally within limits.
class HingeJoint final : public Joint {
 public:
  bool useLimits = false;
  JointLimits limits;
  bool useMotor = false;
  JointMotor motor;

  // The current angle from the rest pose, in degrees (0 while inactive).
  float angle() const;
  void ApplyFields(const SceneFields& fields) override;
};

}  // namespace platform
