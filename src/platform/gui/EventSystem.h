#pragma once

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/gui/GuiContext.h"

namespace platform {

class ScrollRect;
class Selectable;

// Turns the pointer into retained-UI clicks, drags and scrolls: a press and
// release on the same control clicks it, a slider follows a held pointer, and
// a scroll view follows a drag (which then clicks nothing) or the wheel.
class EventSystem {
 public:
  static EventSystem& Current();

  // One frame of pointer input, in GUI coordinates (origin top left).
  void Process(const GuiInput& input);
  void Reset();

  // Pixels a held pointer has to travel before it scrolls instead of tapping.
  static constexpr float kDragThreshold = 8.0f;

 private:
  EventSystem() = default;

  Ref<Selectable> pressed_;
  Ref<ScrollRect> dragScroll_;
  Vector2 pressPoint_;
  Vector2 lastPoint_;
  bool dragging_ = false;
};

}  // namespace platform
