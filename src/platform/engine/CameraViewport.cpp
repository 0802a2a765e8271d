/*
 * Turns a camera's 0..1 share of the screen into a pixel rectangle cut to the picture.
 */
#include "platform/engine/CameraViewport.h"

#include "platform/engine/ComponentRegistry.h"

namespace platform {

KELVARD_COMPONENT(CameraViewport);

Rect CameraViewport::PixelRect(int width, int height) const {
  const float x0 = math::Clamp01(rect.x);
  const float y0 = math::Clamp01(rect.y);
  // The edges are clamped, not the size: x -0.25 with width 0.5 ends at 0.25, leaving a quarter of
  // the picture.
  const float x1 = math::Clamp01(rect.x + rect.width);
  const float y1 = math::Clamp01(rect.y + rect.height);
  const auto w = static_cast<float>(width);
  const auto h = static_cast<float>(height);
  return {x0 * w, y0 * h, (x1 - x0) * w, (y1 - y0) * h};
}

void CameraViewport::ApplyFields(const SceneFields& fields) { fields.Get("rect", rect); }

}  // namespace platform
