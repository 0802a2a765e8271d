/*
 * Adds the swing axis and limits to the fields shared by the joints; the physics world compares
 * them at each sync and rebuilds the constraint when they change.
 */
#include "platform/physics/CharacterJoint.h"

#include "platform/engine/ComponentRegistry.h"

namespace platform {

KELVARD_COMPONENT(CharacterJoint);

void CharacterJoint::ApplyFields(const SceneFields& fields) {
  Joint::ApplyFields(fields);
  fields.Get("swingAxis", swingAxis);
  fields.Get("lowTwistLimit", lowTwistLimit);
  fields.Get("highTwistLimit", highTwistLimit);
  fields.Get("swing1Limit", swing1Limit);
  fields.Get("swing2Limit", swing2Limit);
}

}  // namespace platform
