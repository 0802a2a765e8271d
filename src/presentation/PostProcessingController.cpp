/*
 * Stores the brightness and spreads it by a static event, so the setter needs no controller at
 * hand. Each enabled controller turns the value into a filter colour, once from the store on
 * enabling and then on each event.
 */
#include "presentation/PostProcessingController.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/storage/PlayerSettings.h"

namespace kelvard {

KELVARD_COMPONENT(PostProcessingController);

platform::Event<float> PostProcessingController::OnBrightnessChanged;

platform::Color PostProcessingController::CurrentBrightnessTint(float brightness) {
  // The event carries the value unclamped, so it is limited here. A brightness of 0.75 gives red
  // 0.16 * 0.25 + 1 * 0.75 = 0.79.
  const float t = platform::math::Clamp01(brightness);
  const auto channel = [t](float lo, float hi) { return lo * (1.0f - t) + hi * t; };
  return {channel(minBrightnessColor.r, maxBrightnessColor.r), channel(minBrightnessColor.g, maxBrightnessColor.g),
          channel(minBrightnessColor.b, maxBrightnessColor.b), channel(minBrightnessColor.a, maxBrightnessColor.a)};
}

void PostProcessingController::SetBrightness(float brightness) {
  platform::PlayerSettings::SetFloat(brightnessKey, platform::math::Clamp01(brightness));
  platform::PlayerSettings::Save();
  OnBrightnessChanged.Raise(brightness);
}

void PostProcessingController::OnEnable() {
  // Read again on each enabling, because changes announced while disabled were not heard.
  ApplyBrightness(platform::PlayerSettings::GetFloat(brightnessKey, kDefaultBrightness));
  brightness_ = platform::EventSubscription<float>(OnBrightnessChanged, [this](float b) { ApplyBrightness(b); });
}

void PostProcessingController::OnDisable() { brightness_.Reset(); }

void PostProcessingController::ApplyBrightness(float brightness) {
  if (colorGrading) colorFilter = CurrentBrightnessTint(brightness);
}

void PostProcessingController::ApplyFields(const platform::SceneFields& fields) {
  fields.Get("colorGrading", colorGrading);
  fields.Get("colorFilter", colorFilter);
}

}  // namespace kelvard
