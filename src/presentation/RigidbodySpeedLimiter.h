#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/physics/Rigidbody.h"

namespace kelvard {

// Caps a body's speed and turning speed each physics step (a falling
// body's parts must not fly apart).
class RigidbodySpeedLimiter : public platform::Component {
 public:
  bool limitVelocity = true;
  float maxVelocity = 6.0f;
  bool limitAngularVelocity = true;
  float maxAngularVelocity = 2.0f;
  platform::Ref<platform::Rigidbody> body;

  void Start() override;
  void FixedUpdate() override;
  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
