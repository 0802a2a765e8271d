/*
 * Shows travel buttons for the regions worth going to and starts the journey when one is pressed.
 * Buttons pairs each button with its region and the loops here run over that list, so a further
 * button belongs there and in ApplyFields. Visibility is settled when AdventureFactory reports
 * that its offer is ready; that event and the presses are heard only between OnEnable and
 * OnDisable.
 */
#include "career/RegionGUI.h"

#include "career/AdventureFactory.h"
#include "career/Region.h"
#include "platform/engine/ComponentRegistry.h"
#include "presentation/GenericButton.h"

namespace kelvard {

KELVARD_COMPONENT(RegionGUI);

bool RegionGUI::ShowsButton(RegionId destination, RegionId current, int entryPointCount) {
  // Tested first, so even the Home button is hidden while the player is at home.
  if (destination == current) return false;
  return destination == RegionId::Home || entryPointCount > 0;
}

std::vector<std::pair<platform::Ref<GenericButton>, RegionId>> RegionGUI::Buttons() const {
  return {{homeButton, RegionId::Home},
          {ruinedVillageButton, RegionId::RuinedVillage},
          {foreignStronholdButton, RegionId::ForeignStronghold},
          {thickwoodButton, RegionId::Thickwood}};
}

std::vector<RegionId> RegionGUI::ShownDestinations() const {
  std::vector<RegionId> shown;
  for (const auto& [button, destination] : Buttons()) {
    if (button && button->gameObject().activeSelf()) shown.push_back(destination);
  }
  return shown;
}

void RegionGUI::OnEnable() {
  initReady_ = platform::EventSubscription<>(AdventureFactory::OnInitReady, [this] { OnInitReady(); });
  // Starts from an empty list, so enabling again does not make one press travel twice.
  presses_.clear();
  for (const auto& [button, destination] : Buttons()) {
    if (!button) continue;
    // The region is copied into the handler, which outlives this loop's variables.
    presses_.emplace_back(*button, [this, region = destination](GenericButton&) { HandlePress(region); });
  }
}

void RegionGUI::OnDisable() {
  initReady_.Reset();
  presses_.clear();
}

void RegionGUI::OnInitReady() {
  for (const auto& [button, destination] : Buttons()) {
    if (!button) continue;
    // Home skips the count because ShowsButton ignores it for that region.
    const int count = destination == RegionId::Home ? 0 : AdventureFactory::GetRegionEntrypointCount(destination);
    button->gameObject().SetActive(ShowsButton(destination, Region::current, count));
  }
}

void RegionGUI::HandlePress(RegionId destination) { Region::LoadRegion(destination); }

void RegionGUI::ApplyFields(const platform::SceneFields& fields) {
  homeButton = fields.ComponentRef<GenericButton>("homeButton");
  thickwoodButton = fields.ComponentRef<GenericButton>("thickwoodButton");
  ruinedVillageButton = fields.ComponentRef<GenericButton>("ruinedVillageButton");
  foreignStronholdButton = fields.ComponentRef<GenericButton>("foreignStronholdButton");
}

}  // namespace kelvard
