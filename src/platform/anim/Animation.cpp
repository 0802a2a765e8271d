/*
 * Steps an object's named animation states through time, sends the messages of the clip events
 * they cross, and poses the object from its heaviest moving clip. Play, CrossFade, Blend and Stop
 * just edit the states' fields; Advance does the work, in the order queue, times and events,
 * fades, queue again, cleanup, pose. Event handlers can call back into the same object in the
 * middle of a step. States are therefore marked removed_ first and erased in Cleanup, which waits
 * for the end of the step while advancing_ is set. A queued clip is a copy of a state, tied to it
 * by origin_.
 */
#include "platform/anim/Animation.h"

#include <algorithm>
#include <any>
#include <cmath>

#include "platform/anim/AnimationSystem.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace platform {

KELVARD_COMPONENT(Animation);

namespace {

// More crossings of one event in one frame than this means a clip far
// shorter than a frame; the rest are dropped rather than flood the object.
constexpr int kMaxCrossingsPerEvent = 64;
// Clips this short or shorter do not repeat their events: the length is the divisor in
// ForEachRepeat, and zero would break it.
constexpr float kShortestLoop = 1e-4f;

// The first parameter that is set wins, in the order string, float, int; with none set the message
// carries an empty value.
std::any ArgumentOf(const AnimationEvent& e) {
  if (e.stringParameter) return *e.stringParameter;
  if (e.floatParameter) return *e.floatParameter;
  if (e.intParameter) return *e.intParameter;
  return {};
}

// The times t + k x period that lie between lo and hi (inclusive).
template <class F>
void ForEachRepeat(float t, float period, float lo, float hi, F&& f) {
  // Starting one repeat early keeps rounding in the division from skipping a hit; the test against
  // lo drops the surplus. With t 0.5, period 2 and lo 3, first is 1: 2.5 is passed over and 4.5 is
  // the first time reported.
  const float first = std::ceil((lo - t) / period) - 1.0f;
  int emitted = 0;
  for (float k = first; emitted < kMaxCrossingsPerEvent; k += 1.0f) {
    const float at = t + k * period;
    if (at > hi) break;
    if (at >= lo) {
      f(at);
      ++emitted;
    }
  }
}

}  // namespace

// The clip must not be null. wrapMode is read through stateClip before clip_ takes the pointer,
// and members initialize in declaration order, so wrapMode has to be declared ahead of clip_.
AnimationState::AnimationState(std::string stateName, std::shared_ptr<const AnimationClip> stateClip)
    : wrapMode(stateClip->wrapMode), name_(std::move(stateName)), clip_(std::move(stateClip)) {}

// Find may give null when the system is already gone, and an object that never went through Awake
// has nothing to unregister.
Animation::~Animation() {
  if (registered_) {
    if (AnimationSystem* system = AnimationSystem::Find()) system->Unregister(*this);
  }
}

void Animation::Awake() {
  AnimationSystem::Get().Register(*this);
  registered_ = true;
}

// The default clip may have been assigned directly, without AddClip, so its state is made here if
// the name is still free.
void Animation::Start() {
  if (playAutomatically && clip) {
    if (!GetState(clip->name)) AddClip(clip);
    Play(clip->name);
  }
}

// The clip list is read before the default clip, so a default that is also in the list finds its
// state and adds no second one. An unknown wrapMode or a default clip that fails to load is logged
// or skipped and leaves the current value.
void Animation::ApplyFields(const SceneFields& fields) {
  fields.Get("playAutomatically", playAutomatically);
  if (const Json* w = fields.Find("wrapMode")) {
    if (auto mode = AnimationClip::ParseWrapMode(*w)) {
      wrapMode = *mode;
    } else {
      Debug::LogError("Animation on '" + gameObject().name + "': unknown wrapMode " + w->dump());
    }
  }
  if (const Json* list = fields.Find("clips"); list && list->is_array()) {
    for (const Json& item : *list) {
      // "Animations/Sword/attackFast", or { "path": ..., "name": ... } to add it under another name.
      std::string path;
      std::string as;
      if (item.is_string()) {
        path = item.get<std::string>();
      } else if (item.is_object()) {
        path = item.value("path", std::string{});
        as = item.value("name", std::string{});
      }
      if (path.empty()) {
        Debug::LogError("Animation on '" + gameObject().name + "': a clip entry names no file");
        continue;
      }
      // With a "name" in the entry, all clips of the file go under that one name, and each
      // replaces the one before.
      for (auto& c : AnimationClip::LoadAll(path)) AddClip(c, as);
    }
  }
  std::string defaultClip;
  fields.Get("clip", defaultClip);
  if (!defaultClip.empty()) {
    if (auto c = AnimationClip::Load(defaultClip)) {
      clip = c;
      if (!GetState(c->name)) AddClip(c);
    }
  }
}

