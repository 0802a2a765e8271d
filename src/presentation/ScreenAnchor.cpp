/*
 * Places its object in viewport coordinates, where 0 to 1 spans the camera's view, and converts
 * the result back to the world. This happens once in Start, and each frame too when doUpdate is
 * set.
 */
#include "presentation/ScreenAnchor.h"

#include "platform/engine/Camera.h"
#include "platform/engine/ComponentRegistry.h"

namespace kelvard {

KELVARD_COMPONENT(ScreenAnchor);

void ScreenAnchor::Start() { SetToPosition(); }

void ScreenAnchor::Update() {
  if (doUpdate) SetToPosition();
}

void ScreenAnchor::SetToPosition() {
  if (!referenceCamera) referenceCamera = platform::Camera::main();
  if (!referenceCamera) return;
  // v.z is the distance from the camera and goes back unchanged below, which keeps the depth. An
  // axis set to None keeps its own coordinate.
  const platform::Vector3 v = referenceCamera->WorldToViewportPoint(transform().position());
  float x = v.x;
  float y = v.y;
  switch (horizontal) {
    case HorizontalAlignment::Right: x = 1; break;
    case HorizontalAlignment::Middle: x = 0.5f; break;
    case HorizontalAlignment::Left: x = 0; break;
    case HorizontalAlignment::None: break;
  }
  switch (vertical) {
    case VerticalAlignment::Top: y = 1; break;
    case VerticalAlignment::Center: y = 0.5f; break;
    case VerticalAlignment::Bottom: y = 0; break;
    case VerticalAlignment::None: break;
  }
  // The offset is a fraction of the view: Right with an x offset of -0.05 lands at 0.95.
  transform().SetPosition(
      referenceCamera->ViewportToWorldPoint({x + percentageOffset.x, y + percentageOffset.y, v.z}));
}

void ScreenAnchor::ApplyFields(const platform::SceneFields& fields) {
  fields.GetEnum("horizontal", horizontal);
  fields.GetEnum("vertical", vertical);
  fields.Get("doUpdate", doUpdate);
  if (auto* c = fields.ComponentRef<platform::Camera>("referenceCamera")) referenceCamera = c;
  fields.Get("percentageOffset", percentageOffset);
}

}  // namespace kelvard
