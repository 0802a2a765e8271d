#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace platform {
class Camera;
}

namespace kelvard {

// Pins its object to an edge or the middle of a camera's view, keeping its
// depth.
class ScreenAnchor : public platform::Component {
 public:
  enum class HorizontalAlignment { None = 0, Right = 1, Middle = 2, Left = 3 };
  enum class VerticalAlignment { None = 0, Top = 1, Center = 2, Bottom = 3 };

  HorizontalAlignment horizontal = HorizontalAlignment::None;
  VerticalAlignment vertical = VerticalAlignment::None;
  bool doUpdate = false;
  platform::Ref<platform::Camera> referenceCamera;  // the main camera when not set
  platform::Vector2 percentageOffset;

  void SetToPosition();

  void Start() override;
  void Update() override;
  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
