/*
 * Places and turns the arena camera once a frame. LateUpdate runs Step, which picks up the
 * fighters from Combat, works out the shake and hands over to IntroStep or FollowStep by
 * Combat::state. Blows arrive through the OnTakeHit subscriptions made in OnPlayerInitialized and
 * change sway, which FollowStep turns into an offset and lets fade. Both steps pass their position
 * through KeepInView, and Step does so once more after adding the shake.
 */
#include "combat/CombatCamera.h"

#include <algorithm>
#include <any>
#include <array>
#include <limits>

#include "combat/Combat.h"
#include "combat/Warrior.h"
#include "core/Game.h"
#include "core/PlayerController.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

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
  // any_cast matches the exact type only, so an amount sent as int or double would be lost without
  // its own branch. Other contents leave the shake as it is.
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
  // The handlers of both kinds capture this, so they must be removed before the object is gone.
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
  // The followed fighters are kept apart from warriorOne and warriorTwo, so each token goes back
  // to the fighter that issued it.
  if (followedOne_ && hitTokenOne_ != 0) followedOne_->OnTakeHit.Remove(hitTokenOne_);
  if (followedTwo_ && hitTokenTwo_ != 0) followedTwo_->OnTakeHit.Remove(hitTokenTwo_);
  hitTokenOne_ = hitTokenTwo_ = 0;
  followedOne_ = nullptr;
  followedTwo_ = nullptr;
}

