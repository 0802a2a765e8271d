#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/gui/Slider.h"

namespace kelvard {

// The brightness slider: every move sets the brightness; its position is
// kept under "Brightness" when it is put away.
class BrightenessSlider : public platform::Component {
 public:
  static constexpr const char* kPositionKey = "Brightness";
  static constexpr float kDefaultPosition = 0.75f;

  platform::Ref<platform::Slider> slider;  // its own when not set

  void OnEnable() override;
  void OnDisable() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  // A token rather than a subscription: the slider's event may go first.
  int valueChanged_ = 0;
};

}  // namespace kelvard
