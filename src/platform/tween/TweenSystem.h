#pragma once

// The per-engine list of running tweens behind platform::Tween. Internal to
// the platform layer.

#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Time.h"
#include "platform/tween/Tween.h"

namespace platform {

class GameObject;

class TweenSystem {
 public:
  enum class Kind { Position, LocalPosition, Rotation, LocalRotation, Scale, Number, Vector };

  struct Entry {
    int id = 0;
    Kind kind = Kind::Number;
    bool hasTarget = false;
    Ref<GameObject> target;
    Vector3 fromVector, toVector;
    Quaternion fromRotation, toRotation;
    float fromNumber = 0.0f, toNumber = 0.0f;
    std::function<void(float)> onNumber;
    std::function<void(Vector3)> onVector;
    std::function<void()> onComplete;
    float duration = 0.0f;
    float delay = 0.0f;
    Ease ease = Ease::Linear;
    TimeKind clock = TimeKind::Game;
    double elapsed = 0.0;
    int createdFrame = 0;
    bool started = false;
    bool finished = false;
    // Back and forth for ever (never completes; cancel stops it).
    bool pingPong = false;
    // A move by toVector from wherever the target stands when it starts.
    bool relative = false;
  };

  static TweenSystem* Find();
  // Made on first use and advanced in the engine's after-update phase.
  static TweenSystem& Get();

  Entry& Add(Kind kind, GameObject* target, float duration);
  Entry* Lookup(int id);
  void Cancel(int id);
  void Cancel(const GameObject& target, bool complete);
  void CancelAll();
  bool IsTweening(const GameObject& target) const;
  int ActiveCount() const;
  void Advance();

 private:
  void Begin(Entry& e);
  void Apply(Entry& e, float eased, bool atEnd);
  void Complete(Entry& e);
  void TurnBack(Entry& e);
  bool TargetGone(const Entry& e) const;

  std::vector<std::unique_ptr<Entry>> entries_;
  int nextId_ = 1;
  int depth_ = 0;  // > 0 while tweens run, so callbacks do not reshape the list
};

}  // namespace platform