void CombatCamera::OnPlayerInitialized() {
  // Without this a second notice would subscribe again and count each blow twice.
  Unfollow();
  const Combat* combat = Combat::Instance();
  if (!combat) return;
  if (combat->warriorOne) {
    followedOne_ = combat->warriorOne;
    hitTokenOne_ = followedOne_->OnTakeHit.Add(
        [this](Warrior&, AttackType, CombatStatusDisplayText::ResultType, float damage) {
          // A blow to fighter one lowers sway and a blow to fighter two raises it, within -1 to 1.
          // With the default scale of 0.01, 20 damage changes it by 0.2, which FollowStep
          // multiplies by a swayAmount of 7 into an offset of 1.4.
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
  // The input and minDistForZoom are squared distances. With the defaults, 8 or less gives the
  // closest side distance of 4, 18 gives 4 + 2 * 0.5 = 5, and 28 or more gives the full
  // baseDistance.z of 6.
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
    // At 1.25 a second an amount of 0.5 is used up in 0.4 seconds. It may end slightly below zero,
    // which the test above treats as no shake.
    shakeAmount -= shakeReduction * dt;
  } else {
    shakePos = Vector3::zero();
  }
  if (Game::IsPaused()) return;
  if (warriorOne && warriorTwo) {
    if (!floorHeight_) {
      // Taken once and then kept, so a fighter who later falls off the arena does not pull the
      // floor height down.
      floorHeight_ = std::max(warriorOne->transform().position().y, warriorTwo->transform().position().y);
    }
    if (Combat::state == Gamestate::Intro) {
      IntroStep();
    } else if (Combat::state == Gamestate::Play) {
      FollowStep();
    }
  }
  // The clamp comes last so it also holds for the shake and for the drift the
  // fight controller gives the camera after the fight.
  transform().SetPosition(KeepInView(transform().position() + (shakePos - lastShakePos)));
  // Only the change since the last shake was added, so offsets do not pile up: shakes of 0.1, 0.3
  // and 0 move the camera by 0.1, 0.2 and -0.3. The return on pause skips both the move and this
  // line, which keeps them in step.
  lastShakePos = shakePos;
}

Vector3 CombatCamera::ClampOutside(Vector3 position, float groundHeight, std::span<const FighterBounds> fighters) {
  Vector3 p = position;
  p.y = std::max(p.y, groundHeight + kGroundClearance);
  const auto top = [](const FighterBounds& body) { return body.feet.y + body.height + kFighterClearance; };
  // How far the camera is from the body's axis, when it is inside the body.
  const auto inside = [&](const FighterBounds& body) -> std::optional<float> {
    // p is captured by reference, so each call judges the position as already moved for earlier
    // bodies. A height exactly at the top counts as outside, so a lifted point is free of that
    // body.
    if (p.y >= top(body) || p.y <= body.feet.y - kFighterClearance) return std::nullopt;
    const float distance = platform::Vector2{p.x - body.feet.x, p.z - body.feet.z}.magnitude();
    if (distance >= body.radius + kFighterClearance) return std::nullopt;
    return distance;
  };
  for (const FighterBounds& body : fighters) {
    const std::optional<float> distance = inside(body);
    if (!distance) continue;
    // A body of radius 0.5 and height 2 has its limits at 1.1 sideways and 2.6 up. A camera 2.4
    // above the feet and 0.5 from the axis needs 0.2 up against 0.6 sideways, so it goes over the
    // head; at height 1 it would need 1.6 up and goes sideways.
    const float radius = body.radius + kFighterClearance;
    // Out over the head when that is the shorter way, never down into the ground.
    if (top(body) - p.y < radius - *distance) {
      p.y = top(body);
      continue;
    }
    const Vector3 away{p.x - body.feet.x, 0.0f, p.z - body.feet.z};
    // On the axis there is no direction to push in and the division would be by about zero, so a
    // fixed side is used.
    const Vector3 side = *distance > 1e-4f ? away / *distance : Vector3::right();
    p.x = body.feet.x + side.x * radius;
    p.z = body.feet.z + side.z * radius;
  }
  // Out of one body sideways can be into the other one standing close by;
  // over their heads is outside both. Each lift leaves one body for good.
  for (std::size_t lift = 0; lift < fighters.size(); ++lift) {
    const auto holding = std::ranges::find_if(fighters, [&](const FighterBounds& body) { return inside(body).has_value(); });
    if (holding == fighters.end()) break;
    p.y = top(*holding);
  }
  return p;
}

CombatCamera::FighterBounds CombatCamera::BoundsOf(const Warrior& fighter) const {
  const platform::Transform& t = fighter.transform();
  FighterBounds bounds{t.position(), 0.5f, 2.0f};
  if (const platform::CharacterController* body = fighter.characterController.get()) {
    bounds.radius = body->radius;
    // A capsule is never shorter than its two round ends: radius 0.6 with height 1 counts as 1.2
    // high. The controller's center is the middle of the body, so the feet lie half that height
    // below it.
    bounds.height = std::max(body->height, 2.0f * body->radius);
    bounds.feet = t.position() + body->center - Vector3::up() * (bounds.height * 0.5f);
  }
  return bounds;
}

float CombatCamera::GroundHeightAt(Vector3 position) const {
  // Until the fighters have been seen there is no floor. Minus infinity then leaves the ray's
  // start to the camera's own height and, if nothing is hit, makes the ground limit in
  // ClampOutside have no effect.
  const float floor = floorHeight_.value_or(-std::numeric_limits<float>::infinity());
  // From just above the camera, or above the floor when the camera has sunk
  // below it, so a roof or a branch high over the camera is not taken for the ground.
  const Vector3 origin{position.x, std::max(position.y, floor) + kGroundClearance, position.z};
  for (const platform::RaycastHit& hit :
       platform::Physics::RaycastAll(origin, -Vector3::up(), platform::Physics::kInfinity,
                                     platform::Physics::kDefaultRaycastLayers, platform::QueryTriggerInteraction::Ignore)) {
    const platform::Transform* hitObject = hit.collider ? &hit.collider->transform() : nullptr;
    const auto isFighter = [&](const platform::Ref<Warrior>& fighter) {
      return fighter && hitObject && hitObject->IsChildOf(fighter->transform());
    };
    // A fighter's own colliders are passed over, or a camera above a head would take the head for
    // ground. The first other hit in RaycastAll's order decides.
    if (isFighter(warriorOne) || isFighter(warriorTwo)) continue;
    return hit.point.y;
  }
  return floor;
}

Vector3 CombatCamera::KeepInView(Vector3 position) const {
  std::array<FighterBounds, 2> bodies;
  std::size_t count = 0;
  for (const platform::Ref<Warrior>* fighter : {&warriorOne, &warriorTwo}) {
    // Existing fighters are packed to the front, so count is right even if only the second is
    // there. With none, only the ground limit applies.
    if (*fighter) bodies[count++] = BoundsOf(**fighter);
  }
  return ClampOutside(position, GroundHeightAt(position), std::span<const FighterBounds>(bodies.data(), count));
}

void CombatCamera::FollowStep() {
  const float dt = platform::Time::deltaTime;
  const platform::Transform& one = warriorOne->transform();
  const Vector3 p1 = one.position();
  const Vector3 p2 = warriorTwo->transform().position();
  const Vector3 f1 = one.forward();
  const Vector3 r1 = one.right();
  const Vector3 up = Vector3::up();

  // 0 puts the focus on fighter one and 1 on fighter two. Fighter one is asked first, so it gets
  // the focus if both are losing. Moving from 0.5 to 0.2 takes 0.6 seconds.
  const float aim = warriorOne->IsLosing() ? 0.2f : (warriorTwo->IsLosing() ? 0.8f : 0.5f);
  distanceX = platform::math::MoveTowards(distanceX, aim, 0.5f * dt);
  swayPos = f1 * (swayAmount * sway);
  focusPos = p1 + (p2 - p1) * Clamp(distanceX, 0.0f, 1.0f) + up * baseFocusHeight;
  const float zoom = Zoom((p1 - p2).sqrMagnitude());
  // The camera stands to fighter one's right. Its height grows with the side distance only up to
  // baseDistance.y: by default a zoom of 4 puts it 4 above the focus, a zoom of 6 only 4.8.
  targetPos = {focusPos.x + r1.x * zoom - swayPos.x, focusPos.y + std::min(baseDistance.y, zoom),
               focusPos.z + r1.z * zoom - swayPos.z};
  platform::Transform& self = transform();
  self.SetPosition(KeepInView(Vector3::MoveTowards(self.position(), targetPos, moveSpeed * dt)));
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
    // targetPos is not set here: it is still the point above fighter one from the shot before, so
    // the order of the shots matters.
    position = targetPos + f2 * (2.0f * (1.0f + 0.2f * t)) + u * (0.3f * (t - 1.0f));
    look = (p1 + p2) * 0.5f;
  } else if (t < 18.0f) {
    // Travels in six seconds from 3 behind fighter one to 3 ahead.
    position = p1 - f1 * 3.0f + r1 + u + f1 * (t - 12.0f);
    look = p2 + u;
  } else if (t < kIntroLoop) {
    targetPos = p1 + u * 2.0f;
    // Time counts towards the end at 24, so the distance grows from 1.2 to 3 while the height
    // offset climbs from -1.5 to 0.
    position = targetPos + f1 * (3.0f * (1.0f + 0.1f * (t - 24.0f))) + u * (0.25f * (t - 24.0f));
    look = targetPos;
  } else {
    // This frame leaves the camera where it is; the next one begins the first shot again.
    timer = 0.0f;
    return;
  }
  platform::Transform& self = transform();
  position = KeepInView(position);
  self.SetPosition(position);
  if ((look - position).sqrMagnitude() > 1e-8f) self.SetRotation(platform::Quaternion::LookRotation(look - position, u));
}

}  // namespace kelvard
