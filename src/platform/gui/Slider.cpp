/*
 * Turns drags and scene data into a constrained value and moves the fill and handle to match. The
 * value is stored only in SetValueWithoutNotify, which then updates the visuals; SetValue raises
 * the change event after that, so listeners see the new state.
 */
#include "platform/gui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/ComponentRegistry.h"

namespace platform {

KELVARD_COMPONENT(Slider);

float Slider::Constrain(float v) const {
  // The bounds may be given in reverse: with minValue 10 and maxValue 0, a value of 7 normalizes
  // to 0.3.
  const float lo = std::min(minValue, maxValue);
  const float hi = std::max(minValue, maxValue);
  v = math::Clamp(v, lo, hi);
  if (wholeNumbers) v = static_cast<float>(math::RoundToInt(v));
  return v;
}

void Slider::SetValue(float v) {
  const float c = Constrain(v);
  // Compared after constraining, so dragging on past an end raises nothing more.
  if (c == value_) return;
  SetValueWithoutNotify(c);
  onValueChanged.Raise(value_);
}

void Slider::SetValueWithoutNotify(float v) {
  value_ = Constrain(v);
  UpdateVisuals();
}

float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0.0f;
  return math::Clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::UpdateVisuals() {
  const float t = normalizedValue();
  if (fillRect) fillRect->anchorMax.x = t;
  if (handleRect) handleRect->anchorMin.x = handleRect->anchorMax.x = t;
}

void Slider::Drag(Vector2 screenPoint) {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  const Rect r = RectTransform::LayoutRectOf(gameObject());
  if (r.width <= 0) return;
  SetNormalizedValue((screenPoint.x - r.x) / r.width);
}

void Slider::ApplyFields(const SceneFields& fields) {
  Selectable::ApplyFields(fields);
  fields.Get("minValue", minValue);
  fields.Get("maxValue", maxValue);
  fields.Get("wholeNumbers", wholeNumbers);
  if (fields.Has("fillRect")) fillRect = Ref<RectTransform>(fields.ComponentRef<RectTransform>("fillRect"));
  if (fields.Has("handleRect")) handleRect = Ref<RectTransform>(fields.ComponentRef<RectTransform>("handleRect"));
  float v = value_;
  fields.Get("value", v);
  // Applied last because constraining needs the loaded range: 50 would become 1 under the default
  // 0 to 1.
  SetValueWithoutNotify(v);
}

}  // namespace platform
