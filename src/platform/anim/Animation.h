#pragma once

#include <memory>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationState.h"
#include "platform/engine/Component.h"

namespace platform {

// Which states a Play or CrossFade stops (or fades out).
enum class PlayMode { StopSameLayer = 0, StopAll = 4 };
// When a queued clip starts: once every other clip of its layer is about to
// end (within the fade), or at once.
enum class QueueMode { CompleteOthers = 0, PlayNow = 2 };

// The animation timeline of an object: named states over clips, advanced
// once per frame in the engine's animation phase by the game's frame time x
// each state's speed. When a state's time crosses one of its clip's events,
// the event's message goes to this object (no receiver required).
//
// Play and CrossFade leave a state that is already playing at its time; a
// stopped state starts from 0 (Play(name, time) starts from the given time).
// A Once clip stops and rewinds at its end; Loop, PingPong and ClampForever
// clips play until stopped, so a clip queued behind one of them with
// CompleteOthers waits until it is stopped.
class Animation final : public Component {
 public:
  ~Animation() override;

  std::shared_ptr<const AnimationClip> clip;  // the default clip
  bool playAutomatically = true;
  WrapMode wrapMode = WrapMode::Default;

  // Adds a state for the clip under newName (the clip's own name when
  // empty); a state of that name takes the new clip.
  void AddClip(std::shared_ptr<const AnimationClip> newClip, std::string_view newName = {});
  void AddClip(const AnimationClip& newClip, std::string_view newName = {});
  void RemoveClip(std::string_view stateName);
  int GetClipCount() const;

  bool Play(PlayMode mode = PlayMode::StopSameLayer);
  bool Play(std::string_view stateName, PlayMode mode = PlayMode::StopSameLayer);
  bool Play(std::string_view stateName, float startTime, PlayMode mode = PlayMode::StopSameLayer);
  void CrossFade(std::string_view stateName, float fadeLength = 0.3f, PlayMode mode = PlayMode::StopSameLayer);
  // Queues a copy of the state; returns it (valid until it has played) or null.
  AnimationState* CrossFadeQueued(std::string_view stateName, float fadeLength = 0.3f,
                                  QueueMode queue = QueueMode::CompleteOthers,
                                  PlayMode mode = PlayMode::StopSameLayer);
  AnimationState* PlayQueued(std::string_view stateName, QueueMode queue = QueueMode::CompleteOthers,
                             PlayMode mode = PlayMode::StopSameLayer);
  // Fades one state towards targetWeight without touching the others.
  void Blend(std::string_view stateName, float targetWeight = 1.0f, float fadeLength = 0.3f);
  void Stop();
  void Stop(std::string_view stateName);
  void Rewind();
  void Rewind(std::string_view stateName);

  bool IsPlaying(std::string_view stateName) const;
  bool isPlaying() const;

  // The state of that name (never a queued copy), or null.
  AnimationState* operator[](std::string_view stateName) { return GetState(stateName); }
  const AnimationState* operator[](std::string_view stateName) const { return GetState(stateName); }
  AnimationState* GetState(std::string_view stateName);
  const AnimationState* GetState(std::string_view stateName) const;

  // Every state, queued copies included, in the order they were added.
  class StateRange;
  StateRange states();

  // One step of the timeline (the engine calls it every frame).
  void Advance(float dt);

  void Awake() override;
  void Start() override;
  void ApplyFields(const SceneFields& fields) override;

 private:
  WrapMode EffectiveWrap(const AnimationState& s) const;
  void AdvanceState(AnimationState& s, float dt);
  void FireEvents(AnimationState& s, float from, float to, bool fresh, WrapMode wrap);
  void StopState(AnimationState& s);
  void FadeTo(AnimationState& s, float target, float fadeLength);
  void FadeOthers(const AnimationState& keep, float fadeLength, PlayMode mode);
  void StopOthers(const AnimationState& keep, PlayMode mode);
  void StartWaiting();
  void StartQueued(AnimationState& s);
  void Cleanup();
  void MoveTransform();
  bool Affects(const AnimationState& keep, const AnimationState& other, PlayMode mode) const;
  static void Warn(std::string_view stateName);

  static bool IsLive(const AnimationState& s) { return !s.removed_; }

  std::vector<std::unique_ptr<AnimationState>> states_;
  bool advancing_ = false;
  bool registered_ = false;
};

// The live states in order, skipping the ones marked removed.
class Animation::StateRange {
 public:
  using Base = std::vector<std::unique_ptr<AnimationState>>::iterator;
  class iterator {
   public:
    using value_type = AnimationState;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(Base at, Base end) : at_(at), end_(end) { SkipRemoved(); }
    AnimationState& operator*() const { return **at_; }
    AnimationState* operator->() const { return at_->get(); }
    iterator& operator++() {
      ++at_;
      SkipRemoved();
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const iterator& other) const { return at_ == other.at_; }

   private:
    void SkipRemoved() {
      while (at_ != end_ && !Animation::IsLive(**at_)) ++at_;
    }
    Base at_{};
    Base end_{};
  };

  StateRange(Base begin, Base end) : begin_(begin), end_(end) {}
  iterator begin() const { return {begin_, end_}; }
  iterator end() const { return {end_, end_}; }

 private:
  Base begin_;
  Base end_;
};

inline Animation::StateRange Animation::states() { return {states_.begin(), states_.end()}; }

}  // namespace platform
