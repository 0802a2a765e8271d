#pragma once

// The per-engine side of the animation timeline: the Animation components to
// advance each frame and the clips loaded so far. Internal to the platform
// layer.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Animation;
class AnimationClip;

class AnimationSystem {
 public:
  // The current engine's system, or null when none was made.
  static AnimationSystem* Find();
  // The current engine's system, made on first use (advanced in the
  // engine's animation phase). Needs a running engine.
  static AnimationSystem& Get();

  void Register(Animation& animation);
  void Unregister(Animation& animation);
  // Advances every active, enabled Animation in the order they were registered.
  void Advance(float dt);

  // Clips by resolved file, shared by everyone who loads them.
  const std::vector<std::shared_ptr<const AnimationClip>>* Cached(const std::string& file) const;
  void Store(const std::string& file, std::vector<std::shared_ptr<const AnimationClip>> clips);

 private:
  std::vector<Animation*> animations_;  // null once unregistered during an advance
  std::map<std::string, std::vector<std::shared_ptr<const AnimationClip>>> clips_;
  bool advancing_ = false;
};

}  // namespace platform
