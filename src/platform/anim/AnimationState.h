#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/anim/AnimationClip.h"

namespace platform {

class Animation;

// One clip on an Animation's timeline. The fields are the live state: set
// them and the next advance uses them.
class AnimationState {
 public:
  AnimationState(std::string stateName, std::shared_ptr<const AnimationClip> stateClip);

  float time = 0.0f;     // seconds; looping clips keep counting past their length
  float speed = 1.0f;    // scales the frame time
  float weight = 0.0f;   // blend weight, 0..1
  bool enabled = false;  // playing
  WrapMode wrapMode = WrapMode::Default;
  int layer = 0;

  const std::string& name() const { return name_; }
  const AnimationClip& clip() const { return *clip_; }
  float length() const { return clip_->length; }
  float normalizedTime() const { return clip_->length > 0.0f ? time / clip_->length : 0.0f; }
  void SetNormalizedTime(float t) { time = t * clip_->length; }
  // A copy made by CrossFadeQueued; it goes once it has played.
  bool isQueuedClone() const { return origin_ != nullptr; }
  // A queued copy still waiting for its turn.
  bool isWaiting() const { return waiting_; }

 private:
  friend class Animation;
  std::string name_;
  std::shared_ptr<const AnimationClip> clip_;
  // Weight fading.
  bool fading_ = false;
  float fadeTarget_ = 0.0f;
  float fadeRate_ = 0.0f;
  // What the last advance left, to tell a restart or a set time apart.
  float lastTime_ = 0.0f;
  bool lastEnabled_ = false;
  // Queueing.
  AnimationState* origin_ = nullptr;
  bool waiting_ = false;
  bool waitForOthers_ = true;
  bool stopAllLayers_ = false;
  float queueFade_ = 0.0f;
  bool removed_ = false;
  bool advanceNow_ = false;
};

}  // namespace platform
