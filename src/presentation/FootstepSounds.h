#pragma once

#include "platform/engine/Component.h"

namespace kelvard {

// Plays a step on each "Footstep" event of the walk and run clips.
class FootstepSounds : public platform::Component {
 public:
  static constexpr const char* kMessage = "Footstep";

  FootstepSounds();
};

}  // namespace kelvard
