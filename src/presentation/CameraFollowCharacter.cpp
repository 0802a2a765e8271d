/*
 * Keeps the camera at a fixed offset from a target. JumpToTarget places it at once, on enabling or
 * on request, while LateUpdate closes the gap at limited speed. The limits start at the scene's
 * values and change to the normal ones once Home reports a tap.
 */
#include "presentation/CameraFollowCharacter.h"

#include "career/Home.h"
#include "core/Game.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Time.h"

namespace kelvard {

KELVARD_COMPONENT(CameraFollowCharacter);

using platform::Quaternion;
using platform::Vector3;

void CameraFollowCharacter::JumpToTarget() {
  if (!target) return;
  transform().SetPosition(target->transform().position() + offset);
  transform().SetRotation(Quaternion::Euler(rotation));
}

void CameraFollowCharacter::OnEnable() { JumpToTarget(); }

void CameraFollowCharacter::LateUpdate() {
  if (!target || Game::IsPaused()) return;
  const float dt = platform::Time::deltaTime;
  if (dt > 0.0f) {
    platform::Transform& t = transform();
    const Vector3 goal = target->transform().position() + offset;
    const float d = Vector3::Distance(t.position(), goal);
    if (d <= maxDistance) {
      t.SetPosition(Vector3::MoveTowards(t.position(), goal, maxMovement * dt));
    } else {
      // Beyond maxDistance the step ignores the speed limit and covers just the excess: at 60
      // units with a limit of 50 the camera moves 10 at once. Within the limit, the default 15
      // units per second gives 0.3 units in a 0.02 second frame.
      t.SetPosition(Vector3::MoveTowards(t.position(), goal, d - maxDistance));
    }
    t.SetRotation(Quaternion::RotateTowards(t.rotation(), Quaternion::Euler(rotation), maxTurn * dt));
  }
  if (const Home* home = Home::Instance(); home && home->screenTapped) {
    // This comes after the move, so the new limits count from the next frame. They are not
    // switched back here.
    maxMovement = maxMovementNormal;
    maxTurn = maxTurnNormal;
  }
}

void CameraFollowCharacter::ApplyFields(const platform::SceneFields& fields) {
  target = fields.ObjectRef("target");
  fields.Get("offset", offset);
  fields.Get("rotation", rotation);
  fields.Get("maxDistance", maxDistance);
  fields.Get("maxMovement", maxMovement);
  fields.Get("maxTurn", maxTurn);
  fields.Get("maxMovementNormal", maxMovementNormal);
  fields.Get("maxTurnNormal", maxTurnNormal);
}

}  // namespace kelvard
