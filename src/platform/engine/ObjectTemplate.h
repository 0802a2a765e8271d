#pragma once

#include <memory>
#include <string>

#include "platform/engine/Math.h"
#include "platform/json/Json.h"

namespace platform {

class GameObject;

// What a scene value names as a template to copy: an object file by resource
// path, or an object of the scene, copied as the scene file describes it
// (a scene object kept hidden as a template gives shown copies).
//
// Scene values: "Props/Barrel" (a scene object by path, else a resource),
// {"object": "Props/Barrel"} or {"resource": "Templates/Barrel"}.
class ObjectTemplate {
 public:
  ObjectTemplate() = default;
  static ObjectTemplate FromResource(std::string path);
  static ObjectTemplate FromSpec(Json spec, std::string name);

  bool valid() const { return !path_.empty() || spec_ != nullptr; }
  const std::string& name() const { return name_; }

  // A new root object; nullptr (logged) when the template cannot be built.
  GameObject* Instantiate() const;
  GameObject* Instantiate(Vector3 position, Quaternion rotation) const;

 private:
  std::string path_;
  std::shared_ptr<const Json> spec_;
  std::string name_;
};

}  // namespace platform
