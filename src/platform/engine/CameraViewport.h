#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace platform {

// The part of the screen the camera on the same object draws into (and
// clears), in 0..1 of the screen from the bottom left: a figure beside a
// menu, a picture in a picture. Without one a camera draws the whole screen.
// Scene value "rect": [x, y, width, height].
class CameraViewport : public Component {
 public:
  Rect rect{0.0f, 0.0f, 1.0f, 1.0f};

  // rect in pixels of a picture of the given size.
  Rect PixelRect(int width, int height) const;
  void ApplyFields(const SceneFields& fields) override;
};

}  // namespace platform
