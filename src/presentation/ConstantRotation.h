#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace kelvard {

// Turns its object (its UI element, when it has one) by a fixed rate in its
// own axes, in real time, so it keeps turning while the game is paused.
class ConstantRotation : public platform::Component {
 public:
  platform::Vector3 rotation;  // Euler degrees per second

  void Update() override;
  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
