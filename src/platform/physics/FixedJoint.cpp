/*
 * Registers the fixed joint, which adds no settings to its base.
 */
#include "platform/physics/FixedJoint.h"

#include "platform/engine/ComponentRegistry.h"

namespace platform {

KELVARD_COMPONENT(FixedJoint);

}  // namespace platform
