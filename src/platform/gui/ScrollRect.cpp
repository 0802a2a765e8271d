/*
 * Scrolls by shifting the content's offsets against the viewport and stores no scroll position:
 * range and offset are measured afresh from the two screen rectangles at each call. ScrollBy and
 * the position setters all end in MoveTo, the one place that moves the content. Without content
 * nothing moves, and range and offset read as zero.
 */
#include "platform/gui/ScrollRect.h"

#include <algorithm>

#include "platform/engine/ComponentRegistry.h"

namespace platform {

KELVARD_COMPONENT(ScrollRect);

Rect ScrollRect::ViewportRect() const {
  return viewport ? viewport->ScreenRect() : RectTransform::LayoutRectOf(gameObject());
}

Vector2 ScrollRect::ScrollRange() const {
  if (!content) return {};
  const Rect c = content->ScreenRect();
  const Rect v = ViewportRect();
  return {std::max(0.0f, c.width - v.width), std::max(0.0f, c.height - v.height)};
}

Vector2 ScrollRect::ScrollOffset() const {
  if (!content) return {};
  const Rect c = content->ScreenRect();
  const Rect v = ViewportRect();
  return {v.x - c.x, v.y - c.y};
}

void ScrollRect::ScrollBy(Vector2 pixels) {
  const Vector2 now = ScrollOffset();
  // A locked axis gets its current offset as the target, so only MoveTo's clamping can shift it.
  MoveTo({horizontal ? now.x + pixels.x * scrollSensitivity : now.x,
          vertical ? now.y + pixels.y * scrollSensitivity : now.y});
}

void ScrollRect::MoveTo(Vector2 target) {
  if (!content) return;
  const Vector2 range = ScrollRange();
  target.x = std::clamp(target.x, 0.0f, range.x);
  target.y = std::clamp(target.y, 0.0f, range.y);
  const Vector2 move = target - ScrollOffset();
  // Both offsets shift equally, so the content keeps its size. Going from offset 50 to target 80,
  // move is 30 and the content goes 30 up or left.
  content->offsetMin = content->offsetMin - move;
  content->offsetMax = content->offsetMax - move;
}

float ScrollRect::verticalNormalizedPosition() const {
  const float range = ScrollRange().y;
  // With range 300 and offset 75 this gives 1 - 0.25 = 0.75. Content that fits reads as 1, which
  // also avoids dividing by zero.
  return range <= 0 ? 1.0f : 1.0f - math::Clamp01(ScrollOffset().y / range);
}

void ScrollRect::SetVerticalNormalizedPosition(float position) {
  MoveTo({ScrollOffset().x, (1.0f - math::Clamp01(position)) * ScrollRange().y});
}

float ScrollRect::horizontalNormalizedPosition() const {
  const float range = ScrollRange().x;
  return range <= 0 ? 0.0f : math::Clamp01(ScrollOffset().x / range);
}

void ScrollRect::SetHorizontalNormalizedPosition(float position) {
  MoveTo({math::Clamp01(position) * ScrollRange().x, ScrollOffset().y});
}

void ScrollRect::ApplyFields(const SceneFields& fields) {
  if (fields.Has("content")) content = Ref<RectTransform>(fields.ComponentRef<RectTransform>("content"));
  if (fields.Has("viewport")) viewport = Ref<RectTransform>(fields.ComponentRef<RectTransform>("viewport"));
  fields.Get("horizontal", horizontal);
  fields.Get("vertical", vertical);
  fields.Get("scrollSensitivity", scrollSensitivity);
}

}  // namespace platform
