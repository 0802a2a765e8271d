#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace platform {

// Places a retained-UI element inside its parent's rectangle (a canvas's is
// the screen). Coordinates are screen pixels with the origin at the top left:
// anchors are fractions of the parent rectangle (0,0 its top-left corner,
// 1,1 its bottom-right), offsetMin moves the element's top-left corner from
// anchorMin and offsetMax its bottom-right corner from anchorMax. The object's
// local scale (x, y) scales the result about the pivot, children included.
//
// Scene fields: "anchorMin", "anchorMax", "offsetMin", "offsetMax", "pivot",
// or the short form "anchor" + "size" (+ "offset"): a box of that size whose
// pivot sits at the anchor point, moved by offset.
class RectTransform : public Component {
 public:
  Vector2 anchorMin{0, 0};
  Vector2 anchorMax{1, 1};
  Vector2 offsetMin{0, 0};
  Vector2 offsetMax{0, 0};
  Vector2 pivot{0.5f, 0.5f};

  // Anchors both corners at one point and gives the element a fixed size.
  void SetFixed(Vector2 anchor, Vector2 size, Vector2 offset = {});

  // The element's rectangle for a given parent rectangle, before scaling.
  Rect ComputeRect(const Rect& parent) const;
  // The element's rectangle on the screen.
  Rect ScreenRect() const;
  Vector2 size() const;

  // The screen rectangle an object's UI children are laid out in: its own
  // RectTransform's, else its parent's, up to the screen.
  static Rect LayoutRectOf(const GameObject& object);
  static Rect ScreenRectangle();

  void ApplyFields(const SceneFields& fields) override;
};

}  // namespace platform
