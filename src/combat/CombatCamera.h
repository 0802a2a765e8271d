#pragma once

#include <optional>
#include <span>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace kelvard {

class Warrior;

// The arena's main camera: a looping tour of the two fighters before the
// fight, then following them from the player's side, framing whoever is
// losing, zooming in when they close, swaying from blows and shaking when a
// defence breaks.
class CombatCamera : public platform::Component {
 public:
  // The space a fighter's body takes: an upright cylinder from its feet.
  struct FighterBounds {
    platform::Vector3 feet;
    float radius = 0.0f;
    float height = 0.0f;
  };
  // How close the camera may come to the ground and to a fighter's body: more
  // than the near clip plane and the shake, so neither shows the inside of the
  // sand or of a fighter.
  static constexpr float kGroundClearance = 0.6f;
  static constexpr float kFighterClearance = 0.6f;

  static constexpr float moveSpeed = 12.0f;
  static constexpr float shakeReduction = 1.25f;
  static constexpr float kIntroLoop = 24.0f;

  platform::Vector3 baseDistance{0.0f, 4.8f, 6.0f};
  float baseFocusHeight = 1.0f;
  float moveSpeedIntro = 2.0f;
  platform::Ref<Warrior> warriorOne;
  platform::Ref<Warrior> warriorTwo;
  platform::Vector3 focusPos;
  platform::Vector3 targetPos;
  platform::Vector3 shakePos;
  platform::Vector3 lastShakePos;
  float shakeAmount = 0.0f;
  float distanceX = 0.75f;
  float timer = 0.0f;
  float sway = 0.0f;
  float swayScale = 0.01f;
  float swayAmount = 7.0f;
  float swayReduction = 0.15f;
  platform::Vector3 swayPos;
  float minDistForZoom = 8.0f;
  float maxZoom = 4.0f;
  float zoomFalloff = 0.05f;

  void Shake(float amount) { shakeAmount = amount; }
  void Sway(float amount);
  // The side distance for a squared distance between the fighters.
  float Zoom(float distanceSquared) const;
  void OnPlayerInitialized();
  void FollowStep();
  void IntroStep();
  void Step();
  // The nearest point to position that is kGroundClearance above groundHeight
  // and kFighterClearance outside every fighter's body.
  static platform::Vector3 ClampOutside(platform::Vector3 position, float groundHeight,
                                        std::span<const FighterBounds> fighters);
  // ClampOutside with the ground under position and the two fighters' bodies.
  platform::Vector3 KeepInView(platform::Vector3 position) const;
  // The ground's height under position; the arena floor's height where the
  // ground has an edge and nothing lies below.
  float GroundHeightAt(platform::Vector3 position) const;

  ~CombatCamera() override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  void Unfollow();
  FighterBounds BoundsOf(const Warrior& fighter) const;

  // The floor the fighters stood on when the camera first saw them.
  std::optional<float> floorHeight_;

  int initToken_ = 0;
  int hitTokenOne_ = 0;
  int hitTokenTwo_ = 0;
  platform::Ref<Warrior> followedOne_;
  platform::Ref<Warrior> followedTwo_;
};

}  // namespace kelvard
