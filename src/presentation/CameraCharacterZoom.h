#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace kelvard {

// A close-up circling slowly around a character, who sits a little left of
// the picture's centre.
class CameraCharacterZoom : public platform::Component {
 public:
  platform::Ref<platform::GameObject> target;
  platform::Vector3 lookAtOffset{0, 1.5f, 0};
  float distance = 2.0f;
  float height = 2.5f;
  float rotateSpeed = 0.5f;  // radians per second
  float maxMovement = 1.0f;  // units per second
  float maxTurn = 20.0f;     // degrees per second

  // Where the circle stands at game time t.
  platform::Vector3 GoalAt(float t) const;

  void LateUpdate() override;
  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