// ---- states ---------------------------------------------------------------------

void Animation::AddClip(std::shared_ptr<const AnimationClip> newClip, std::string_view newName) {
  if (!newClip) {
    Debug::LogError("Animation.AddClip on '" + gameObject().name + "': no clip");
    return;
  }
  const std::string stateName = newName.empty() ? newClip->name : std::string(newName);
  // The state object stays, with its time, weight and speed, so pointers to it remain valid. Its
  // wrapMode is replaced by the new clip's, and copies queued earlier keep the old clip.
  if (AnimationState* existing = GetState(stateName)) {
    existing->clip_ = std::move(newClip);
    existing->wrapMode = existing->clip_->wrapMode;
    return;
  }
  states_.push_back(std::make_unique<AnimationState>(stateName, std::move(newClip)));
}

void Animation::AddClip(const AnimationClip& newClip, std::string_view newName) {
  AddClip(std::make_shared<const AnimationClip>(newClip), newName);
}

// Copies go together with their state, as their origin_ would otherwise point at freed memory.
// During a step the erasing is left to Advance, which still holds references into states_.
void Animation::RemoveClip(std::string_view stateName) {
  AnimationState* s = GetState(stateName);
  if (!s) return;
  s->removed_ = true;
  s->enabled = false;
  for (auto& other : states_) {
    if (other->origin_ == s) {
      other->removed_ = true;
      other->enabled = false;
    }
  }
  if (!advancing_) Cleanup();
}

int Animation::GetClipCount() const {
  return static_cast<int>(std::count_if(states_.begin(), states_.end(),
                                        [](const auto& s) { return !s->removed_ && !s->origin_; }));
}

// Copies are skipped, and so are removed states, which can linger until Cleanup while a new state
// already bears the same name.
AnimationState* Animation::GetState(std::string_view stateName) {
  for (auto& s : states_) {
    if (!s->removed_ && !s->origin_ && s->name_ == stateName) return s.get();
  }
  return nullptr;
}

const AnimationState* Animation::GetState(std::string_view stateName) const {
  return const_cast<Animation*>(this)->GetState(stateName);
}

void Animation::Warn(std::string_view stateName) {
  Debug::LogWarning("The animation state " + std::string(stateName) +
                    " could not be played because it couldn't be found!");
}

// ---- playing ------------------------------------------------------------------------

bool Animation::Affects(const AnimationState& keep, const AnimationState& other, PlayMode mode) const {
  // Waiting copies are spared, so playing or fading to another state does not empty the queue.
  if (&other == &keep || other.removed_ || other.waiting_) return false;
  return mode == PlayMode::StopAll || other.layer == keep.layer;
}

// Puts the state back to time 0 and weight 0. Clearing lastEnabled_ makes the next run count as a
// fresh start, so events at its start time fire again. A waiting copy survives this call; the Stop
// methods mark it removed themselves.
void Animation::StopState(AnimationState& s) {
  s.enabled = false;
  s.time = 0.0f;
  s.weight = 0.0f;
  s.fading_ = false;
  s.lastEnabled_ = false;
  s.lastTime_ = 0.0f;
  if (s.origin_ && !s.waiting_) s.removed_ = true;  // a played copy is done
}

