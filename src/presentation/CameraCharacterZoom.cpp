/*
 * Moves the camera toward a goal that circles the target, and turns it toward the target, both at
 * limited speed. GoalAt derives the goal from game time alone, so the circle keeps no state
 * between frames.
 */
#include "presentation/CameraCharacterZoom.h"

#include <cmath>

#include "core/Game.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Time.h"

namespace kelvard {

KELVARD_COMPONENT(CameraCharacterZoom);

using platform::Quaternion;
using platform::Vector3;

// At the default 0.5 radians per second a full circle takes about 12.6 seconds. At radius 2 the
// goal moves 1 unit per second, just what the default maxMovement can keep up with.
Vector3 CameraCharacterZoom::GoalAt(float t) const {
  const float angle = rotateSpeed * t;
  const Vector3 around = Vector3::right() * std::sin(angle) + Vector3::forward() * std::cos(angle);
  return target->transform().position() + around * distance + Vector3::up() * height;
}

void CameraCharacterZoom::LateUpdate() {
  if (!target || Game::IsPaused()) return;
  const float dt = platform::Time::deltaTime;
  platform::Transform& t = transform();
  t.SetPosition(Vector3::MoveTowards(t.position(), GoalAt(platform::Time::time), maxMovement * dt));
  // One unit along the camera's right puts the character left of the centre.
  const Vector3 look = target->transform().position() + lookAtOffset - t.position() + t.right();
  // A look vector this close to zero has no usable direction, so the camera keeps its rotation for
  // this frame.
  if (look.sqrMagnitude() < 1e-8f) return;
  t.SetRotation(Quaternion::RotateTowards(t.rotation(), Quaternion::LookRotation(look), maxTurn * dt));
}

void CameraCharacterZoom::ApplyFields(const platform::SceneFields& fields) {
  target = fields.ObjectRef("target");
  fields.Get("lookAtOffset", lookAtOffset);
  fields.Get("distance", distance);
  fields.Get("height", height);
  fields.Get("rotateSpeed", rotateSpeed);
  fields.Get("maxMovement", maxMovement);
  fields.Get("maxTurn", maxTurn);
}

}  // namespace kelvard
