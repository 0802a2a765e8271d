#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/json/Json.h"

namespace platform {

class Component;
class GameObject;
class Engine;

// Builds objects from the scene and template files: every object and
// component first, then the fields (so references between objects resolve),
// then Awake and OnEnable in creation order.
class SceneBuilder {
 public:
  explicit SceneBuilder(Engine& engine);
  ~SceneBuilder();

  // Builds one OBJECT description; templateRoot is the root that paths in
  // its components' fields resolve against (nullptr: the scene's roots).
  GameObject* BuildObject(const Json& spec, GameObject* parent, GameObject* templateRoot, const std::string& where,
                          bool isTemplateRoot = false);
  // Applies the fields and wakes everything that was built.
  void Finish();

 private:
  struct PendingFields {
    Component* component;
    Json fields;
    GameObject* templateRoot;
  };
  GameObject* ResolvePath(std::string_view path, GameObject* templateRoot) const;

  Engine& engine_;
  std::vector<GameObject*> roots_;
  std::vector<PendingFields> pending_;
  std::vector<Component*> created_;
  // What each object was built from, while the description lives (until Finish).
  std::unordered_map<const GameObject*, const Json*> specs_;
  std::vector<std::shared_ptr<const Json>> keptTemplates_;
  int depth_ = 0;
  bool finished_ = false;
};

}  // namespace platform
