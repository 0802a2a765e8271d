/*
 * Works out where a UI object lies on the screen by walking up its parents to the root canvas or
 * the screen, then applying anchors, offsets and scale on the way back down. Nothing is cached, so
 * each query reflects the current fields and repeats the walk. Scene loading fills the same
 * fields, using SetFixed for the short form.
 */
#include "platform/gui/RectTransform.h"

#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/gui/Canvas.h"

namespace platform {

KELVARD_COMPONENT(RectTransform);

namespace {
Rect Scaled(const Rect& r, Vector2 pivot, const Vector3& scale) {
  if (scale.x == 1.0f && scale.y == 1.0f) return r;
  // The pivot point stays put: x 100, width 200, pivot 0.5 and scale 2 give px 200, then x 0 and
  // width 400.
  const float px = r.x + r.width * pivot.x;
  const float py = r.y + r.height * pivot.y;
  return {px + (r.x - px) * scale.x, py + (r.y - py) * scale.y, r.width * scale.x, r.height * scale.y};
}

// A root canvas covers the screen whatever its own layout says.
bool IsRootCanvas(const GameObject& object) {
  if (!object.GetComponent<Canvas>()) return false;
  // A canvas below another canvas is laid out like an ordinary element.
  for (const Transform* t = object.transform().parent(); t; t = t->parent()) {
    if (t->gameObject().GetComponent<Canvas>()) return false;
  }
  return true;
}
}  // namespace

void RectTransform::SetFixed(Vector2 anchor, Vector2 size, Vector2 offset) {
  anchorMin = anchorMax = anchor;
  // Width 100, pivot 0.5 and offset 10 give -40 and 60, which are 100 apart. As both anchors are
  // equal, the parent's size does not alter that.
  offsetMin = {offset.x - size.x * pivot.x, offset.y - size.y * pivot.y};
  offsetMax = {offset.x + size.x * (1 - pivot.x), offset.y + size.y * (1 - pivot.y)};
}

Rect RectTransform::ComputeRect(const Rect& parent) const {
  const float x0 = parent.x + anchorMin.x * parent.width + offsetMin.x;
  const float y0 = parent.y + anchorMin.y * parent.height + offsetMin.y;
  const float x1 = parent.x + anchorMax.x * parent.width + offsetMax.x;
  const float y1 = parent.y + anchorMax.y * parent.height + offsetMax.y;
  return {x0, y0, x1 - x0, y1 - y0};
}

Rect RectTransform::ScreenRect() const { return LayoutRectOf(gameObject()); }

Vector2 RectTransform::size() const {
  const Rect r = ScreenRect();
  return {r.width, r.height};
}

Rect RectTransform::ScreenRectangle() {
  return {0, 0, static_cast<float>(Screen::width), static_cast<float>(Screen::height)};
}

Rect RectTransform::LayoutRectOf(const GameObject& object) {
  if (IsRootCanvas(object)) return ScreenRectangle();
  const Transform* parent = object.transform().parent();
  const Rect parentRect = parent ? LayoutRectOf(parent->gameObject()) : ScreenRectangle();
  const RectTransform* own = object.GetComponent<RectTransform>();
  // Such an object hands its parent's rectangle on, and its own scale is not applied.
  if (!own) return parentRect;
  return Scaled(own->ComputeRect(parentRect), own->pivot, object.transform().localScale);
}

void RectTransform::ApplyFields(const SceneFields& fields) {
  fields.Get("pivot", pivot);
  fields.Get("anchorMin", anchorMin);
  fields.Get("anchorMax", anchorMax);
  fields.Get("offsetMin", offsetMin);
  fields.Get("offsetMax", offsetMax);
  // The short form replaces the anchors and offsets read above. The pivot has to be read before
  // it, because SetFixed splits the size around it.
  if (fields.Has("anchor") || fields.Has("size")) {
    Vector2 anchor{0.5f, 0.5f};
    Vector2 sizeValue{100, 100};
    Vector2 offset;
    fields.Get("anchor", anchor);
    fields.Get("size", sizeValue);
    fields.Get("offset", offset);
    SetFixed(anchor, sizeValue, offset);
  }
}

}  // namespace platform
