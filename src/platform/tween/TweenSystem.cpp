/*
 * Owns the running tweens and moves them on once per frame from the engine's after-update hook.
 * Advance adds time to each entry, calls Begin when the delay is over, Apply to write the value,
 * and at the end either Complete or TurnBack. Callbacks run from inside these loops and may add or
 * cancel tweens, so while depth_ is above 0 entries are only marked finished, and they are erased
 * once the loop is done.
 */
#include "platform/tween/TweenSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace platform {
namespace {

// A float clock that lands a hair short of the duration still counts as there.
constexpr double kEndTolerance = 1e-5;

// Weak, so that this static does not keep the system alive after the engine has dropped its hook;
// Find then returns null.
std::weak_ptr<TweenSystem>& Slot() {
  static std::weak_ptr<TweenSystem> slot;
  return slot;
}

}  // namespace

TweenSystem* TweenSystem::Find() { return Slot().lock().get(); }

TweenSystem& TweenSystem::Get() {
  // One system is shared while it lives; only a call that finds the slot expired makes another and
  // adds a hook.
  if (auto existing = Slot().lock()) return *existing;
  auto system = std::make_shared<TweenSystem>();
  Slot() = system;
  // The hook owns the system, so it lives exactly as long as the engine.
  Engine::Current().AddPhaseHook(Engine::Phase::AfterUpdate, [system] { system->Advance(); });
  return *system;
}

TweenSystem::Entry& TweenSystem::Add(Kind kind, GameObject* target, float duration) {
  auto e = std::make_unique<Entry>();
  e->id = nextId_++;
  e->kind = kind;
  // Kept apart from the reference so that a destroyed target can be told from a tween that never
  // had one.
  e->hasTarget = target != nullptr;
  e->target = Ref<GameObject>(target);
  e->duration = std::max(0.0f, duration);
  e->createdFrame = Time::frameCount;
  entries_.push_back(std::move(e));
  // Entries are held by pointer, so this reference stays valid when a callback adds tweens and the
  // vector grows.
  return *entries_.back();
}

TweenSystem::Entry* TweenSystem::Lookup(int id) {
  for (auto& e : entries_) {
    // Finished entries may still sit in the list until the next erase, but to handles they are
    // already gone.
    if (e->id == id && !e->finished) return e.get();
  }
  return nullptr;
}

bool TweenSystem::TargetGone(const Entry& e) const {
  return e.hasTarget && (!e.target || e.target->destroyRequested());
}

void TweenSystem::Cancel(int id) {
  if (Entry* e = Lookup(id)) e->finished = true;
  // Inside a loop the mark is enough: erasing here would shift the indices and free the entry
  // whose callback is running.
  if (depth_ == 0) std::erase_if(entries_, [](const auto& p) { return p->finished; });
}

void TweenSystem::Cancel(const GameObject& target, bool complete) {
  ++depth_;
  for (size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = *entries_[i];
    if (e.finished || !e.hasTarget || e.target.get() != &target) continue;
    if (complete && !TargetGone(e)) {
      // A tween still in its delay has to begin first, or a relative move would take its bare
      // offset as the end position. A ping-pong tween jumps to the end of its current leg.
      if (!e.started) Begin(e);
      Apply(e, 1.0f, true);
      Complete(e);
    }
    e.finished = true;
  }
  --depth_;
  // Still above 0 when called from a callback; the outermost loop then does the erasing.
  if (depth_ == 0) std::erase_if(entries_, [](const auto& p) { return p->finished; });
}

void TweenSystem::CancelAll() {
  for (auto& e : entries_) e->finished = true;
  if (depth_ == 0) entries_.clear();
}

bool TweenSystem::IsTweening(const GameObject& target) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) {
    return !e->finished && e->hasTarget && e->target.get() == &target;
  });
}

int TweenSystem::ActiveCount() const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [this](const auto& e) {
    // Leaves out tweens whose object is gone but which Advance has not yet marked.
    return !e->finished && !TargetGone(*e);
  }));
}

