#pragma once

#include "platform/engine/Component.h"

namespace kelvard {

// An ambient loop on its object (a fire, a river) that follows the effects
// switch: it stops when effects go off and starts again when they come on.
class SoundToggler : public platform::Component {
 public:
  bool wasOn = true;

  void Update() override;
};

}  // namespace kelvard
