#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace platform {
class Animation;
class CharacterController;
class Collider;
struct ControllerColliderHit;
}  // namespace platform

namespace kelvard {

// Walks the player's figure to a point with its character controller,
// playing the walk, run and idle clips; touching the collider it was sent
// to ends the walk with "OnPlayerActivate" to that object.
class CharacterMover : public platform::Component {
 public:
  static constexpr float kArrivalDistanceSqr = 0.25f;  // closer than 0.5 units
  // How near the controller's box must come to the target's to touch it.
  static constexpr float kContactSkin = 0.1f;

  float speed = 3.0f;
  float runSpeedFactor = 2.0f;
  std::string walkAnimation;
  std::string runAnimation;
  std::string idleAnimation;
  float animSpeed = 1.0f;
  bool isMoving = false;
  platform::Vector3 target;
  bool run = false;
  platform::Ref<platform::Collider> targetCollider;

  void MoveTo(platform::Vector3 position);
  void MoveTo(platform::Vector3 position, bool running);
  void Stop();
  void LookAt(platform::Vector3 position);
  static float GetPlanarDistanceSqr(platform::Vector3 pos1, platform::Vector3 pos2);

  // The figure touched a collider: arrival when it is the target.
  void Touched(platform::Collider& hit);

  void Start() override;
  void Update() override;
  void OnControllerColliderHit(const platform::ControllerColliderHit& hit) override;
  void OnCollisionEnter(const platform::Collision& collision) override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  void Walk();
  void FadeTo(const std::string& clip);
  void CheckContact();
  platform::Ref<platform::CharacterController> controller_;
  platform::Ref<platform::Animation> animation_;
};

}  // namespace kelvard
