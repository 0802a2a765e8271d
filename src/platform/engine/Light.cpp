/*
 * Finds the light the scene is drawn with and fills a light's settings from scene data.
 */
#include "platform/engine/Light.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"

namespace platform {

KELVARD_COMPONENT(Light);

Vector3 Light::direction() const { return transform().forward(); }

const Light* Light::SceneLight() {
  // Disabled lights and other types are passed over; the first match in the search order wins.
  for (const Light* light : GameObject::FindObjectsOfType<Light>()) {
    if (light->isActiveAndEnabled() && light->type == LightType::Directional) return light;
  }
  return nullptr;
}

void Light::ApplyFields(const SceneFields& fields) {
  // A text type must match exactly, case included; an unknown one leaves type unchanged. Anything
  // else goes through GetEnum.
  if (const Json* t = fields.Find("type"); t && t->is_string()) {
    const std::string name = t->get<std::string>();
    if (name == "Directional") type = LightType::Directional;
    if (name == "Point") type = LightType::Point;
    if (name == "Spot") type = LightType::Spot;
  } else {
    fields.GetEnum("type", type);
  }
  fields.Get("color", color);
  fields.Get("intensity", intensity);
  fields.Get("ambient", ambient);
}

}  // namespace platform
