/*
 * Finds a renderer's world box by sending the eight corners of a local box through its transform
 * and keeping the smallest and largest coordinates.
 */
#include "platform/engine/RendererBounds.h"

#include <algorithm>

#include "platform/engine/FigureRenderer.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Transform.h"

namespace platform {

namespace {

Bounds LocalBounds(const Renderer& renderer) {
  if (const auto* figure = dynamic_cast<const FigureRenderer*>(&renderer)) {
    const float h = figure->height;
    // The box stands on the origin: height 2 gives centre y 1 and extents (0.4, 1, 0.24).
    return {{0.0f, h * 0.5f, 0.0f}, {h * 0.2f, h * 0.5f, h * 0.12f}};
  }
  return {{0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}};
}

}  // namespace

Bounds WorldBounds(const Renderer& renderer) {
  const Transform& t = renderer.transform();
  const Bounds local = LocalBounds(renderer);
  Vector3 lo = t.TransformPoint(local.center);
  Vector3 hi = lo;
  for (int corner = 0; corner < 8; ++corner) {
    const Vector3 e = local.extents;
    // Bits 0, 1 and 2 of corner pick the sign on x, y and z: corner 5 is +x, -y, +z.
    const Vector3 offset{(corner & 1) ? e.x : -e.x, (corner & 2) ? e.y : -e.y, (corner & 4) ? e.z : -e.z};
    const Vector3 world = t.TransformPoint(local.center + offset);
    lo = {std::min(lo.x, world.x), std::min(lo.y, world.y), std::min(lo.z, world.z)};
    hi = {std::max(hi.x, world.x), std::max(hi.y, world.y), std::max(hi.z, world.z)};
  }
  return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

}  // namespace platform
