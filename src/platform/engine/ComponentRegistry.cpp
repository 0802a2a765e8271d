/*
 * Turns the text of scene files into live values: a table of factories creates components by type
 * name, and SceneFields reads the values set on one of them. The typed readers go through Find,
 * which treats a missing key, a null and a non-object description alike, so a field keeps its
 * default unless the file holds a usable value. References to objects go through the resolver
 * given at construction and come back null without one.
 */
#include "platform/engine/ComponentRegistry.h"

#include "platform/engine/Resources.h"

#include "platform/engine/Component.h"

namespace platform {

std::map<std::string, ComponentRegistry::Factory, std::less<>>& ComponentRegistry::Table() {
  // Built on first use, so registrations made by static initialisers in other source files find it
  // ready whatever order they run in.
  static std::map<std::string, Factory, std::less<>> table;
  return table;
}

// A second registration under the same name replaces the first.
void ComponentRegistry::Add(std::string typeName, Factory factory) { Table()[std::move(typeName)] = std::move(factory); }

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view typeName) {
  auto& table = Table();
  auto it = table.find(typeName);
  if (it == table.end()) return nullptr;
  return it->second();
}

bool ComponentRegistry::Has(std::string_view typeName) { return Table().contains(typeName); }

bool SceneFields::Has(std::string_view key) const { return Find(key) != nullptr; }

const Json* SceneFields::Find(std::string_view key) const {
  if (!fields_.is_object()) return nullptr;
  auto it = fields_.find(std::string(key));
  if (it == fields_.end() || it->is_null()) return nullptr;
  return &*it;
}

void SceneFields::Get(std::string_view key, bool& out) const {
  if (const Json* v = Find(key)) {
    // Numbers count as flags too: 0 gives false, while 1 or 0.5 gives true.
    if (v->is_boolean()) out = v->get<bool>();
    else if (v->is_number()) out = v->get<double>() != 0.0;
  }
}

namespace {
// A number that does not fit the field leaves it as it was, as a value of
// the wrong kind does.
template <class T>
void GetNumber(const Json* v, T& out) {
  if (!v || !v->is_number()) return;
  // Read into a local first, so a conversion that throws cannot leave the field half changed.
  T value{};
  try {
    json::ReadValue(*v, value);
  } catch (const JsonError&) {
    return;
  }
  out = value;
}
}  // namespace

void SceneFields::Get(std::string_view key, int& out) const { GetNumber(Find(key), out); }

void SceneFields::Get(std::string_view key, float& out) const { GetNumber(Find(key), out); }

void SceneFields::Get(std::string_view key, std::string& out) const {
  if (const Json* v = Find(key); v && v->is_string()) out = v->get<std::string>();
}

namespace {
bool NumberArray(const Json* v, size_t n) {
  // Longer arrays pass and their extra entries are ignored: [1, 2, 3] read as a Vector2 gives 1
  // and 2.
  if (!v || !v->is_array() || v->size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!(*v)[i].is_number()) return false;
  }
  return true;
}
}  // namespace

void SceneFields::Get(std::string_view key, Vector2& out) const {
  if (const Json* v = Find(key); NumberArray(v, 2)) out = {(*v)[0].get<float>(), (*v)[1].get<float>()};
}

void SceneFields::Get(std::string_view key, Vector3& out) const {
  if (const Json* v = Find(key); NumberArray(v, 3)) out = {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>()};
}

void SceneFields::Get(std::string_view key, Color& out) const {
  const Json* v = Find(key);
  // Four numbers are tried first, since such an array would also pass the test for three and lose
  // its alpha. [1, 0.5, 0] becomes opaque, with alpha 1.
  if (NumberArray(v, 4)) {
    out = {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>(), (*v)[3].get<float>()};
  } else if (NumberArray(v, 3)) {
    out = {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>(), 1.0f};
  }
}

void SceneFields::Get(std::string_view key, Rect& out) const {
  if (const Json* v = Find(key); NumberArray(v, 4)) {
    out = {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>(), (*v)[3].get<float>()};
  }
}

std::vector<std::string> SceneFields::StringList(std::string_view key) const {
  std::vector<std::string> out;
  const Json* v = Find(key);
  if (!v || !v->is_array()) return out;
  for (const auto& item : *v) {
    // Skipped entries close the gap: ["a", 5, "b"] gives two texts, with "b" at index 1.
    if (item.is_string()) out.push_back(item.get<std::string>());
  }
  return out;
}

std::vector<float> SceneFields::FloatList(std::string_view key) const {
  std::vector<float> out;
  const Json* v = Find(key);
  if (!v || !v->is_array()) return out;
  for (const auto& item : *v) {
    if (item.is_number()) out.push_back(item.get<float>());
  }
  return out;
}

GameObject* SceneFields::ObjectRef(std::string_view key) const {
  const Json* v = Find(key);
  if (!v || !v->is_string() || !resolver_) return nullptr;
  return resolver_(v->get_ref<const std::string&>());
}

bool SceneFields::GetTemplate(std::string_view key, ObjectTemplate& out) const {
  const Json* v = Find(key);
  if (!v) return false;
  std::string objectPath;
  std::string resourcePath;
  if (v->is_string()) {
    // A plain string may mean either kind, so it is tried as a scene object first and as a
    // resource after that.
    objectPath = resourcePath = v->get<std::string>();
  } else if (v->is_object()) {
    objectPath = v->value("object", std::string());
    resourcePath = v->value("resource", std::string());
  } else {
    return false;
  }
  if (!objectPath.empty() && resolver_ && specs_) {
    if (GameObject* object = resolver_(objectPath)) {
      // An object without a description does not end the search; the resource path still gets its
      // turn.
      if (const Json* spec = specs_(*object)) {
        out = ObjectTemplate::FromSpec(*spec, object->name);
        return true;
      }
    }
  }
  if (!resourcePath.empty() && Resources::Exists(resourcePath)) {
    out = ObjectTemplate::FromResource(resourcePath);
    return true;
  }
  return false;
}

std::vector<GameObject*> SceneFields::ObjectRefs(std::string_view key) const {
  std::vector<GameObject*> out;
  const Json* v = Find(key);
  if (!v || !v->is_array()) return out;
  for (const auto& entry : *v) {
    // A null holds the place of an entry that can't be resolved, so indexes match those in the
    // file.
    out.push_back(entry.is_string() && resolver_ ? resolver_(entry.get_ref<const std::string&>()) : nullptr);
  }
  return out;
}

}  // namespace platform
