/*
 * Keeps one shared list of the enabled fight places. Components enter it in OnEnable and leave in
 * OnDisable, and Locations clears out dead handles before handing the list to readers.
 */
#include "combat/CombatLocation.h"

#include <algorithm>

#include "platform/engine/ComponentRegistry.h"

namespace kelvard {

KELVARD_COMPONENT(CombatLocation);

std::vector<platform::Ref<CombatLocation>>& CombatLocation::List() {
  // Built on first use, so it exists however early a component registers.
  static std::vector<platform::Ref<CombatLocation>> locations;
  return locations;
}

const std::vector<platform::Ref<CombatLocation>>& CombatLocation::Locations() {
  // Places of an unloaded scene are gone; their handles drop out here.
  std::erase_if(List(), [](const platform::Ref<CombatLocation>& place) { return !place; });
  return List();
}

void CombatLocation::EnableLocationDetails() {
  if (!details) return;
  details->SetActive(true);
  // Reaches direct children only; deeper objects keep their own active flag.
  for (platform::Transform* child : details->transform().children()) child->gameObject().SetActive(true);
}

void CombatLocation::OnEnable() {
  auto& list = List();
  // Enabling a place again must not list it twice.
  const bool listed = std::any_of(list.begin(), list.end(), [this](const auto& p) { return p.get() == this; });
  if (!listed) list.emplace_back(*this);
}

void CombatLocation::OnDisable() {
  std::erase_if(List(), [this](const platform::Ref<CombatLocation>& p) { return !p || p.get() == this; });
}

void CombatLocation::ApplyFields(const platform::SceneFields& fields) {
  fields.GetEnum("id", id);
  // Object references change only when the scene supplies one, so an absent entry keeps the
  // earlier value.
  if (platform::GameObject* o = fields.ObjectRef("playerOnePos")) playerOnePos = o;
  if (platform::GameObject* o = fields.ObjectRef("playerTwoPos")) playerTwoPos = o;
  fields.Get("overrideCameraSettings", overrideCameraSettings);
  fields.Get("cameraBaseDistance", cameraBaseDistance);
  fields.Get("cameraFocusHeight", cameraFocusHeight);
  fields.Get("cameraIntroSpeed", cameraIntroSpeed);
  if (platform::GameObject* o = fields.ObjectRef("details")) details = o;
}

}  // namespace kelvard
