/*
 * Steers a figure toward a target point in the ground plane. MoveTo only records the goal; Update
 * then turns the figure, moves it through the character controller and tests for contact with
 * targetCollider. Touched is where the overlap test and both collision callbacks meet, and it
 * sends the activation. Start must run first, since it fetches the components that movement and
 * clips need.
 */
#include "presentation/CharacterMover.h"

#include "core/Game.h"
#include "platform/anim/Animation.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Time.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "presentation/LoadingScreen.h"
#include "presentation/PlayerActivation.h"

namespace kelvard {

KELVARD_COMPONENT(CharacterMover);

namespace {
// Axis-aligned boxes meet when, on each axis, the centre distance is within the summed half sizes
// plus the skin: half widths 0.5 and 1 with skin 0.1 pass up to 1.6 apart.
bool Overlap(const platform::Bounds& a, const platform::Bounds& b, float skin) {
  const platform::Vector3 d = a.center - b.center;
  return std::fabs(d.x) <= a.extents.x + b.extents.x + skin && std::fabs(d.y) <= a.extents.y + b.extents.y + skin &&
         std::fabs(d.z) <= a.extents.z + b.extents.z + skin;
}
}  // namespace

void CharacterMover::Start() {
  controller_ = GetComponent<platform::CharacterController>();
  animation_ = GetComponent<platform::Animation>();
  if (animation_) {
    // Only the walk and run clips take animSpeed; the idle clip keeps its own speed.
    for (const std::string* clip : {&walkAnimation, &runAnimation}) {
      if (auto* state = animation_->GetState(*clip)) state->speed = animSpeed;
    }
  }
  isMoving = false;
}

void CharacterMover::MoveTo(platform::Vector3 position) { MoveTo(position, false); }

void CharacterMover::MoveTo(platform::Vector3 position, bool running) {
  target = position;
  run = running;
  isMoving = true;
}

void CharacterMover::Stop() {
  isMoving = false;
  FadeTo(idleAnimation);
}

void CharacterMover::LookAt(platform::Vector3 position) {
  platform::Vector3 flat = position;
  flat.y = transform().position().y;
  // A point straight above or below gives no heading, so the figure keeps the one it has.
  if (GetPlanarDistanceSqr(flat, transform().position()) < 1e-8f) return;
  transform().LookAt(flat);
}

float CharacterMover::GetPlanarDistanceSqr(platform::Vector3 a, platform::Vector3 b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return dx * dx + dz * dz;
}

void CharacterMover::FadeTo(const std::string& clip) {
  if (animation_ && !clip.empty() && animation_->GetState(clip)) animation_->CrossFade(clip);
}

void CharacterMover::Update() {
  if (Game::IsPaused()) return;
  if (!isMoving) {
    FadeTo(idleAnimation);
    return;
  }
  // Arrival by distance leaves targetCollider set, so a later collision callback can still
  // activate it.
  if (GetPlanarDistanceSqr(transform().position(), target) < kArrivalDistanceSqr) {
    Stop();
    return;
  }
  Walk();
  CheckContact();
}

void CharacterMover::Walk() {
  LookAt(target);
  platform::Vector3 v = transform().forward() * (speed * (run ? runSpeedFactor : 1.0f));
  FadeTo(run && !runAnimation.empty() ? runAnimation : walkAnimation);
  if (!controller_) return;
  const platform::Vector3 gravity = platform::Physics::gravity();
  const platform::Vector3 current = controller_->velocity();
  v = v + gravity;
  // An existing fall speed is added on top of gravity: with a level heading, gravity y at -10 and
  // a fall of -2, v.y becomes -12.
  if (current.y < 0) v.y += current.y;
  // In the air a climb is cancelled too: rising at 3 under the same gravity gives -13.
  if (!controller_->isGrounded()) {
    if (v.y > 0) v.y = gravity.y;
    if (current.y > 0) v = v - platform::Vector3::up() * current.y;
  }
  controller_->Move(v * platform::Time::deltaTime);
}

void CharacterMover::CheckContact() {
  if (!targetCollider || !controller_ || !targetCollider->isActiveAndEnabled()) return;
  // Also a target the sweep does not stop at (a trigger volume) counts once it is reached.
  if (Overlap(controller_->bounds(), targetCollider->bounds(), kContactSkin)) Touched(*targetCollider);
}

void CharacterMover::OnControllerColliderHit(const platform::ControllerColliderHit& hit) {
  if (hit.collider) Touched(*hit.collider);
}

void CharacterMover::Touched(platform::Collider& hit) {
  if (!targetCollider || targetCollider.get() != &hit) return;
  const Game* game = Game::Instance();
  // Outside play or during loading the target is kept, so a later contact can still count.
  if (!game || game->State() != Gamestate::Play || LoadingScreen::loading) return;
  isMoving = false;
  if (animation_) {
    animation_->Stop();
    if (!idleAnimation.empty() && animation_->GetState(idleAnimation)) animation_->Play(idleAnimation);
  }
  // Cleared before sending, so a second contact with the same collider does not activate it again.
  targetCollider = nullptr;
  PlayerActivation::SendTo(hit);
}

void CharacterMover::OnCollisionEnter(const platform::Collision& collision) {
  if (collision.collider) Touched(*collision.collider);
}

void CharacterMover::ApplyFields(const platform::SceneFields& fields) {
  fields.Get("speed", speed);
  fields.Get("runSpeedFactor", runSpeedFactor);
  fields.Get("walkAnimation", walkAnimation);
  fields.Get("runAnimation", runAnimation);
  fields.Get("idleAnimation", idleAnimation);
  fields.Get("animSpeed", animSpeed);
  if (auto* c = fields.ComponentRef<platform::Collider>("targetCollider")) targetCollider = c;
}

}  // namespace kelvard
