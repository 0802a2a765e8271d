/*
 * Points queue up oldest first, stamped with the trail's own clock. Expiry runs before the
 * emitting check, so a trail that no longer emits still fades.
 */
#include "platform/fx/TrailRenderer.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace platform {

KELVARD_COMPONENT(TrailRenderer);

void TrailRenderer::LateUpdate() {
  clock_ += Time::deltaTime;
  while (!points_.empty() && clock_ - points_.front().bornAt > time) points_.pop_front();
  if (!emitting) return;
  const Vector3 here = transform().position();
  // Measured from the last stored point, so slow movement adds up: at 0.04 a frame and a minimum
  // of 0.1, every third frame adds one.
  if (points_.empty() || Vector3::Distance(points_.back().position, here) >= minVertexDistance) {
    points_.push_back({here, clock_});
  }
}

void TrailRenderer::ApplyFields(const SceneFields& fields) {
  fields.Get("time", time);
  fields.Get("startWidth", startWidth);
  fields.Get("endWidth", endWidth);
  fields.Get("minVertexDistance", minVertexDistance);
  fields.Get("emitting", emitting);
}

}  // namespace platform
