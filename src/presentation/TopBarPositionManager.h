#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace kelvard {

// Nudges a bar sideways along its right axis while a fight is in play, and
// puts it back otherwise.
class TopBarPositionManager : public platform::Component {
 public:
  float xOffset = 0.01f;
  platform::Vector3 origPos;

  void Start() override;
  void Update() override;
  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
