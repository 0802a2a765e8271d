#pragma once

#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/gui/RectTransform.h"
#include "platform/gui/Selectable.h"

namespace platform {

// A value between minValue and maxValue set by dragging along the control
// from left to right. fillRect grows with the value and handleRect follows it.
class Slider : public Selectable {
 public:
  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool wholeNumbers = false;
  Event<float> onValueChanged;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;

  float value() const { return value_; }
  // Kept within the range (and whole when wholeNumbers); raises
  // onValueChanged when the value changes.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * math::Clamp01(t)); }

  void Drag(Vector2 screenPoint) override;
  void ApplyFields(const SceneFields& fields) override;

 private:
  float Constrain(float v) const;
  void UpdateVisuals();
  float value_ = 0.0f;
};

}  // namespace platform
