#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace kelvard {

// Keeps its object at a target's position plus an offset (and, if asked, at
// its rotation), in the pass chosen by updatePhase.
class FollowTarget : public platform::Component {
 public:
  enum class UpdatePhase { Update = 0, LateUpdate = 1, FixedUpdate = 2 };

  platform::Ref<platform::GameObject> target;
  bool followRotation = false;
  // Local positions and rotations instead of world ones.
  bool isLocal = false;
  platform::Vector3 offset;
  UpdatePhase updatePhase = UpdatePhase::Update;

  // Places the object now.
  void Follow();

  void Update() override;
  void LateUpdate() override;
  void FixedUpdate() override;
  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
