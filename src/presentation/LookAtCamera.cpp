/*
 * Turns its object every frame to look along the line from the main camera through itself.
 */
#include "presentation/LookAtCamera.h"

#include "platform/engine/Camera.h"
#include "platform/engine/ComponentRegistry.h"

namespace kelvard {

KELVARD_COMPONENT(LookAtCamera);

void LookAtCamera::Update() {
  const platform::Camera* camera = platform::Camera::main();
  if (!camera) return;
  const platform::Vector3 p = transform().position();
  const platform::Vector3 away = p - camera->transform().position();
  // At the camera's own position there is no direction to take, so the rotation is left alone.
  if (away.sqrMagnitude() < 1e-10f) return;
  transform().LookAt(p + away);
}

}  // namespace kelvard
