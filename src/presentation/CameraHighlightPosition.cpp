/*
 * Holds the scene's settings for one viewpoint and passes itself to MainMenuCamera by reference.
 */
#include "presentation/CameraHighlightPosition.h"

#include "platform/engine/ComponentRegistry.h"
#include "presentation/MainMenuCamera.h"

namespace kelvard {

KELVARD_COMPONENT(CameraHighlightPosition);

void CameraHighlightPosition::Start() { MainMenuCamera::RegisterLocation(*this); }

void CameraHighlightPosition::ApplyFields(const platform::SceneFields& fields) {
  fields.GetEnum("type", type);
  fields.Get("distance", distance);
  fields.Get("height", height);
  fields.Get("rotateSpeed", rotateSpeed);
  fields.Get("time", time);
  fields.Get("cameraFar", cameraFar);
  // A scene without this reference leaves the present mount in place.
  if (auto* o = fields.ObjectRef("animationParent")) animationParent = o;
}

}  // namespace kelvard