void Animation::StopOthers(const AnimationState& keep, PlayMode mode) {
  for (auto& s : states_) {
    if (Affects(keep, *s, mode)) StopState(*s);
  }
}

// The rate is taken from the distance left, so the fade lasts fadeLength from any weight: 1 to 0
// in 0.5 s gives 2 per second, 0.4 to 0 gives 0.8. Without a fade, or already at the target, the
// result applies at once, and a target of 0 stops the state.
void Animation::FadeTo(AnimationState& s, float target, float fadeLength) {
  target = std::clamp(target, 0.0f, 1.0f);
  if (fadeLength <= 0.0f || s.weight == target) {
    s.weight = target;
    s.fading_ = false;
    if (target == 0.0f) StopState(s);
    return;
  }
  s.fading_ = true;
  s.fadeTarget_ = target;
  s.fadeRate_ = std::fabs(target - s.weight) / fadeLength;
}

void Animation::FadeOthers(const AnimationState& keep, float fadeLength, PlayMode mode) {
  for (auto& s : states_) {
    if (Affects(keep, *s, mode) && s->enabled) FadeTo(*s, 0.0f, fadeLength);
  }
}

bool Animation::Play(PlayMode mode) {
  if (!clip) {
    Debug::LogWarning("Animation.Play on '" + gameObject().name + "': there is no default clip");
    return false;
  }
  // GetState below must find the clip by name, so a default clip without a state gets one now.
  if (!GetState(clip->name)) AddClip(clip);
  return Play(clip->name, mode);
}

bool Animation::Play(std::string_view stateName, PlayMode mode) {
  AnimationState* s = GetState(stateName);
  if (!s) {
    Warn(stateName);
    return false;
  }
  StopOthers(*s, mode);
  s->enabled = true;
  s->weight = 1.0f;
  // Cancels a fade-out still under way; otherwise Advance would go on lowering the weight and stop
  // the state at 0.
  s->fading_ = false;
  return true;
}

bool Animation::Play(std::string_view stateName, float startTime, PlayMode mode) {
  if (!Play(stateName, mode)) return false;
  AnimationState& s = *GetState(stateName);
  s.time = startTime;
  // Events at the start time itself are due.
  s.lastEnabled_ = false;
  return true;
}

void Animation::CrossFade(std::string_view stateName, float fadeLength, PlayMode mode) {
  AnimationState* s = GetState(stateName);
  if (!s) {
    Warn(stateName);
    return;
  }
  if (fadeLength <= 0.0f) {
    Play(stateName, mode);
    return;
  }
  // The fade-in starts from the present weight: a stopped state rises from 0, one caught halfway
  // through a fade-out turns around from where it is.
  s->enabled = true;
  FadeTo(*s, 1.0f, fadeLength);
  FadeOthers(*s, fadeLength, mode);
}

// The copy takes speed, wrapMode and layer as they are now; later changes to the original do not
// reach it. It sits in states_ with waiting_ set until StartQueued clears it.
AnimationState* Animation::CrossFadeQueued(std::string_view stateName, float fadeLength, QueueMode queue,
                                           PlayMode mode) {
  AnimationState* s = GetState(stateName);
  if (!s) {
    Warn(stateName);
    return nullptr;
  }
  auto copy = std::make_unique<AnimationState>(s->name_ + " - Queued Clone", s->clip_);
  copy->speed = s->speed;
  copy->wrapMode = s->wrapMode;
  copy->layer = s->layer;
  copy->origin_ = s;
  copy->waiting_ = true;
  copy->waitForOthers_ = queue == QueueMode::CompleteOthers;
  copy->stopAllLayers_ = mode == PlayMode::StopAll;
  // A negative fade counts as 0, which makes StartQueued stop the others instead of fading them.
  copy->queueFade_ = std::max(0.0f, fadeLength);
  // The vector holds pointers, so this address stays good when states_ grows.
  AnimationState* raw = copy.get();
  states_.push_back(std::move(copy));
  if (queue == QueueMode::PlayNow) StartQueued(*raw);
  return raw;
}

AnimationState* Animation::PlayQueued(std::string_view stateName, QueueMode queue, PlayMode mode) {
  return CrossFadeQueued(stateName, 0.0f, queue, mode);
}

