#pragma once

#include "platform/physics/Joint.h"

namespace platform {

// A ball-and-socket joint for limbs: twist about axis between the low and
// high twist limits, swing about swingAxis within swing1Limit and about the
// third axis within swing2Limit (degrees).
class CharacterJoint final : public Joint {
 public:
  Vector3 swingAxis = Vector3::up();
  float lowTwistLimit = -20.0f;
  float highTwistLimit = 70.0f;
  float swing1Limit = 40.0f;
  float swing2Limit = 40.0f;

  void ApplyFields(const SceneFields& fields) override;
};

}  // namespace platform
