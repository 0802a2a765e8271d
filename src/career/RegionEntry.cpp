/*
 * Turns a scene object into a portal that travels when activated and destroys itself when its
 * region turns out to offer nothing. That check waits for AdventureFactory's OnInitReady, which is
 * heard only while the component is enabled.
 */
#include "career/RegionEntry.h"

#include <string>

#include "career/AdventureFactory.h"
#include "career/Region.h"
#include "platform/engine/ComponentRegistry.h"
#include "presentation/PlayerActivation.h"

namespace kelvard {

KELVARD_COMPONENT(RegionEntry);

RegionEntry::RegionEntry() {
  RegisterMessage(PlayerActivation::kMessage, [this](const std::any&) { OnPlayerActivate(); });
}

bool RegionEntry::Stays(RegionId destination, int entryPointCount) {
  return destination == RegionId::Home || entryPointCount > 0;
}

void RegionEntry::OnPlayerActivate() {
  // The message handler is registered for the object's whole life, so a disabled portal has to be
  // filtered out here.
  if (enabled()) Region::LoadRegion(region);
}

void RegionEntry::OnEnable() {
  initReady_ = platform::EventSubscription<>(AdventureFactory::OnInitReady, [this] { OnInitReady(); });
}

void RegionEntry::OnDisable() { initReady_.Reset(); }

void RegionEntry::OnInitReady() {
  if (!Stays(region, AdventureFactory::GetRegionEntrypointCount(region))) platform::GameObject::Destroy(gameObject());
}

void RegionEntry::ApplyFields(const platform::SceneFields& fields) {
  // A region by name ("Thickwood") or by number.
  std::string name;
  fields.Get("region", name);
  if (const auto parsed = ParseRegionId(name)) {
    region = *parsed;
  } else {
    // Reached when the name is missing or unknown; the field is then read as a number.
    fields.GetEnum("region", region);
  }
}

}  // namespace kelvard