void TweenSystem::Begin(Entry& e) {
  // Set even without a target, so that Begin runs once per tween and the start value is not read
  // again on later legs.
  e.started = true;
  if (!e.hasTarget || !e.target) return;
  Transform& t = e.target->transform();
  switch (e.kind) {
    case Kind::Position:
      e.fromVector = t.position();
      break;
    case Kind::LocalPosition:
      e.fromVector = t.localPosition;
      break;
    case Kind::Rotation:
      e.fromRotation = t.rotation();
      break;
    case Kind::LocalRotation:
      e.fromRotation = t.localRotation;
      break;
    case Kind::Scale:
      e.fromVector = t.localScale;
      break;
    case Kind::Number:
    case Kind::Vector:
      break;
  }
  // Turns the offset into an absolute end, after which a relative move is handled like any other
  // and can also turn back.
  if (e.relative && (e.kind == Kind::Position || e.kind == Kind::LocalPosition)) e.toVector = e.fromVector + e.toVector;
}

void TweenSystem::TurnBack(Entry& e) {
  // Swaps all three pairs whatever the kind; those the kind does not use have no effect.
  std::swap(e.fromVector, e.toVector);
  std::swap(e.fromRotation, e.toRotation);
  std::swap(e.fromNumber, e.toNumber);
  // The time past the end already counts toward the way back.
  e.elapsed -= static_cast<double>(e.duration);
  // A zero duration takes nothing off above, so elapsed is reset to keep it from growing for ever.
  // In the normal case, delay 1, duration 2 and elapsed 3.1 leave 1.1, which is 0.1 into the way
  // back with no second delay.
  if (e.duration <= 0.0f) e.elapsed = e.delay;
}

void TweenSystem::Apply(Entry& e, float eased, bool atEnd) {
  // Null for tweens without an object, which use only their callbacks.
  Transform* t = e.hasTarget && e.target ? &e.target->transform() : nullptr;
  switch (e.kind) {
    case Kind::Position:
      // The end value is written directly, so rounding in the interpolation cannot leave the
      // object slightly off.
      if (t) t->SetPosition(atEnd ? e.toVector : Vector3::Lerp(e.fromVector, e.toVector, eased));
      break;
    case Kind::LocalPosition:
      if (t) t->localPosition = atEnd ? e.toVector : Vector3::Lerp(e.fromVector, e.toVector, eased);
      break;
    case Kind::Rotation:
      if (t) t->SetRotation(atEnd ? e.toRotation : Quaternion::SlerpUnclamped(e.fromRotation, e.toRotation, eased));
      break;
    case Kind::LocalRotation:
      if (t) t->localRotation = atEnd ? e.toRotation : Quaternion::SlerpUnclamped(e.fromRotation, e.toRotation, eased);
      break;
    case Kind::Scale:
      if (t) t->localScale = atEnd ? e.toVector : Vector3::Lerp(e.fromVector, e.toVector, eased);
      break;
    case Kind::Number:
      if (e.onNumber) e.onNumber(atEnd ? e.toNumber : e.fromNumber + (e.toNumber - e.fromNumber) * eased);
      break;
    case Kind::Vector:
      if (e.onVector) e.onVector(atEnd ? e.toVector : Vector3::Lerp(e.fromVector, e.toVector, eased));
      break;
  }
}

void TweenSystem::Complete(Entry& e) {
  e.finished = true;
  // Marked finished before the call, so the callback sees its own handle as inactive. The function
  // is moved out first and stays alive while it runs.
  if (auto done = std::move(e.onComplete)) done();
}

void TweenSystem::Advance() {
  ++depth_;
  // Tweens made by callbacks wait for the next frame.
  const size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    Entry& e = *entries_[i];
    if (e.finished) continue;
    if (TargetGone(e)) {
      e.finished = true;
      continue;
    }
    // Skips the rest of the frame the tween was made in, so that frame's delta is not counted.
    if (Time::frameCount <= e.createdFrame) continue;
    e.elapsed += e.clock == TimeKind::Real ? Time::unscaledDeltaTime : Time::deltaTime;
    if (e.elapsed < e.delay) continue;
    if (!e.started) Begin(e);
    const double active = e.elapsed - e.delay;
    // With a duration of 0.5, an active time of 0.499995 already counts as the end. A zero
    // duration is at its end at once, so the division below never sees 0.
    const bool atEnd = active >= static_cast<double>(e.duration) - kEndTolerance;
    const float progress = atEnd ? 1.0f : static_cast<float>(active / e.duration);
    Apply(e, atEnd ? 1.0f : Tween::Evaluate(e.ease, progress), atEnd);
    // Apply may have run a callback that cancelled this very tween; its on-complete must then stay
    // silent.
    if (atEnd && !e.finished) {
      if (e.pingPong) {
        TurnBack(e);
      } else {
        Complete(e);
      }
    }
  }
  --depth_;
  std::erase_if(entries_, [](const auto& p) { return p->finished; });
}

}  // namespace platform
