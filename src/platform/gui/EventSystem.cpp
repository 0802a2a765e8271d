/*
 * Runs pointer input through wheel, press, hold and release in that order, so a press and release
 * arriving in one frame can still click. The pressed control, the scroll view under the press and
 * the drag flag carry over between frames until the release clears them.
 */
#include "platform/gui/EventSystem.h"

#include "platform/engine/GameObject.h"
#include "platform/gui/InputField.h"
#include "platform/gui/ScrollRect.h"
#include "platform/gui/Selectable.h"
#include "platform/gui/Slider.h"
#include "platform/gui/UiQuery.h"

namespace platform {

namespace {
ScrollRect* ScrollRectAt(Vector2 p) {
  const auto hits = ui::Raycast(p);
  // Just the first hit counts: a graphic covering a scroll view from outside it keeps the pointer
  // from it.
  if (hits.empty() || !hits.front().object) return nullptr;
  return hits.front().object->GetComponentInParent<ScrollRect>();
}
}  // namespace

EventSystem& EventSystem::Current() {
  static EventSystem system;
  return system;
}

void EventSystem::Reset() {
  pressed_ = nullptr;
  dragScroll_ = nullptr;
  dragging_ = false;
}

void EventSystem::Process(const GuiInput& input) {
  const Vector2 p = input.pointer;
  if (input.scrollDelta != 0.0f) {
    if (ScrollRect* s = ScrollRectAt(p)) s->ScrollBy({0, input.scrollDelta});
  }
  if (input.pointerPressed) {
    pressed_ = Ref<Selectable>(ui::SelectableAt(p));
    // A press anywhere but on the field being edited ends its edit.
    if (InputField* focused = InputField::Focused(); focused && pressed_.get() != focused) {
      focused->DeactivateInputField();
    }
    dragScroll_ = Ref<ScrollRect>(ScrollRectAt(p));
    pressPoint_ = lastPoint_ = p;
    dragging_ = false;
  }
  const bool held = input.pointerDown || input.pointerPressed;
  if (held) {
    if (auto* slider = dynamic_cast<Slider*>(pressed_.get())) {
      slider->Drag(p);
    } else if (dragScroll_) {
      if (!dragging_ && (p - pressPoint_).magnitude() > kDragThreshold) dragging_ = true;
      if (dragging_) dragScroll_->ScrollBy(lastPoint_ - p);
    }
    // Updated below the threshold too, so scrolling starts without a jump: moves of 5 and then 5
    // pixels scroll by 5, not 10.
    lastPoint_ = p;
  }
  if (input.pointerReleased) {
    if (pressed_ && !dragging_ && ui::SelectableAt(p) == pressed_.get() && pressed_->IsInteractable()) {
      pressed_->Click();
    }
    Reset();
  }
}

}  // namespace platform
