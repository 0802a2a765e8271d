#pragma once

#include <functional>

#include "platform/engine/Math.h"
#include "platform/engine/Time.h"

namespace platform {

class GameObject;

// The easing curves (from tweeny).
enum class Ease {
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InSine, OutSine, InOutSine,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

// A running tween, to set it up after creation or to stop it. A handle whose
// tween has finished or was cancelled does nothing.
class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(int id) : id_(id) {}

  TweenHandle& SetEase(Ease ease);
  // Seconds before it starts, on its own clock.
  TweenHandle& SetDelay(float seconds);
  // Real time keeps running while the game's time scale is 0 (pause screens).
  TweenHandle& SetClock(TimeKind clock);
  TweenHandle& SetRealTime(bool real = true) { return SetClock(real ? TimeKind::Real : TimeKind::Game); }
  TweenHandle& OnComplete(std::function<void()> onComplete);
  // Runs to its target and back again for ever, each way taking the duration;
  // it never completes (Cancel stops it).
  TweenHandle& SetLoopPingPong();

  void Cancel();
  bool IsActive() const;
  int id() const { return id_; }

 private:
  int id_ = 0;
};

// Tweens: a value moved from where it is to a target over a duration along
// an easing curve, advanced once per frame after the Update calls. A tween
// starts in the frame after the one it was made in; its start value is
// taken when its delay is over, and it reaches its target exactly at its
// duration, then calls its on-complete. A tween whose object is destroyed
// stops without a word. Game time by default (stands still while paused).
class Tween {
 public:
  static TweenHandle MoveTo(GameObject& target, Vector3 position, float duration);
  static TweenHandle MoveLocal(GameObject& target, Vector3 localPosition, float duration);
  // Moves by an offset from where the object stands when the tween starts.
  static TweenHandle MoveBy(GameObject& target, Vector3 offset, float duration);
  static TweenHandle MoveLocalBy(GameObject& target, Vector3 localOffset, float duration);
  static TweenHandle RotateTo(GameObject& target, Quaternion rotation, float duration);
  static TweenHandle RotateTo(GameObject& target, Vector3 eulerAngles, float duration);
  static TweenHandle RotateLocal(GameObject& target, Quaternion localRotation, float duration);
  static TweenHandle ScaleTo(GameObject& target, Vector3 localScale, float duration);
  // A number handed to onUpdate each frame; with an owner it stops with the
  // owner and Cancel(owner) stops it.
  static TweenHandle Value(float from, float to, float duration, std::function<void(float)> onUpdate);
  static TweenHandle Value(GameObject& owner, float from, float to, float duration, std::function<void(float)> onUpdate);
  static TweenHandle Value(GameObject& owner, Vector3 from, Vector3 to, float duration,
                           std::function<void(Vector3)> onUpdate);
  // A fade: setAlpha gets the alpha each frame.
  static TweenHandle Alpha(GameObject& target, float from, float to, float duration,
                           std::function<void(float)> setAlpha);

  // Stops every tween of the object; with complete, each first jumps to its
  // end and calls its on-complete.
  static void Cancel(GameObject& target, bool complete = false);
  static void Cancel(TweenHandle handle);
  static void CancelAll();
  static bool IsTweening(const GameObject& target);
  static int ActiveCount();

  // The curve's value at t in [0, 1].
  static float Evaluate(Ease ease, float t);
};

}  // namespace platform
