/*
 * Finds or creates the one component that runs the jobs' routines and remembers it in a weak
 * static reference.
 */
#include "presentation/JobManager.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace kelvard {

KELVARD_COMPONENT(JobManager);

JobManager* JobManager::Instance() {
  if (instance_ && !instance_->destroyRequested()) return instance_.get();
  if (!platform::Engine::HasCurrent() || platform::Engine::Current().quitNotified()) return nullptr;
  for (JobManager* found : platform::GameObject::FindObjectsOfType<JobManager>()) {
    // A host about to be destroyed is passed over, or a new job would end with it.
    if (!found->destroyRequested()) {
      instance_ = found;
      return found;
    }
  }
  instance_ = &platform::GameObject::Create(kObjectName).AddComponent<JobManager>();
  return instance_.get();
}

void JobManager::Awake() {
  if (!instance_) instance_ = this;
}

void JobManager::OnApplicationQuit() { instance_ = nullptr; }

void JobManager::OnDestroy() {
  // Another host may have taken over already; the old one must not clear it.
  if (instance_.get() == this) instance_ = nullptr;
}

}  // namespace kelvard
