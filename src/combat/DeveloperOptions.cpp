#include "combat/DeveloperOptions.h"

#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"

namespace kelvard {

bool DeveloperOptions::Enabled() { return platform::Debug::isDebugBuild(); }

bool DeveloperOptions::StartInScene() {
  if (!startScene || startScene->empty() || !Enabled()) return false;
  if (!platform::SceneManager::SceneExists(*startScene)) {
    platform::Debug::LogError("No scene " + *startScene + " to start in");
    return false;
  }
  platform::Debug::Log("Starting in scene " + *startScene);
  startedInScene_ = true;
  platform::SceneManager::LoadScene(*startScene);
  return true;
}

}  // namespace kelvard
