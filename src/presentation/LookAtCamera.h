#pragma once

#include "platform/engine/Component.h"

namespace kelvard {

// Faces directly away from the main camera, so a text or picture on the
// object's front reads toward it.
class LookAtCamera : public platform::Component {
 public:
  void Update() override;
};

}  // namespace kelvard