// Turns a waiting copy into a playing one from time 0, with the events at 0 due, then stops or
// fades the others by the mode stored when it was queued.
void Animation::StartQueued(AnimationState& s) {
  s.waiting_ = false;
  s.enabled = true;
  s.time = 0.0f;
  s.lastEnabled_ = false;
  const PlayMode mode = s.stopAllLayers_ ? PlayMode::StopAll : PlayMode::StopSameLayer;
  if (s.queueFade_ <= 0.0f) {
    StopOthers(s, mode);
    s.weight = 1.0f;
    s.fading_ = false;
  } else {
    FadeTo(s, 1.0f, s.queueFade_);
    FadeOthers(s, s.queueFade_, mode);
  }
}

void Animation::StartWaiting() {
  // First come, first served within a layer: a copy that cannot start yet
  // holds back the ones queued after it.
  std::vector<int> heldLayers;
  for (size_t i = 0; i < states_.size(); ++i) {
    AnimationState& q = *states_[i];
    if (!q.waiting_ || q.removed_) continue;
    if (std::find(heldLayers.begin(), heldLayers.end(), q.layer) != heldLayers.end()) continue;
    bool othersDone = true;
    if (q.waitForOthers_) {
      for (const auto& o : states_) {
        // Just the running states of the copy's own layer can hold it back, even when it will stop
        // all layers once it starts.
        if (o.get() == &q || o->removed_ || o->waiting_ || !o->enabled || o->layer != q.layer) continue;
        if (EffectiveWrap(*o) != WrapMode::Once || o->speed == 0.0f) {
          othersDone = false;  // it never ends by itself
          break;
        }
        // Seconds until the state reaches its end at its own speed. Forward with length 2, time
        // 1.5 and speed 2 that is 0.25; backward from time 1 at speed -0.5 it is 2.
        const float left = o->speed > 0.0f ? (o->length() - o->time) / o->speed : o->time / -o->speed;
        // Starting while the fade still fits lets the two clips overlap: with a fade of 0.3 the
        // copy starts once 0.3 s or less remain.
        if (left > q.queueFade_) {
          othersDone = false;
          break;
        }
      }
    }
    if (othersDone) {
      // The copy is now enabled and no longer waiting, so the next one in its layer is measured
      // against it within this same pass.
      StartQueued(q);
    } else {
      heldLayers.push_back(q.layer);
    }
  }
}

void Animation::Blend(std::string_view stateName, float targetWeight, float fadeLength) {
  AnimationState* s = GetState(stateName);
  if (!s) {
    Warn(stateName);
    return;
  }
  // A target of 0 does not start a stopped state; a running one is stopped by Advance when its
  // weight arrives there.
  if (targetWeight > 0.0f) s->enabled = true;
  FadeTo(*s, targetWeight, fadeLength);
}

void Animation::Stop() {
  for (auto& s : states_) {
    StopState(*s);
    // StopState leaves waiting copies in place, so they are marked here: stopping everything also
    // empties the queue.
    if (s->origin_) s->removed_ = true;
  }
  if (!advancing_) Cleanup();
}

// Also drops the copies queued from this state, whether playing or still waiting.
void Animation::Stop(std::string_view stateName) {
  AnimationState* s = GetState(stateName);
  if (!s) return;
  StopState(*s);
  for (auto& other : states_) {
    if (other->origin_ == s) {
      StopState(*other);
      other->removed_ = true;
    }
  }
  if (!advancing_) Cleanup();
}

// Playing states go on from 0. Clearing lastEnabled_ makes events at time 0 due even if the time
// was 0 already.
void Animation::Rewind() {
  for (auto& s : states_) {
    s->time = 0.0f;
    s->lastEnabled_ = false;
  }
}

void Animation::Rewind(std::string_view stateName) {
  if (AnimationState* s = GetState(stateName)) {
    s->time = 0.0f;
    s->lastEnabled_ = false;
  }
}

