/*
 * Makes templates from a resource path or a scene description and builds objects from them through
 * the current engine. The description sits behind a shared const pointer, so copies of a template
 * share one document.
 */
#include "platform/engine/ObjectTemplate.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace platform {

ObjectTemplate ObjectTemplate::FromResource(std::string path) {
  ObjectTemplate t;
  // Copied before the next line moves path away.
  t.name_ = path;
  t.path_ = std::move(path);
  return t;
}

ObjectTemplate ObjectTemplate::FromSpec(Json spec, std::string name) {
  ObjectTemplate t;
  // Copies are shown even when the scene keeps the template itself hidden.
  spec.erase("active");
  t.spec_ = std::make_shared<const Json>(std::move(spec));
  t.name_ = std::move(name);
  return t;
}

GameObject* ObjectTemplate::Instantiate() const {
  if (!Engine::HasCurrent()) return nullptr;
  if (spec_) return Engine::Current().InstantiateSpec(*spec_, name_);
  if (!path_.empty()) return Engine::Current().InstantiateTemplate(path_);
  return nullptr;
}

GameObject* ObjectTemplate::Instantiate(Vector3 position, Quaternion rotation) const {
  GameObject* object = Instantiate();
  // The pose is set after building, so it replaces the one the template gave.
  if (object) {
    object->transform().SetPosition(position);
    object->transform().SetRotation(rotation);
  }
  return object;
}

}  // namespace platform
