#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Image.h"
#include "platform/gui/RectTransform.h"
#include "platform/gui/Text.h"

namespace kelvard {

// The busy spinner: two turning rings, a pulsing fill and an optional label
// over everything. It lives under the game manager and animates in real
// time, so it keeps going while the game is paused.
class LoadingSpinner : public platform::Component {
 public:
  static constexpr float kScaleInSpeed = 3.0f;
  static constexpr float kScaleOutSpeed = 5.0f;
  static constexpr float kOuterTurnSpeed = 180.0f;
  static constexpr float kHiddenScale = 0.1f;

  float rotateSpeed = 10.0f;
  platform::Ref<platform::RectTransform> innerSpinner;
  platform::Ref<platform::Image> progressIndicator;
  platform::Ref<platform::Canvas> canvas;
  platform::Ref<platform::Text> label;

  // Found under the game manager's object (inactive ones too) on first use.
  static LoadingSpinner* Instance();

  void Show(const std::string& text = {});
  void Hide();
  void SetLabel(const std::string& text);

  // The ring that carries the scale animation; none before the spinner was
  // first activated.
  platform::RectTransform* outerSpinner() const { return _outerSpinner.get(); }
  float OuterScale() const;

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  void StartScaleRoutine(platform::Routine routine);
  void SetOuterScale(float scale);
  platform::Routine ScaleIn();
  platform::Routine ScaleOut();

  platform::Ref<platform::RectTransform> _outerSpinner;
  platform::RoutineHandle _animationRoutine = 0;
  bool activated_ = false;

  static inline platform::Ref<LoadingSpinner> _instance;
};

}  // namespace kelvard
