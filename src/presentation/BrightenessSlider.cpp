/*
 * Ties a slider to the post-processing brightness while enabled, and carries its position from one
 * enabling to the next through the player settings.
 */
#include "presentation/BrightenessSlider.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/storage/PlayerSettings.h"
#include "presentation/PostProcessingController.h"

namespace kelvard {

KELVARD_COMPONENT(BrightenessSlider);

void BrightenessSlider::OnEnable() {
  if (!slider) slider = GetComponent<platform::Slider>();
  if (!slider) return;
  // The listener goes on before SetValue below, so that a restored position reaches SetBrightness
  // too.
  valueChanged_ = slider->onValueChanged.Add([](float value) { PostProcessingController::SetBrightness(value); });
  // A stored position other than the scene's applies at once, like a move.
  slider->SetValue(platform::PlayerSettings::GetFloat(kPositionKey, kDefaultPosition));
}

void BrightenessSlider::OnDisable() {
  if (!slider) return;
  slider->onValueChanged.Remove(valueChanged_);
  platform::PlayerSettings::SetFloat(kPositionKey, slider->value());
}

void BrightenessSlider::ApplyFields(const platform::SceneFields& fields) {
  // Without a scene reference the slider stays unset, and OnEnable looks for one on its own
  // object.
  if (auto* s = fields.ComponentRef<platform::Slider>("slider")) slider = s;
}

}  // namespace kelvard
