#pragma once

#include <memory>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/engine/Component.h"

namespace kelvard {

// Plays the figure's clips on the number keys, 1 to 9 and 0 for the tenth,
// to look at each clip and its blends.
class AnimTester : public platform::Component {
 public:
  static constexpr float kMinSpeed = 0.01f;
  static constexpr float kMaxSpeed = 100.0f;
  static constexpr int kKeys = 10;

  // Scene field "animations": clip resource paths; an entry that does not load stays empty.
  std::vector<std::shared_ptr<const platform::AnimationClip>> animations;
  bool blend = false;
  float animSpeed = 1.0f;

  // Plays the n-th clip (1 … 10); false when there is none.
  bool PlayNumber(int n);

  void Start() override;
  void Update() override;
  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
