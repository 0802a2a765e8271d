#pragma once

#include "platform/engine/Component.h"

namespace kelvard {

// Step sounds of a walking figure: one on each contact with a trigger volume,
// at most one every half second.
class FootStep : public platform::Component {
 public:
  static constexpr float minInterval = 0.5f;
  // The game time of the last step sound; none yet.
  float timer = -minInterval - 1.0f;

  void OnTriggerEnter(platform::Collider& other) override;
};

}  // namespace kelvard
