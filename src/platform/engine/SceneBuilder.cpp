/*
 * Turns JSON descriptions into objects in two passes. BuildObject creates objects and components
 * recursively and queues their fields; Finish applies those fields once the paths in them can
 * resolve, then wakes the components. The builder keeps the engine's deferAwake_ count raised from
 * construction until Finish, or until destruction if Finish was not reached. Descriptions are held
 * by raw pointer in between, so they must outlive Finish. The Engine functions at the end run this
 * sequence for a template, a spec and a whole scene.
 */
#include "platform/engine/SceneBuilder.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "platform/engine/Component.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Trace.h"

namespace platform {
namespace {

// A member of the kind a scene gives it, or the fallback: a scene file is data,
// and a number where a name belongs must never stop the game.
std::string TextOr(const Json& spec, const char* key, std::string fallback) {
  const auto it = spec.find(key);
  return it != spec.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// A whole number outside the range of int, such as 3000000000, gives the fallback instead of a
// wrapped value.
int IntegerOr(const Json& spec, const char* key, int fallback) {
  const auto it = spec.find(key);
  if (it == spec.end() || !it->is_number_integer()) return fallback;
  const auto value = it->get<std::int64_t>();
  return value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max() ? fallback
                                                                                            : static_cast<int>(value);
}

// All or nothing: [1, "a", 3] or a list of two gives the whole fallback, not a partly read vector.
Vector3 ReadVector(const Json& spec, const char* key, Vector3 fallback) {
  auto it = spec.find(key);
  if (it == spec.end() || !it->is_array() || it->size() != 3) return fallback;
  for (const auto& v : *it) {
    if (!v.is_number()) return fallback;
  }
  return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

}  // namespace

SceneBuilder::SceneBuilder(Engine& engine) : engine_(engine) { ++engine_.deferAwake_; }

SceneBuilder::~SceneBuilder() {
  // Covers a builder abandoned before Finish, for instance by an exception; the count would
  // otherwise stay raised.
  if (!finished_ && engine_.deferAwake_ > 0) --engine_.deferAwake_;
}

GameObject* SceneBuilder::BuildObject(const Json& spec, GameObject* parent, GameObject* templateRoot,
                                      const std::string& where, bool isTemplateRoot) {
  if (!spec.is_object()) {
    Debug::LogError(where + ": an object must be a JSON object");
    return nullptr;
  }
  // Template and child recursion share this counter, so the 65th level is refused whichever way it
  // was reached. Each return after this point must lower it again.
  if (++depth_ > 64) {
    --depth_;
    Debug::LogError(where + ": objects nested too deep (a template that includes itself?)");
    return nullptr;
  }
  GameObject* object = nullptr;
  if (auto t = spec.find("template"); t != spec.end() && t->is_string()) {
    const std::string path = t->get<std::string>();
    auto templ = Resources::LoadJsonShared(path);
    if (!templ) {
      Debug::LogError(where + ": template '" + path + "' not found");
    } else {
      // Kept until Finish: the objects built from it are described by it.
      keptTemplates_.push_back(templ);
      // The template is built first, as a complete object under the same parent; the rest of this
      // call then lays the outer description over it.
      object = BuildObject(*templ, parent, nullptr, path, /*isTemplateRoot=*/true);
    }
  }
  // With no template, or one that failed, a plain object is made, so the description's own values
  // and children still have a place to go.
  if (!object) {
    object = &engine_.CreateObject(TextOr(spec, "name", "GameObject"));
    if (parent) object->transform().SetParent(&parent->transform(), false);
  }
  // The inner call has already stored the template's description for this object; the outer one
  // replaces it here.
  specs_[object] = &spec;
  // Paths in a template's fields are relative to the template's own root.
  GameObject* const contextRoot = isTemplateRoot ? object : templateRoot;
  // Lists top-level scene objects for ResolvePath. For one made from a template, the inner call
  // skips this because isTemplateRoot is set, and the outer call adds it.
  if (!parent && !isTemplateRoot && std::find(roots_.begin(), roots_.end(), object) == roots_.end()) {
    roots_.push_back(object);
  }

  if (auto n = spec.find("name"); n != spec.end() && n->is_string()) object->name = n->get<std::string>();
  if (auto tag = spec.find("tag"); tag != spec.end() && tag->is_string()) object->tag = tag->get<std::string>();
  if (auto layer = spec.find("layer"); layer != spec.end()) {
    if (layer->is_string()) {
      const int l = LayerMask::NameToLayer(layer->get<std::string>());
      if (l < 0) Debug::LogWarning(where + ": unknown layer '" + layer->get<std::string>() + "'");
      object->layer = l < 0 ? 0 : l;
    } else if (layer->is_number_integer()) {
      object->layer = layer->get<int>();
    }
  }
  Transform& tr = object->transform();
  // The current value is the fallback, so a template's position stays where the outer description
  // gives none.
  tr.localPosition = ReadVector(spec, "position", tr.localPosition);
  // Written only when the key is present, so a template's rotation survives; the stored quaternion
  // offers no angles to pass as a fallback.
  if (spec.contains("rotation")) tr.localRotation = Quaternion::Euler(ReadVector(spec, "rotation", {}));
  tr.localScale = ReadVector(spec, "scale", tr.localScale);

  if (auto comps = spec.find("components"); comps != spec.end() && comps->is_array()) {
    // These components add to those the template already brought; they do not replace them. An
    // unknown type is logged and skipped, and the others are still built.
    for (const auto& c : *comps) {
      const std::string type = c.is_object() ? TextOr(c, "type", "") : std::string();
      Component* component = object->AddComponent(type);
      if (!component) {
        Debug::LogError(where + ": unknown component type '" + type + "' on '" + object->name + "'");
        continue;
      }
      created_.push_back(component);
      if (auto enabled = c.find("enabled"); enabled != c.end() && enabled->is_boolean()) {
        component->enabled_ = enabled->get<bool>();
      }
      const auto fields = c.find("fields");
      // Fields wait here because they may name objects not built yet. A component without them is
      // queued with an empty object, so its ApplyFields runs too.
      pending_.push_back({component, fields != c.end() && fields->is_object() ? *fields : Json::object(), contextRoot});
    }
  }
  if (auto children = spec.find("children"); children != spec.end() && children->is_array()) {
    // Children get the same context root, so paths in their fields start from the enclosing
    // template's root and not from the child.
    for (const auto& child : *children) BuildObject(child, object, contextRoot, where);
  }
  if (auto active = spec.find("active"); active != spec.end() && active->is_boolean()) object->SetActive(active->get<bool>());
  --depth_;
  return object;
}

// Searches the template root, then this build's roots in order, then other parentless objects; the
// first match wins. For "Farm/Barn" it looks for a root named Farm and asks it for "Barn"; if that
// fails, the next root of that name is tried. Returns nullptr when nothing matches.
GameObject* SceneBuilder::ResolvePath(std::string_view path, GameObject* templateRoot) const {
  if (templateRoot) {
    if (path.empty() || path == ".") return templateRoot;
    if (Transform* t = templateRoot->transform().Find(path)) return &t->gameObject();
  }
  const size_t slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  for (GameObject* root : roots_) {
    if (root->name != first) continue;
    if (slash == std::string_view::npos) return root;
    if (Transform* t = root->transform().Find(path.substr(slash + 1))) return &t->gameObject();
  }
  // Objects kept from earlier scenes can be named too.
  for (GameObject* o : GameObject::AllObjects(true)) {
    if (o->transform().parent() || o->name != first) continue;
    if (slash == std::string_view::npos) return o;
    if (Transform* t = o->transform().Find(path.substr(slash + 1))) return &t->gameObject();
  }
  return nullptr;
}

void SceneBuilder::Finish() {
  for (auto& p : pending_) {
    SceneFields fields(p.fields, [this, root = p.templateRoot](std::string_view path) { return ResolvePath(path, root); },
                       [this](const GameObject& object) -> const Json* {
                         // An object this builder did not make has no description, and the lookup
                         // gives nullptr.
                         auto it = specs_.find(&object);
                         return it == specs_.end() ? nullptr : it->second;
                       });
    try {
      // A standard exception from one component's values is logged, and the remaining components
      // still get theirs.
      p.component->ApplyFields(fields);
    } catch (const std::exception& e) {
      Debug::LogError("Bad scene values on '" + p.component->gameObject().name + "': " + e.what());
    }
  }
  pending_.clear();
  specs_.clear();
  finished_ = true;
  // Lowered after the fields are applied and before the wake loop; finished_ stops the destructor
  // from lowering it a second time.
  if (engine_.deferAwake_ > 0) --engine_.deferAwake_;
  const auto created = std::exchange(created_, {});
  for (Component* c : created) {
    // Parents come before their children here, following creation order. Components on objects
    // inactive in the hierarchy are passed over.
    if (c->gameObject().activeInHierarchy()) engine_.Awaken(*c);
  }
}

GameObject* Engine::InstantiateTemplate(const std::string& path) {
  // This pointer must live past Finish, since the builder stores addresses inside the document.
  const auto spec = Resources::LoadJsonShared(path);
  if (!spec) {
    Debug::LogError("Instantiate: no template '" + path + "'");
    return nullptr;
  }
  SceneBuilder builder(*this);
  GameObject* root = builder.BuildObject(*spec, nullptr, nullptr, path, /*isTemplateRoot=*/true);
  // The path serves as the name only when the description sets an empty one; a missing name has
  // already become "GameObject".
  if (root) root->name = root->name.empty() ? path : root->name;
  builder.Finish();
  return root;
}

GameObject* Engine::InstantiateSpec(const Json& spec, const std::string& where) {
  SceneBuilder builder(*this);
  GameObject* root = builder.BuildObject(spec, nullptr, nullptr, where, /*isTemplateRoot=*/true);
  builder.Finish();
  return root;
}

bool Engine::BuildScene(const std::string& name) {
  const auto spec = Resources::LoadJsonShared("Scenes/" + name);
  // Checked before activeScene_ is touched, so a failed load leaves the active scene's data as it
  // was.
  if (!spec || !spec->is_object()) {
    Debug::LogError("Scene '" + name + "' couldn't be loaded");
    return false;
  }
  // Filled in before the objects are built, so code woken by Finish already finds the new scene
  // here.
  activeScene_.name = TextOr(*spec, "name", name);
  activeScene_.buildIndex = IntegerOr(*spec, "buildIndex", -1);
  activeScene_.id = nextSceneId_++;
  Trace::Line("scene: " + activeScene_.name);
  {
    // The block destroys the builder, and lets go of the templates it kept, before sceneLoaded is
    // raised.
    SceneBuilder builder(*this);
    if (auto objects = spec->find("objects"); objects != spec->end() && objects->is_array()) {
      for (const auto& o : *objects) builder.BuildObject(o, nullptr, nullptr, "Scenes/" + name);
    }
    builder.Finish();
  }
  SceneManager::sceneLoaded.Raise(activeScene_);
  return true;
}

}  // namespace platform
