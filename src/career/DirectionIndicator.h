#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace platform {
class ParticleSystem;
}

namespace kelvard {

// The particle guide that flies from above the avatar to a chosen place and
// stops within a unit of it.
class DirectionIndicator : public platform::Component {
 public:
  static constexpr float kArrivalDistance = 1.0f;
  static constexpr int kBurst = 50;

  platform::Ref<platform::ParticleSystem> particles;
  float speed = 5.0f;  // units per second
  platform::Ref<platform::GameObject> target;

  void MoveTo(platform::Vector3 start, platform::GameObject& place);

  void Awake() override;
  void Update() override;
  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
