/*
 * Runs one scale routine at a time on the outer ring, while Update turns both rings and pulses the
 * fill. Show switches the object on and starts ScaleIn; Hide starts ScaleOut, which switches the
 * canvas and the object off when it is done. Both go through StartScaleRoutine, which stops the
 * earlier routine, so a Show during a Hide grows the ring again from the size it had reached.
 * OnEnable has to come first, because it finds the ring that both routines work on.
 */
#include "presentation/LoadingSpinner.h"

#include <cmath>

#include "core/Game.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Time.h"
#include "platform/engine/Trace.h"

namespace kelvard {

KELVARD_COMPONENT(LoadingSpinner);

// Returns null while there is no game or no spinner under it. Nothing is stored then, so the next
// call searches again.
LoadingSpinner* LoadingSpinner::Instance() {
  if (_instance) return _instance.get();
  Game* game = Game::Instance();
  if (!game) return nullptr;
  if (auto* found = game->gameObject().GetComponentInChildren<LoadingSpinner>(true)) {
    _instance = platform::Ref<LoadingSpinner>(*found);
  }
  return _instance.get();
}

// A spinner left active in the scene hides itself. If Show is what wakes the object, its ScaleIn
// replaces this routine.
void LoadingSpinner::Awake() { StartScaleRoutine(ScaleOut()); }

void LoadingSpinner::OnEnable() {
  activated_ = true;
  if (progressIndicator) {
    progressIndicator->SetFillAmount(0);
    _outerSpinner = platform::Ref<platform::RectTransform>(progressIndicator->GetComponent<platform::RectTransform>());
  }
  if (innerSpinner) innerSpinner->transform().localRotation = platform::Quaternion::identity();
  if (_outerSpinner) _outerSpinner->transform().localRotation = platform::Quaternion::identity();
  SetOuterScale(kHiddenScale);
}

void LoadingSpinner::Update() {
  // Without an inner ring the outer ring and the fill stand still too.
  if (!innerSpinner) return;
  const float dt = platform::Time::unscaledDeltaTime;
  const platform::Vector3 screenNormal = platform::Vector3::forward();
  auto& inner = innerSpinner->transform().localRotation;
  inner = platform::Quaternion::AngleAxis(rotateSpeed * dt, screenNormal) * inner;
  if (_outerSpinner) {
    auto& outer = _outerSpinner->transform().localRotation;
    outer = platform::Quaternion::AngleAxis(kOuterTurnSpeed * dt, screenNormal) * outer;
  }
  if (progressIndicator) {
    // Maps the sine's -1..1 to a fill of 0..1: -1 gives 0, 0 gives 0.5 and 1 gives 1.
    progressIndicator->SetFillAmount(0.5f + 0.5f * std::sin(platform::Time::realtimeSinceStartup));
  }
}

void LoadingSpinner::Show(const std::string& text) {
  if (!text.empty()) platform::Trace::Line("spinner: " + text);
  SetLabel(text);
  if (canvas) canvas->SetEnabled(true);
  // Before the routine starts, so that OnEnable has found the ring; without one ScaleIn ends at
  // once.
  gameObject().SetActive(true);
  StartScaleRoutine(ScaleIn());
}

void LoadingSpinner::Hide() {
  if (!gameObject().activeInHierarchy()) {
    // Already gone (or its parent is): nothing can animate, just stay hidden.
    if (_animationRoutine != 0) StopRoutine(_animationRoutine);
    _animationRoutine = 0;
    if (canvas) canvas->SetEnabled(false);
    return;
  }
  StartScaleRoutine(ScaleOut());
}

void LoadingSpinner::SetLabel(const std::string& text) {
  if (!label) return;
  label->text = text;
  label->gameObject().SetActive(!text.empty());
}

void LoadingSpinner::StartScaleRoutine(platform::Routine routine) {
  if (_animationRoutine != 0) StopRoutine(_animationRoutine);
  _animationRoutine = StartRoutine(std::move(routine));
}

float LoadingSpinner::OuterScale() const { return _outerSpinner ? _outerSpinner->transform().localScale.x : 0.0f; }

void LoadingSpinner::SetOuterScale(float scale) {
  if (_outerSpinner) _outerSpinner->transform().localScale = {scale, scale, scale};
}

// From 0.1 at 3 per second the ring is full size after about 0.3 s. MoveTowards stops at the
// target, so the loop ends at 1.
platform::Routine LoadingSpinner::ScaleIn() {
  while (_outerSpinner && OuterScale() < 1.0f) {
    SetOuterScale(platform::math::MoveTowards(OuterScale(), 1.0f, kScaleInSpeed * platform::Time::unscaledDeltaTime));
    co_await platform::NextFrame();
  }
}

// Waits for the first OnEnable, as there is no ring to shrink before it. From full size at 5 per
// second the loop takes about 0.18 s, ending once the scale is below 0.1 rather than at 0.
platform::Routine LoadingSpinner::ScaleOut() {
  while (!activated_) co_await platform::NextFrame();
  while (_outerSpinner && OuterScale() >= kHiddenScale) {
    SetOuterScale(platform::math::MoveTowards(OuterScale(), 0.0f, kScaleOutSpeed * platform::Time::unscaledDeltaTime));
    co_await platform::EndOfFrame();
  }
  // Cleared before the object goes inactive, so a later Show or Hide does not stop a routine that
  // has already finished.
  _animationRoutine = 0;
  if (canvas) canvas->SetEnabled(false);
  gameObject().SetActive(false);
}

void LoadingSpinner::ApplyFields(const platform::SceneFields& fields) {
  fields.Get("rotateSpeed", rotateSpeed);
  innerSpinner = platform::Ref<platform::RectTransform>(fields.ComponentRef<platform::RectTransform>("innerSpinner"));
  progressIndicator = platform::Ref<platform::Image>(fields.ComponentRef<platform::Image>("progressIndicator"));
  canvas = platform::Ref<platform::Canvas>(fields.ComponentRef<platform::Canvas>("canvas"));
  label = platform::Ref<platform::Text>(fields.ComponentRef<platform::Text>("label"));
}

}  // namespace kelvard
