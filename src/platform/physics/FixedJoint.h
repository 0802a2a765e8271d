#pragma once

#include "platform/physics/Joint.h"

namespace platform {

// Holds the two bodies in their relative pose.
class FixedJoint final : public Joint {};

}  // namespace platform
