/*
 * Advances the running engine's animations once per animation phase and keeps the clips loaded so
 * far. Get makes the system on first use and gives it to an engine hook, while a weak slot lets
 * later calls find it without extending its life. Animations are held as raw pointers, so each
 * must be unregistered before it is destroyed.
 */
#include "platform/anim/AnimationSystem.h"

#include <algorithm>

#include "platform/anim/Animation.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"

namespace platform {
namespace {

std::weak_ptr<AnimationSystem>& Slot() {
  static std::weak_ptr<AnimationSystem> slot;
  return slot;
}

}  // namespace

AnimationSystem* AnimationSystem::Find() { return Slot().lock().get(); }

AnimationSystem& AnimationSystem::Get() {
  if (auto existing = Slot().lock()) return *existing;
  auto system = std::make_shared<AnimationSystem>();
  Slot() = system;
  // The hook owns the system, so it lives exactly as long as the engine.
  Engine::Current().AddPhaseHook(Engine::Phase::Animation, [system] { system->Advance(Time::deltaTime); });
  return *system;
}

void AnimationSystem::Register(Animation& animation) {
  if (std::find(animations_.begin(), animations_.end(), &animation) == animations_.end()) {
    animations_.push_back(&animation);
  }
}

void AnimationSystem::Unregister(Animation& animation) {
  auto it = std::find(animations_.begin(), animations_.end(), &animation);
  if (it == animations_.end()) return;
  // Erasing during an advance could skip an entry or leave count past the end, so the entry is
  // only nulled and Advance drops it after the loop.
  if (advancing_) {
    *it = nullptr;
  } else {
    animations_.erase(it);
  }
}

void AnimationSystem::Advance(float dt) {
  advancing_ = true;
  // Animations added by event handlers start next frame.
  const size_t count = animations_.size();
  // Indexing stays valid when a handler's Register makes the vector reallocate.
  for (size_t i = 0; i < count; ++i) {
    Animation* a = animations_[i];
    if (a && a->isActiveAndEnabled()) a->Advance(dt);
  }
  advancing_ = false;
  std::erase(animations_, nullptr);
}

const std::vector<std::shared_ptr<const AnimationClip>>* AnimationSystem::Cached(const std::string& file) const {
  auto it = clips_.find(file);
  return it == clips_.end() ? nullptr : &it->second;
}

void AnimationSystem::Store(const std::string& file, std::vector<std::shared_ptr<const AnimationClip>> clips) {
  clips_[file] = std::move(clips);
}

}  // namespace platform
