/*
 * Hands scene loading to the current Engine and looks up scene files through Resources.
 */
#include "platform/engine/SceneManager.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"

namespace platform {

Event<const Scene&> SceneManager::sceneLoaded;

void SceneManager::LoadScene(const std::string& name) { Engine::Current().LoadScene(name); }

const Scene& SceneManager::GetActiveScene() {
  // Static, so the returned reference stays valid without an engine; its id 0 reads as not loaded.
  static const Scene kNone;
  return Engine::HasCurrent() ? Engine::Current().activeScene() : kNone;
}

bool SceneManager::SceneExists(const std::string& name) {
  // The bare name is checked because, behind the prefix, an absolute path would no longer look
  // absolute.
  return Resources::IsSafePath(name) && Resources::Exists("Scenes/" + name);
}

}  // namespace platform
