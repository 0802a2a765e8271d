#pragma once

#include "platform/engine/Ref.h"
#include "platform/gui/RectTransform.h"

namespace platform {

// Scrolls its content inside a viewport (its own rectangle when none is
// set); whatever lies outside the viewport is clipped. Positions follow the
// usual convention: vertical 1 is the top of the content, 0 the bottom.
class ScrollRect : public Component {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  bool horizontal = false;
  bool vertical = true;
  float scrollSensitivity = 1.0f;

  Rect ViewportRect() const;
  // How far the content reaches past the viewport (never below 0).
  Vector2 ScrollRange() const;
  // Pixels scrolled from the content's top-left corner.
  Vector2 ScrollOffset() const;

  // Moves the content by a pointer drag or wheel movement (positive y shows
  // what lies further down), kept within the content.
  void ScrollBy(Vector2 pixels);
  float verticalNormalizedPosition() const;
  void SetVerticalNormalizedPosition(float position);
  float horizontalNormalizedPosition() const;
  void SetHorizontalNormalizedPosition(float position);

  void ApplyFields(const SceneFields& fields) override;

 private:
  // Places the content so that target pixels are scrolled (kept in range).
  void MoveTo(Vector2 target);
};

}  // namespace platform
