/*
 * Builds tweens and adjusts them through handles that carry only an id. Each maker asks
 * TweenSystem for a new entry, fills in the end values and returns the entry's id; the motion
 * itself happens later, when the system advances. Handle methods look the id up again on each
 * call, so they turn into no-ops once the entry is finished or the system is gone. Makers may
 * create the system, while handle setters, cancelling and queries only find an existing one.
 * Evaluate maps linear progress to an eased fraction for the system.
 */
#include "platform/tween/Tween.h"

#include <tweeny/tweeny.h>

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/tween/TweenSystem.h"

namespace platform {
namespace {

// Used by the makers only, because Get creates the system and hooks it to the current engine,
// which therefore has to exist. On null the makers return a default handle with id 0, which
// matches no entry since ids start at 1.
TweenSystem* System() {
  if (!Engine::HasCurrent()) {
    Debug::LogError("Tween: no engine is running");
    return nullptr;
  }
  return &TweenSystem::Get();
}

// A template because each tweeny curve is a type of its own. Running from 0 to 1 gives a plain
// fraction that suits any value type: quadraticIn at 0.5 gives 0.25.
template <class E>
float Run(const E& easing, float t) {
  return easing.run(t, 0.0f, 1.0f);
}

}  // namespace

// ---- handles --------------------------------------------------------------------

TweenHandle& TweenHandle::SetEase(Ease ease) {
  // The curve is read afresh each frame, so a change during the run takes effect at once and the
  // value may jump.
  if (TweenSystem* s = TweenSystem::Find()) {
    if (auto* e = s->Lookup(id_)) e->ease = ease;
  }
  return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
  if (TweenSystem* s = TweenSystem::Find()) {
    // Refused once started, because elapsed time includes the delay: changing it mid-run would
    // shift the progress already made. A negative delay becomes 0.
    if (auto* e = s->Lookup(id_); e && !e->started) e->delay = std::max(0.0f, seconds);
  }
  return *this;
}

TweenHandle& TweenHandle::SetLoopPingPong() {
  if (TweenSystem* s = TweenSystem::Find()) {
    // Looked at only when the tween reaches its end, so it can still be set while the first leg is
    // running.
    if (auto* e = s->Lookup(id_)) e->pingPong = true;
  }
  return *this;
}

TweenHandle& TweenHandle::SetClock(TimeKind clock) {
  if (TweenSystem* s = TweenSystem::Find()) {
    // Time already elapsed is kept; only the steps added from now on come from the new clock.
    if (auto* e = s->Lookup(id_)) e->clock = clock;
  }
  return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> onComplete) {
  if (TweenSystem* s = TweenSystem::Find()) {
    // Holds one callback, so a second call replaces the first. On a tween that has already
    // finished the callback is dropped and does not run.
    if (auto* e = s->Lookup(id_)) e->onComplete = std::move(onComplete);
  }
  return *this;
}

void TweenHandle::Cancel() {
  // Ends the tween where it stands, without moving it to its target and without calling its
  // on-complete.
  if (TweenSystem* s = TweenSystem::Find()) s->Cancel(id_);
}

bool TweenHandle::IsActive() const {
  TweenSystem* s = TweenSystem::Find();
  return s && s->Lookup(id_) != nullptr;
}

// ---- making tweens ------------------------------------------------------------------

TweenHandle Tween::MoveTo(GameObject& target, Vector3 position, float duration) {
  TweenSystem* s = System();
  if (!s) return {};
  // Only the destination is stored here. The start position is read when the tween begins, so
  // movement during the delay is taken into account.
  auto& e = s->Add(TweenSystem::Kind::Position, &target, duration);
  e.toVector = position;
  return TweenHandle(e.id);
}

TweenHandle Tween::MoveLocal(GameObject& target, Vector3 localPosition, float duration) {
  TweenSystem* s = System();
  if (!s) return {};
  auto& e = s->Add(TweenSystem::Kind::LocalPosition, &target, duration);
  e.toVector = localPosition;
  return TweenHandle(e.id);
}

TweenHandle Tween::MoveBy(GameObject& target, Vector3 offset, float duration) {
  TweenSystem* s = System();
  if (!s) return {};
  auto& e = s->Add(TweenSystem::Kind::Position, &target, duration);
  e.toVector = offset;
  // Until the tween begins, toVector holds the offset. Begin then adds the start position: an
  // object at x = 2 with an offset of 3 ends at x = 5.
  e.relative = true;
  return TweenHandle(e.id);
}

TweenHandle Tween::MoveLocalBy(GameObject& target, Vector3 localOffset, float duration) {
  TweenSystem* s = System();
  if (!s) return {};
  auto& e = s->Add(TweenSystem::Kind::LocalPosition, &target, duration);
  e.toVector = localOffset;
  e.relative = true;
  return TweenHandle(e.id);
}

TweenHandle Tween::RotateTo(GameObject& target, Quaternion rotation, float duration) {
  TweenSystem* s = System();
  if (!s) return {};
  auto& e = s->Add(TweenSystem::Kind::Rotation, &target, duration);
  e.toRotation = rotation;
  return TweenHandle(e.id);
}

TweenHandle Tween::RotateTo(GameObject& target, Vector3 eulerAngles, float duration) {
  // Converted once here, so both overloads interpolate between quaternions and not between
  // separate angles.
  return RotateTo(target, Quaternion::Euler(eulerAngles), duration);
}

TweenHandle Tween::RotateLocal(GameObject& target, Quaternion localRotation, float duration) {
  TweenSystem* s = System();
  if (!s) return {};
  auto& e = s->Add(TweenSystem::Kind::LocalRotation, &target, duration);
  e.toRotation = localRotation;
  return TweenHandle(e.id);
}

TweenHandle Tween::ScaleTo(GameObject& target, Vector3 localScale, float duration) {
  TweenSystem* s = System();
  if (!s) return {};
  auto& e = s->Add(TweenSystem::Kind::Scale, &target, duration);
  e.toVector = localScale;
  return TweenHandle(e.id);
}

TweenHandle Tween::Value(float from, float to, float duration, std::function<void(float)> onUpdate) {
  TweenSystem* s = System();
  if (!s) return {};
  // With no target the entry cannot be stopped through an object, only by its handle, by CancelAll
  // or by reaching its end.
  auto& e = s->Add(TweenSystem::Kind::Number, nullptr, duration);
  e.fromNumber = from;
  e.toNumber = to;
  e.onNumber = std::move(onUpdate);
  return TweenHandle(e.id);
}

TweenHandle Tween::Value(GameObject& owner, float from, float to, float duration, std::function<void(float)> onUpdate) {
  TweenSystem* s = System();
  if (!s) return {};
  // The owner is never moved. It only ties the callback's life to the object, so a callback that
  // uses the owner is no longer called once the owner is destroyed.
  auto& e = s->Add(TweenSystem::Kind::Number, &owner, duration);
  e.fromNumber = from;
  e.toNumber = to;
  e.onNumber = std::move(onUpdate);
  return TweenHandle(e.id);
}

TweenHandle Tween::Value(GameObject& owner, Vector3 from, Vector3 to, float duration,
                         std::function<void(Vector3)> onUpdate) {
  TweenSystem* s = System();
  if (!s) return {};
  auto& e = s->Add(TweenSystem::Kind::Vector, &owner, duration);
  // Unlike the move tweens, both ends are fixed now, and Begin leaves them alone.
  e.fromVector = from;
  e.toVector = to;
  e.onVector = std::move(onUpdate);
  return TweenHandle(e.id);
}

TweenHandle Tween::Alpha(GameObject& target, float from, float to, float duration, std::function<void(float)> setAlpha) {
  // An owned number tween under another name; the target itself is not touched, so the fade is
  // whatever setAlpha does with the number.
  return Value(target, from, to, duration, std::move(setAlpha));
}

// ---- stopping ---------------------------------------------------------------------------

void Tween::Cancel(GameObject& target, bool complete) {
  // Find and not Get: with no system there is nothing to cancel, and stopping tweens should not
  // create one.
  if (TweenSystem* s = TweenSystem::Find()) s->Cancel(target, complete);
}

void Tween::Cancel(TweenHandle handle) { handle.Cancel(); }

void Tween::CancelAll() {
  if (TweenSystem* s = TweenSystem::Find()) s->CancelAll();
}

bool Tween::IsTweening(const GameObject& target) {
  TweenSystem* s = TweenSystem::Find();
  return s && s->IsTweening(target);
}

int Tween::ActiveCount() {
  TweenSystem* s = TweenSystem::Find();
  return s ? s->ActiveCount() : 0;
}

// ---- curves ------------------------------------------------------------------------------

float Tween::Evaluate(Ease ease, float t) {
  // Only the input is clamped. The back and elastic curves still return values outside 0 to 1 on
  // the way, which is their overshoot.
  t = std::clamp(t, 0.0f, 1.0f);
  using E = tweeny::easing;
  switch (ease) {
    case Ease::Linear: return Run(E::linear, t);
    case Ease::InQuad: return Run(E::quadraticIn, t);
    case Ease::OutQuad: return Run(E::quadraticOut, t);
    case Ease::InOutQuad: return Run(E::quadraticInOut, t);
    case Ease::InCubic: return Run(E::cubicIn, t);
    case Ease::OutCubic: return Run(E::cubicOut, t);
    case Ease::InOutCubic: return Run(E::cubicInOut, t);
    case Ease::InQuart: return Run(E::quarticIn, t);
    case Ease::OutQuart: return Run(E::quarticOut, t);
    case Ease::InOutQuart: return Run(E::quarticInOut, t);
    case Ease::InQuint: return Run(E::quinticIn, t);
    case Ease::OutQuint: return Run(E::quinticOut, t);
    case Ease::InOutQuint: return Run(E::quinticInOut, t);
    case Ease::InSine: return Run(E::sinusoidalIn, t);
    case Ease::OutSine: return Run(E::sinusoidalOut, t);
    case Ease::InOutSine: return Run(E::sinusoidalInOut, t);
    case Ease::InExpo: return Run(E::exponentialIn, t);
    case Ease::OutExpo: return Run(E::exponentialOut, t);
    case Ease::InOutExpo: return Run(E::exponentialInOut, t);
    case Ease::InCirc: return Run(E::circularIn, t);
    case Ease::OutCirc: return Run(E::circularOut, t);
    case Ease::InOutCirc: return Run(E::circularInOut, t);
    case Ease::InBack: return Run(E::backIn, t);
    case Ease::OutBack: return Run(E::backOut, t);
    case Ease::InOutBack: return Run(E::backInOut, t);
    case Ease::InElastic: return Run(E::elasticIn, t);
    case Ease::OutElastic: return Run(E::elasticOut, t);
    case Ease::InOutElastic: return Run(E::elasticInOut, t);
    case Ease::InBounce: return Run(E::bounceIn, t);
    case Ease::OutBounce: return Run(E::bounceOut, t);
    case Ease::InOutBounce: return Run(E::bounceInOut, t);
  }
  // Reached only for a value that is not a named Ease; it then acts as linear.
  return t;
}

}  // namespace platform