// A playing copy counts as its original, since copies cannot be looked up by name.
bool Animation::IsPlaying(std::string_view stateName) const {
  const AnimationState* s = GetState(stateName);
  if (!s) return false;
  if (s->enabled) return true;
  return std::any_of(states_.begin(), states_.end(),
                     [s](const auto& o) { return o->origin_ == s && !o->removed_ && o->enabled; });
}

bool Animation::isPlaying() const {
  return std::any_of(states_.begin(), states_.end(), [](const auto& s) { return !s->removed_ && s->enabled; });
}

// ---- advancing ----------------------------------------------------------------------

WrapMode Animation::EffectiveWrap(const AnimationState& s) const {
  // The state's own mode comes first, then the component's, then Once: a Default state on a
  // component set to Loop loops.
  if (s.wrapMode != WrapMode::Default) return s.wrapMode;
  if (wrapMode != WrapMode::Default) return wrapMode;
  return WrapMode::Once;
}

void Animation::Advance(float dt) {
  // While this is set, RemoveClip and Stop called from a handler do not erase, which would shift
  // the indexes and free the state being stepped.
  advancing_ = true;
  StartWaiting();
  // What event handlers start during this step begins moving next frame.
  for (auto& s : states_) s->advanceNow_ = s->enabled && !s->removed_;
  // By index: event handlers may queue more states.
  for (size_t i = 0; i < states_.size(); ++i) {
    AnimationState& s = *states_[i];
    if (s.removed_) continue;
    if (s.advanceNow_) {
      AdvanceState(s, dt);
    } else if (!s.enabled) {
      // A state switched off from outside counts as freshly started when it is enabled again.
      s.lastEnabled_ = false;
    }
  }
  for (size_t i = 0; i < states_.size(); ++i) {
    AnimationState& s = *states_[i];
    if (s.removed_ || !s.fading_ || !s.enabled) continue;
    // Fades run on frame time, not on the state's speed. This loop comes after all events, so a
    // fade begun by a handler already moves in this step, though the state's time waits for the
    // next.
    s.weight = math::MoveTowards(s.weight, s.fadeTarget_, s.fadeRate_ * std::fabs(dt));
    if (s.weight == s.fadeTarget_) {
      s.fading_ = false;
      // Stopping here, before the second StartWaiting, frees the layer for a queued copy in the
      // same frame.
      if (s.weight == 0.0f) StopState(s);
    }
  }
  // A queued clip takes over in the frame its predecessors ended in.
  StartWaiting();
  advancing_ = false;
  Cleanup();
  MoveTransform();
}

void Animation::MoveTransform() {
  // The heaviest playing clip that moves its object places it.
  const AnimationState* mover = nullptr;
  for (const auto& s : states_) {
    if (s->removed_ || !s->enabled || !s->clip().MovesTransform()) continue;
    // On equal weights the state added first keeps the object.
    if (!mover || s->weight > mover->weight) mover = s.get();
  }
  if (!mover) return;
  float t = mover->time;
  const float length = mover->length();
  const WrapMode wrap = EffectiveWrap(*mover);
  if (length > 0 && wrap == WrapMode::Loop) t = std::fmod(t, length);
  if (length > 0 && wrap == WrapMode::PingPong) {
    // The second half of the doubled period runs backward: with length 2, time 5 folds to 1, and
    // time 3 folds to 3 and then to 1.
    t = std::fmod(t, 2 * length);
    if (t > length) t = 2 * length - t;
  }
  const auto [position, rotation] = mover->clip().SampleTransform(t);
  transform().localPosition = position;
  transform().localRotation = rotation;
}

