#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace kelvard {

// Destroys its target (its own object when not set) a while after it starts.
class TimedDestruction : public platform::Component {
 public:
  platform::Ref<platform::GameObject> target;
  float time = 5.0f;  // seconds of game time

  void Start() override;
  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
