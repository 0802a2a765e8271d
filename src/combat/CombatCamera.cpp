#include "combat/CombatCamera.h"

#include <algorithm>
#include <any>

#include "combat/Combat.h"
#include "combat/Warrior.h"
#include "core/Game.h"
#include "core/PlayerController.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"

namespace kelvard {

KELVARD_COMPONENT(CombatCamera);

using platform::Vector3;
using platform::math::Clamp;

void CombatCamera::ApplyFields(const platform::SceneFields& fields) {
  fields.Get("baseDistance", baseDistance);
  fields.Get("baseFocusHeight", baseFocusHeight);
  fields.Get("moveSpeedIntro", moveSpeedIntro);
  fields.Get("distanceX", distanceX);
  fields.Get("swayScale", swayScale);
  fields.Get("swayAmount", swayAmount);
  fields.Get("swayReduction", swayReduction);
  fields.Get("minDistForZoom", minDistForZoom);
  fields.Get("maxZoom", maxZoom);
  fields.Get("zoomFalloff", zoomFalloff);
}

void CombatCamera::Awake() {
  RegisterMessage("Shake", [this](const std::any& arg) {
    if (const auto* amount = std::any_cast<float>(&arg)) {
      Shake(*amount);
    } else if (const auto* whole = std::any_cast<int>(&arg)) {
      Shake(static_cast<float>(*whole));
    } else if (const auto* wide = std::any_cast<double>(&arg)) {
      Shake(static_cast<float>(*wide));
    }
  });
}

CombatCamera::~CombatCamera() {
  OnDisable();
  Unfollow();
}

void CombatCamera::OnEnable() {
  OnDisable();
  initToken_ = PlayerController::OnInitialized.Add([this] { OnPlayerInitialized(); });
}

void CombatCamera::OnDisable() {
  if (initToken_ != 0) PlayerController::OnInitialized.Remove(initToken_);
  initToken_ = 0;
}

void CombatCamera::OnDestroy() { Unfollow(); }

void CombatCamera::Unfollow() {
  if (followedOne_ && hitTokenOne_ != 0) followedOne_->OnTakeHit.Remove(hitTokenOne_);
  if (followedTwo_ && hitTokenTwo_ != 0) followedTwo_->OnTakeHit.Remove(hitTokenTwo_);
  hitTokenOne_ = hitTokenTwo_ = 0;
  followedOne_ = nullptr;
  followedTwo_ = nullptr;
}

void CombatCamera::OnPlayerInitialized() {
  Unfollow();
  const Combat* combat = Combat::Instance();
  if (!combat) return;
  if (combat->warriorOne) {
    followedOne_ = combat->warriorOne;
    hitTokenOne_ = followedOne_->OnTakeHit.Add(
        [this](Warrior&, AttackType, CombatStatusDisplayText::ResultType, float damage) {
          sway = Clamp(sway - swayScale * damage, -1.0f, 1.0f);
        });
  }
  if (combat->warriorTwo) {
    followedTwo_ = combat->warriorTwo;
    hitTokenTwo_ = followedTwo_->OnTakeHit.Add(
        [this](Warrior&, AttackType, CombatStatusDisplayText::ResultType, float damage) {
          sway = Clamp(sway + swayScale * damage, -1.0f, 1.0f);
        });
  }
}

void CombatCamera::Sway(float amount) { sway = Clamp(sway + swayScale * amount, -1.0f, 1.0f); }

void CombatCamera::Start() { targetPos = transform().position(); }

float CombatCamera::Zoom(float distanceSquared) const {
  return maxZoom + (baseDistance.z - maxZoom) * Clamp(zoomFalloff * (distanceSquared - minDistForZoom), 0.0f, 1.0f);
}

void CombatCamera::LateUpdate() { Step(); }

void CombatCamera::Step() {
  if (const Combat* combat = Combat::Instance()) {
    if (!warriorOne) warriorOne = combat->warriorOne;
    if (!warriorTwo) warriorTwo = combat->warriorTwo;
  }
  const float dt = platform::Time::deltaTime;
  if (shakeAmount > 0.0f) {
    // Shaking is for the eye only: it draws from the cosmetic stream.
    const float r = platform::Random::Cosmetic().value();
    shakePos = Vector3::one() * (r * shakeAmount);
    shakeAmount -= shakeReduction * dt;
  } else {
    shakePos = Vector3::zero();
  }
  if (Game::IsPaused()) return;
  if (warriorOne && warriorTwo) {
    if (Combat::state == Gamestate::Intro) {
      IntroStep();
    } else if (Combat::state == Gamestate::Play) {
      FollowStep();
    }
  }
  transform().SetPosition(transform().position() + (shakePos - lastShakePos));
  lastShakePos = shakePos;
}

void CombatCamera::FollowStep() {
  const float dt = platform::Time::deltaTime;
  const platform::Transform& one = warriorOne->transform();
  const Vector3 p1 = one.position();
  const Vector3 p2 = warriorTwo->transform().position();
  const Vector3 f1 = one.forward();
  const Vector3 r1 = one.right();
  const Vector3 up = Vector3::up();

  const float aim = warriorOne->IsLosing() ? 0.2f : (warriorTwo->IsLosing() ? 0.8f : 0.5f);
  distanceX = platform::math::MoveTowards(distanceX, aim, 0.5f * dt);
  swayPos = f1 * (swayAmount * sway);
  focusPos = p1 + (p2 - p1) * Clamp(distanceX, 0.0f, 1.0f) + up * baseFocusHeight;
  const float zoom = Zoom((p1 - p2).sqrMagnitude());
  targetPos = {focusPos.x + r1.x * zoom - swayPos.x, focusPos.y + std::min(baseDistance.y, zoom),
               focusPos.z + r1.z * zoom - swayPos.z};
  platform::Transform& self = transform();
  self.SetPosition(Vector3::MoveTowards(self.position(), targetPos, moveSpeed * dt));
  const Vector3 look = focusPos + shakePos - lastShakePos;
  if ((look - self.position()).sqrMagnitude() > 1e-8f) {
    self.SetRotation(platform::Quaternion::LookRotation(look - self.position(), up));
  }
  sway = platform::math::MoveTowards(sway, 0.0f, swayReduction * dt);
}

void CombatCamera::IntroStep() {
  timer += platform::Time::deltaTime;
  const platform::Transform& one = warriorOne->transform();
  const platform::Transform& two = warriorTwo->transform();
  const Vector3 p1 = one.position();
  const Vector3 p2 = two.position();
  const Vector3 f1 = one.forward();
  const Vector3 f2 = two.forward();
  const Vector3 r1 = one.right();
  const Vector3 u = Vector3::up();
  const float t = timer;
  Vector3 position;
  Vector3 look;
  if (t < 4.0f) {
    targetPos = p2 + u * 2.0f;
    position = targetPos + f2 * (2.0f * (1.0f + 0.2f * t)) + u * (0.3f * (t - 1.0f));
    look = targetPos;
  } else if (t < 8.0f) {
    targetPos = p1 + u * 1.5f;
    position = targetPos + f1 * (2.0f * (1.0f + 0.2f * (t - 5.0f))) + u * (0.5f * (t - 6.0f));
    look = targetPos;
  } else if (t < 12.0f) {
    position = targetPos + f2 * (2.0f * (1.0f + 0.2f * t)) + u * (0.3f * (t - 1.0f));
    look = (p1 + p2) * 0.5f;
  } else if (t < 18.0f) {
    position = p1 - f1 * 3.0f + r1 + u + f1 * (t - 12.0f);
    look = p2 + u;
  } else if (t < kIntroLoop) {
    targetPos = p1 + u * 2.0f;
    position = targetPos + f1 * (3.0f * (1.0f + 0.1f * (t - 24.0f))) + u * (0.25f * (t - 24.0f));
    look = targetPos;
  } else {
    timer = 0.0f;
    return;
  }
  platform::Transform& self = transform();
  self.SetPosition(position);
  if ((look - position).sqrMagnitude() > 1e-8f) self.SetRotation(platform::Quaternion::LookRotation(look - position, u));
}

}  // namespace kelvard