void Animation::AdvanceState(AnimationState& s, float dt) {
  // A handler of a state stepped earlier in this frame may have stopped this one after advanceNow_
  // was set.
  if (!s.enabled) {
    s.lastEnabled_ = false;
    return;
  }
  // A state just started, or whose time was set, owes the events at its start time.
  const bool fresh = !s.lastEnabled_ || s.time != s.lastTime_;
  const float from = s.time;
  float to = from + dt * s.speed;
  const WrapMode wrap = EffectiveWrap(s);
  const float length = s.length();
  bool ends = false;
  // Once is the one mode held to the clip's ends: 1.9 plus 0.2 in a clip of 2 s becomes 2 and
  // ends. In the other modes time runs on unfolded, and FireEvents and MoveTransform do the
  // folding.
  if (wrap == WrapMode::Once) {
    if (s.speed >= 0.0f && to >= length) {
      to = length;
      ends = true;
    } else if (s.speed < 0.0f && to <= 0.0f) {
      to = 0.0f;
      ends = true;
    }
  }
  // The new time is stored before the events go out, so handlers see it and a time they set is not
  // overwritten.
  s.time = to;
  s.lastTime_ = to;
  s.lastEnabled_ = true;
  FireEvents(s, from, to, fresh, wrap);
  // Stop at the end unless an event handler started it again.
  if (ends && s.enabled && s.time == to && !s.removed_) StopState(s);
}

void Animation::FireEvents(AnimationState& s, float from, float to, bool fresh, WrapMode wrap) {
  const AnimationClip& clip = *s.clip_;
  if (clip.events.empty()) return;
  const bool forward = to >= from;
  const float lo = std::min(from, to);
  const float hi = std::max(from, to);
  const float length = clip.length;
  struct Crossing {
    float at;
    size_t index;
  };
  std::vector<Crossing> crossings;
  auto consider = [&](float at, size_t index) {
    // The start is left out and the end included, so an event on the border of two frames fires
    // once: at 0.5, with steps 0 to 0.5 and 0.5 to 1, it belongs to the first. A fresh state adds
    // the start.
    const bool inside = forward ? (at > from && at <= to) : (at < from && at >= to);
    if (inside || (fresh && at == from)) crossings.push_back({at, index});
  };
  for (size_t i = 0; i < clip.events.size(); ++i) {
    // Clips built in code may hold events beyond their end; those count as being at the end, which
    // a Once clip does reach.
    const float t = std::clamp(clip.events[i].time, 0.0f, length);
    if (wrap == WrapMode::Loop && length > kShortestLoop) {
      // With length 2 and an event at 0.5, a step from 2.3 to 4.6 fires it at 2.5 and at 4.5.
      ForEachRepeat(t, length, lo, hi, [&](float at) { consider(at, i); });
    } else if (wrap == WrapMode::PingPong && length > kShortestLoop) {
      // Forward legs meet t at 2kL + t, backward legs at 2kL + 2L - t.
      ForEachRepeat(t, 2.0f * length, lo, hi, [&](float at) { consider(at, i); });
      // With length 2 and an event at 0.5 the backward hits are 3.5 and 7.5. An event at either
      // end sits on a turning point, where both series give the same times, so it is left out here
      // or it would fire twice.
      if (t > 0.0f && t < length) ForEachRepeat(2.0f * length - t, 2.0f * length, lo, hi, [&](float at) { consider(at, i); });
    } else {
      consider(t, i);
    }
  }
  if (crossings.empty()) return;
  // Messages go out in the order the time passes them, descending when playing backward; events at
  // the same time keep the clip's order.
  std::stable_sort(crossings.begin(), crossings.end(), [forward](const Crossing& a, const Crossing& b) {
    return forward ? a.at < b.at : a.at > b.at;
  });
  // Hold the clip: a handler may swap the state's clip.
  const std::shared_ptr<const AnimationClip> held = s.clip_;
  GameObject& target = gameObject();
  for (const Crossing& c : crossings) {
    const AnimationEvent& e = held->events[c.index];
    const float timeBefore = s.time;
    target.SendMessage(e.functionName, ArgumentOf(e), SendMessageOptions::DontRequireReceiver);
    // A handler that stopped, restarted or moved this state ends its events for this frame.
    if (!s.enabled || s.removed_ || s.time != timeBefore || s.clip_ != held) break;
  }
}

// Pointers to removed states, including the one CrossFadeQueued returned, dangle after this.
void Animation::Cleanup() {
  std::erase_if(states_, [](const auto& s) { return s->removed_; });
}

}  // namespace platform
