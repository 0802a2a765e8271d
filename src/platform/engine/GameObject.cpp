/*
 * Carries out the operations of a scene object: its active state down the hierarchy, attaching
 * components, passing messages by name and searching for objects. Whatever concerns the whole
 * scene, such as creating, destroying or listing objects, is forwarded to the current Engine.
 * Changes to components or to the active state also move the search version on, so that kept
 * search answers are looked up afresh. Layer names are resolved here too, from one fixed table.
 */
#include "platform/engine/GameObject.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace platform {
namespace {

// The transparent comparison (std::less<>) lets NameToLayer look up a string_view without building
// a string. Numbers left out, such as 3, have no name, and LayerToName gives an empty string for
// them.
std::map<std::string, int, std::less<>>& LayerTable() {
  static std::map<std::string, int, std::less<>> table = {
      {"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4}, {"UI", 5},
      {"GUI", 8},     {"CombatCollision", 9}, {"Player", 10}, {"Ground", 11}, {"Ragdoll", 12},
  };
  return table;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  const auto& table = LayerTable();
  auto it = table.find(name);
  return it == table.end() ? -1 : it->second;
}

std::string LayerMask::LayerToName(int layer) {
  for (const auto& [name, value] : LayerTable()) {
    if (value == layer) return name;
  }
  return {};
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  int mask = 0;
  for (auto n : names) {
    const int layer = NameToLayer(n);
    // Unknown names come back as -1 and must not reach the shift, where a negative count is
    // undefined. {"Default", "Water"} gives 1 | 16 = 17.
    if (layer >= 0) mask |= 1 << layer;
  }
  return mask;
}

GameObject::GameObject(std::string objectName) : name(std::move(objectName)) {}

GameObject::~GameObject() = default;

// Returns a reference, so the case without an engine needs a static empty string to refer to.
const std::string& GameObject::sceneName() const {
  static const std::string kNone;
  if (!Engine::HasCurrent()) return kNone;
  return persistent_ ? Engine::Current().persistentSceneName() : Engine::Current().activeScene().name;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActiveInHierarchy();
}

// An object is active in the hierarchy only if its own flag and its parent's result are both true.
// Each object settles its own result before going down, because the children read it. Switching a
// parent off leaves the children's activeSelf_ alone, so they come back with it.
void GameObject::RefreshActiveInHierarchy() {
  const Transform* parent = transform_.parent();
  const bool now = activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
  if (now != activeInHierarchy_) {
    activeInHierarchy_ = now;
    // The version moves on before the engine is told, so a search made during the notification
    // does not get an answer kept from before the change.
    ObjectsChanged();
    if (Engine::HasCurrent()) Engine::Current().NotifyActiveChanged(*this);
  }
  for (Transform* child : transform_.children()) child->gameObject().RefreshActiveInHierarchy();
}

void GameObject::OnParentChanged() {
  // A child takes over the persistence and scene of its new parent; an object that becomes a root
  // keeps what it had.
  if (const Transform* parent = transform_.parent()) {
    persistent_ = parent->gameObject().persistent_;
    sceneId_ = parent->gameObject().sceneId_;
  }
  RefreshActiveInHierarchy();
}

Component* GameObject::AddComponent(std::string_view typeName) {
  auto component = ComponentRegistry::Create(typeName);
  if (!component) return nullptr;
  Component* raw = component.get();
  AttachComponent(std::move(component));
  return raw;
}

// Needs a current engine. The owner is set and the component is in the list before Awaken, so code
// run from there can already reach its object and siblings. While the engine defers awakening, or
// on an inactive object, the component is only registered here.
void GameObject::AttachComponent(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.owner_ = this;
  components_.push_back(std::move(component));
  ObjectsChanged();
  Engine& engine = Engine::Current();
  engine.RegisterComponent(c);
  if (!engine.deferAwake() && activeInHierarchy_) engine.Awaken(c);
}

bool GameObject::SendMessage(const std::string& message, const std::any& arg, SendMessageOptions options) {
  bool handled = false;
  if (activeInHierarchy_) {
    // Handlers may add components; walk by index.
    for (size_t i = 0; i < components_.size(); ++i) {
      // The size is read again each round, so a component appended by a handler gets this message
      // too. The pointer survives growth of the vector, which moves only the unique_ptrs.
      Component* c = components_[i].get();
      if (!c->destroyRequested() && c->HandleMessage(message, arg)) handled = true;
    }
  }
  if (!handled && options == SendMessageOptions::RequireReceiver) {
    Debug::LogError("SendMessage " + message + " has no receiver!");
  }
  return handled;
}

// The targets are gathered before the first handler runs, so changes to the hierarchy made by
// handlers do not disturb the walk.
void GameObject::BroadcastMessage(const std::string& message, const std::any& arg, SendMessageOptions options) {
  bool handled = false;
  std::vector<Ref<GameObject>> targets;
  std::vector<const GameObject*> stack{this};
  while (!stack.empty()) {
    const GameObject* o = stack.back();
    stack.pop_back();
    targets.emplace_back(const_cast<GameObject*>(o));
    // Children go on the stack in reverse so that the first is popped first. For A with children B
    // and C, and D under B, the order is A, B, D, C.
    for (auto it = o->transform_.children().rbegin(); it != o->transform_.children().rend(); ++it) {
      stack.push_back(&(*it)->gameObject());
    }
  }
  for (auto& target : targets) {
    // Each send is told not to require a receiver, so at most one error is logged here for the
    // whole tree.
    if (target && target->SendMessage(message, arg, SendMessageOptions::DontRequireReceiver)) handled = true;
  }
  if (!handled && options == SendMessageOptions::RequireReceiver) {
    Debug::LogError("BroadcastMessage " + message + " has no receiver!");
  }
}

GameObject& GameObject::Create(std::string objectName) { return Engine::Current().CreateObject(std::move(objectName)); }

std::vector<GameObject*> GameObject::AllObjects(bool includeInactive) {
  if (!Engine::HasCurrent()) return {};
  return Engine::Current().Objects(includeInactive);
}

std::span<const std::unique_ptr<GameObject>> GameObject::ObjectList() {
  if (!Engine::HasCurrent()) return {};
  return Engine::Current().objectList();
}

GameObject* GameObject::Find(std::string_view objectName) {
  // A path "a/b" names a child of a root object.
  const size_t slash = objectName.find('/');
  // Without a slash this is the whole name, and objects at any depth match. For "a/b/c" it is "a",
  // and "b/c" is looked up below that root.
  const std::string_view first = objectName.substr(0, slash);
  for (const auto& object : ObjectList()) {
    GameObject* o = object.get();
    if (!o->Searchable(false) || o->name != first) continue;
    if (slash == std::string_view::npos) return o;
    if (o->transform_.parent()) continue;
    // If the child is absent or inactive, the search goes on to the next root of the same name.
    if (Transform* t = o->transform_.Find(objectName.substr(slash + 1)); t && t->gameObject().activeInHierarchy()) {
      return &t->gameObject();
    }
  }
  return nullptr;
}

// Gives the first match in creation order; inactive objects and those asked to be destroyed are
// passed over.
GameObject* GameObject::FindWithTag(std::string_view t) {
  for (const auto& o : ObjectList()) {
    if (o->Searchable(false) && o->tag == t) return o.get();
  }
  return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view t) {
  std::vector<GameObject*> out;
  for (const auto& o : ObjectList()) {
    if (o->Searchable(false) && o->tag == t) out.push_back(o.get());
  }
  return out;
}

GameObject* GameObject::Instantiate(const std::string& templatePath) {
  return Engine::Current().InstantiateTemplate(templatePath);
}

void GameObject::Destroy(GameObject& object, float delaySeconds) { Engine::Current().RequestDestroy(object, delaySeconds); }

void GameObject::Destroy(Component& component) { Engine::Current().RequestDestroy(component); }

void GameObject::DontDestroyOnLoad(GameObject& object) { Engine::Current().SetPersistent(object); }

}  // namespace platform
