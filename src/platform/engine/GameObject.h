#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"

namespace platform {

namespace detail {

// The component searches ask "is this component a T?" thousands of times a
// frame, and a failed dynamic_cast walks the class tree comparing type names.
// The answer is the same for every component of one class, so it is kept per
// class (as the distance from the component to its T part), per thread.
template <class T>
T* ComponentAs(Component* component) {
  if constexpr (std::is_same_v<T, Component>) {
    return component;
  } else {
    struct Answer {
      const std::type_info* type = nullptr;
      std::ptrdiff_t offset = 0;
      bool is = false;
    };
    constexpr std::size_t kAnswers = 64;
    thread_local Answer answers[kAnswers];
    const std::type_info* type = &typeid(*component);
    Answer& answer = answers[(reinterpret_cast<std::uintptr_t>(type) >> 4) % kAnswers];
    if (answer.type != type) {
      T* cast = dynamic_cast<T*>(component);
      answer.type = type;
      answer.is = cast != nullptr;
      answer.offset = cast ? reinterpret_cast<const char*>(cast) - reinterpret_cast<const char*>(component) : 0;
      return cast;
    }
    return answer.is ? reinterpret_cast<T*>(reinterpret_cast<char*>(component) + answer.offset) : nullptr;
  }
}

}  // namespace detail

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
      if (c->destroyRequested()) continue;
      if (auto* t = detail::ComponentAs<T>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    AppendComponents<T>(out);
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

  // The searches read the engine's object list in place (in its order) and
  // never change it, so they copy nothing.
  // A search's answer is also kept until the objects change (searchVersion_):
  // the screens and the driver ask the same questions every frame.
  template <class T>
  static T* FindObjectOfType(bool includeInactive = false) {
    struct Answer {
      std::uint64_t version = 0;
      T* found = nullptr;
    };
    thread_local Answer answers[2];
    Answer& answer = answers[includeInactive ? 1 : 0];
    if (answer.version == searchVersion_) return answer.found;
    T* found = nullptr;
    for (const auto& o : ObjectList()) {
      if (!o->Searchable(includeInactive)) continue;
      if ((found = o->GetComponent<T>())) break;
    }
    answer = {searchVersion_, found};
    return found;
  }
  template <class T>
  static std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    struct Answer {
      std::uint64_t version = 0;
      std::vector<T*> found;
    };
    thread_local Answer answers[2];
    Answer& answer = answers[includeInactive ? 1 : 0];
    if (answer.version != searchVersion_) {
      answer.found.clear();
      for (const auto& o : ObjectList()) {
        if (o->Searchable(includeInactive)) o->AppendComponents<T>(answer.found);
      }
      answer.version = searchVersion_;
    }
    return answer.found;
  }

 private:
  friend class Engine;
  friend class Transform;
  friend class SceneBuilder;
  explicit GameObject(std::string objectName);

  // Every object of the loaded scenes, destroyed ones included (empty without an engine).
  static std::span<const std::unique_ptr<GameObject>> ObjectList();
  // Moves on with every change that can change what a search finds: a
  // component added, an object or a component asked to go or gone, an object
  // becoming active or inactive, an engine made or ended. Never 0, which a
  // search that has not run yet holds.
  inline static std::uint64_t searchVersion_ = 1;
  static void ObjectsChanged() { ++searchVersion_; }
  bool Searchable(bool includeInactive) const {
    return !destroyRequested() && (includeInactive || activeInHierarchy_);
  }
  template <class T>
  void AppendComponents(std::vector<T*>& out) const {
    for (const auto& c : components_) {
      if (c->destroyRequested()) continue;
      if (auto* t = detail::ComponentAs<T>(c.get())) out.push_back(t);
    }
  }
  template <class T>
  void CollectInChildren(bool includeInactive, std::vector<T*>& out) const {
    if (!includeInactive && !activeInHierarchy_) return;
    AppendComponents<T>(out);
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
// Asked of every component in every pass of a frame: kept inline.
inline bool Component::isActiveAndEnabled() const {
  return owner_ && enabled_ && owner_->activeInHierarchy() && !destroyRequested();
}
}  // namespace platform
