#pragma once

#include "platform/engine/Component.h"

namespace platform {

// The ears of the scene (on the main camera). Pausing it pauses every source
// that does not ignore the listener's pause; volume scales every source.
class AudioListener : public Component {
 public:
  static inline bool pause = false;
  static inline float volume = 1.0f;
};

}  // namespace platform
