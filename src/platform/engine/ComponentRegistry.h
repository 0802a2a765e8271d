#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/ObjectTemplate.h"
#include "platform/json/Json.h"

namespace platform {

class Component;
class GameObject;

// Maps the type names used in scene files to component factories.
class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;

  template <class T>
  static bool Register(const char* typeName) {
    Add(typeName, [] { return std::unique_ptr<Component>(std::make_unique<T>()); });
    return true;
  }
  static void Add(std::string typeName, Factory factory);
  static std::unique_ptr<Component> Create(std::string_view typeName);
  static bool Has(std::string_view typeName);

 private:
  static std::map<std::string, Factory, std::less<>>& Table();
};

// The values a scene file sets on one component, with references to other
// objects resolved by path ("Canvas/Panel/Title") against the scene's root
// objects, or against the template's root when the component came from a
// template ("." is that root).
class SceneFields {
 public:
  using Resolver = std::function<GameObject*(std::string_view path)>;
  // The description a scene object was built from, while it is being built.
  using SpecResolver = std::function<const Json*(const GameObject& object)>;

  SceneFields(const Json& fields, Resolver resolver, SpecResolver specs = {})
      : fields_(fields), resolver_(std::move(resolver)), specs_(std::move(specs)) {}

  bool Has(std::string_view key) const;
  const Resolver& resolver() const { return resolver_; }
  const Json& raw() const { return fields_; }
  const Json* Find(std::string_view key) const;

  // Each Get leaves out untouched when the key is missing or of another kind.
  void Get(std::string_view key, bool& out) const;
  void Get(std::string_view key, int& out) const;
  void Get(std::string_view key, float& out) const;
  void Get(std::string_view key, std::string& out) const;
  void Get(std::string_view key, Vector2& out) const;
  void Get(std::string_view key, Vector3& out) const;
  void Get(std::string_view key, Color& out) const;
  void Get(std::string_view key, Rect& out) const;
  template <class E>
    requires std::is_enum_v<E>
  void GetEnum(std::string_view key, E& out) const {
    int v = static_cast<int>(out);
    Get(key, v);
    out = static_cast<E>(v);
  }

  GameObject* ObjectRef(std::string_view key) const;
  // A template to copy (see ObjectTemplate); false and out untouched when the
  // value names neither a scene object nor a resource.
  bool GetTemplate(std::string_view key, ObjectTemplate& out) const;
  // A list of scene paths; entries that name no object are null.
  std::vector<GameObject*> ObjectRefs(std::string_view key) const;
  template <class T>
  T* ComponentRef(std::string_view key) const;
  // Lists of texts and numbers; entries of another kind are left out.
  std::vector<std::string> StringList(std::string_view key) const;
  std::vector<float> FloatList(std::string_view key) const;

 private:
  const Json& fields_;
  Resolver resolver_;
  SpecResolver specs_;
};

}  // namespace platform

#include "platform/engine/GameObject.h"

namespace platform {
template <class T>
T* SceneFields::ComponentRef(std::string_view key) const {
  GameObject* object = ObjectRef(key);
  return object ? object->GetComponent<T>() : nullptr;
}
}  // namespace platform

#define KELVARD_COMPONENT_CONCAT_(a, b) a##b
#define KELVARD_COMPONENT_CONCAT(a, b) KELVARD_COMPONENT_CONCAT_(a, b)
// Registers a component type under its class name for scene files.
#define KELVARD_COMPONENT(Type)                                                    \
  [[maybe_unused]] static const bool KELVARD_COMPONENT_CONCAT(kRegistered_, Type) = \
      ::platform::ComponentRegistry::Register<Type>(#Type)
