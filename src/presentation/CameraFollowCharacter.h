#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace kelvard {

// The region camera following the player's figure from a fixed offset and
// orientation, slowly until the player first touches the screen, never more
// than maxDistance behind.
class CameraFollowCharacter : public platform::Component {
 public:
  platform::Ref<platform::GameObject> target;
  platform::Vector3 offset{0, 10, -5};
  // Euler angles in degrees.
  platform::Vector3 rotation{55, 0, 0};
  float maxDistance = 50.0f;
  float maxMovement = 15.0f;  // units per second
  float maxTurn = 20.0f;      // degrees per second
  float maxMovementNormal = 50.0f;
  float maxTurnNormal = 30.0f;

  // Puts the camera at its place by the target at once.
  void JumpToTarget();

  void OnEnable() override;
  void LateUpdate() override;
  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
