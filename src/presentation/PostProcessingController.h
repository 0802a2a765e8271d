#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"

namespace kelvard {

// Brightness: a colour filter over the 3D image (on the object that holds
// the post-processing settings) and the notice the GUI tint follows.
class PostProcessingController : public platform::Component {
 public:
  static constexpr platform::Color maxBrightnessColor{1, 1, 1, 1};
  static constexpr platform::Color minBrightnessColor{0.16f, 0.13f, 0.13f, 1};
  static constexpr const char* brightnessKey = "brightness";
  static constexpr float kDefaultBrightness = 0.75f;

  // Raised with the brightness as given (receivers clamp it).
  static platform::Event<float> OnBrightnessChanged;

  // Whether the profile holds a colour-grading effect, and its colour filter
  // (what the renderer multiplies the 3D image by).
  bool colorGrading = true;
  platform::Color colorFilter = maxBrightnessColor;

  // Stores the brightness (kept within 0 … 1) durably, then announces it.
  static void SetBrightness(float brightness);
  // The filter colour for a brightness: from the dark reddish tint at 0 to
  // white at 1.
  static platform::Color CurrentBrightnessTint(float brightness);

  void OnEnable() override;
  void OnDisable() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  void ApplyBrightness(float brightness);
  platform::EventSubscription<float> brightness_;
};

}  // namespace kelvard
