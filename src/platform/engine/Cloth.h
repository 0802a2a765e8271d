#pragma once

#include "platform/engine/Component.h"

namespace platform {

// A cloth simulation stand-in: while enabled, the renderer on the same
// object sways about its top edge like a banner in the wind; switched off,
// the cloth hangs still.
class Cloth : public Component {
 public:
  float swayDegrees = 6.0f;   // the largest angle of the sway
  float swaySpeed = 1.3f;     // radians of the sway's phase per second

  // The angle the cloth hangs at now (0 while off).
  float SwayAngle() const;

  void Update() override;
  void ApplyFields(const SceneFields& fields) override;

 private:
  float phase_ = 0.0f;
};

}  // namespace platform
