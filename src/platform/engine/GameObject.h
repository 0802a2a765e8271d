#pragma once

#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"

namespace platform {

enum class SendMessageOptions { RequireReceiver, DontRequireReceiver };

// Named physics and drawing layers ("Default", "GUI", "CombatCollision", ...).
class LayerMask {
 public:
  static int NameToLayer(std::string_view name);  // -1 for an unknown name
  static std::string LayerToName(int layer);
  static int GetMask(std::initializer_list<std::string_view> names);
};

// A scene object: a name, tag, layer, active flag, transform and components.
// Scenes own their objects; everyone else holds Ref<GameObject>.
class GameObject final : public Object {
 public:
  ~GameObject() override;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool CompareTag(std::string_view t) const { return tag == t; }
  bool persistent() const { return persistent_; }
  const std::string& sceneName() const;

  template <class T>
  T& AddComponent() {
    auto component = std::make_unique<T>();
    T& ref = *component;
    AttachComponent(std::move(component));
    return ref;
  }
  // Adds a component by its registered type name; nullptr when unknown.
  Component* AddComponent(std::string_view typeName);

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyRequested()) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyRequested()) out.push_back(t);
    }
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (const Transform* child : transform_.children()) {
      if (auto* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(includeInactive, out);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent()) {
      if (auto* c = t->gameObject().GetComponent<T>()) return c;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Calls the handlers registered under the name on this object's components.
  bool SendMessage(const std::string& message, const std::any& arg = {},
                   SendMessageOptions options = SendMessageOptions::DontRequireReceiver);
  // The same on this object and every descendant.
  void BroadcastMessage(const std::string& message, const std::any& arg = {},
                        SendMessageOptions options = SendMessageOptions::DontRequireReceiver);

  // --- the engine's object operations ---
  static GameObject& Create(std::string name);
  static GameObject* Find(std::string_view name);
  static GameObject* FindWithTag(std::string_view tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
  static GameObject* Instantiate(const std::string& templatePath);
  static void Destroy(GameObject& object, float delaySeconds = 0.0f);
  static void Destroy(Component& component);
  static void DontDestroyOnLoad(GameObject& object);
  static std::vector<GameObject*> AllObjects(bool includeInactive);

  template <class T>
  static T* FindObjectOfType(bool includeInactive = false) {
    for (GameObject* o : AllObjects(includeInactive)) {
      if (auto* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  template <class T>
  static std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    for (GameObject* o : AllObjects(includeInactive)) {
      for (T* t : o->GetComponents<T>()) out.push_back(t);
    }
    return out;
  }

 private:
  friend class Engine;
  friend class Transform;
  friend class SceneBuilder;
  explicit GameObject(std::string objectName);

  template <class T>
  void CollectInChildren(bool includeInactive, std::vector<T*>& out) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (const Transform* child : transform_.children()) child->gameObject().CollectInChildren<T>(includeInactive, out);
  }

  void AttachComponent(std::unique_ptr<Component> component);
  void OnParentChanged();
  void RefreshActiveInHierarchy();

  Transform transform_{*this};
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool persistent_ = false;
  int sceneId_ = 0;
};

}  // namespace platform

namespace platform {
template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}
}  // namespace platform
