#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace kelvard {

// A viewpoint of the title camera's tour: circle around this point, or ride
// the animated mount, for a while. Registers itself with the tour at start.
class CameraHighlightPosition : public platform::Component {
 public:
  enum class CameraType { Undefined = 0, Rotate = 1, Animation = 2 };

  CameraType type = CameraType::Rotate;
  float distance = 30.0f;
  float height = 10.0f;
  float rotateSpeed = 1.0f;  // radians per second
  float time = 10.0f;        // seconds shown (for Animation a limit when above 0)
  float cameraFar = 50.0f;
  platform::Ref<platform::GameObject> animationParent;  // the mount of an Animation viewpoint

  void Start() override;
  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
