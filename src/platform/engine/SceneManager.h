#pragma once

#include <string>

#include "platform/engine/Event.h"

namespace platform {

struct Scene {
  std::string name;
  int buildIndex = -1;
  int id = 0;
  bool isLoaded() const { return id != 0; }
};

class SceneManager {
 public:
  // The scene is loaded at the start of the next frame; every object of the
  // active scene that is not kept across loads is destroyed then.
  static void LoadScene(const std::string& name);
  static const Scene& GetActiveScene();
  static bool SceneExists(const std::string& name);
  // Raised after a scene has been built and its objects woken.
  static Event<const Scene&> sceneLoaded;
};

}  // namespace platform
