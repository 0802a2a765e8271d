/*
 * Holds the fixed region tables and carries out travel between regions. LoadRegion maps an unknown
 * value to Home, stores the avatar's place while the old scene still stands, switches the region,
 * and then raises the loading screen and loads the scene. The lookups scan their tables in order
 * and return a default for a value they do not find.
 */
#include "career/Region.h"

#include "career/Home.h"
#include "combat/Warrior.h"
#include "core/CareerData.h"
#include "core/PlayerController.h"
#include "core/Player.h"
#include "platform/engine/SceneManager.h"
#include "presentation/LoadingScreen.h"

namespace kelvard {

const std::vector<std::pair<RegionId, int>>& Region::entrypointOffsets() {
  static const std::vector<std::pair<RegionId, int>> kOffsets{
      {RegionId::Home, 0}, {RegionId::RuinedVillage, 100}, {RegionId::ForeignStronghold, 200}, {RegionId::Thickwood, 300}};
  return kOffsets;
}

const std::vector<std::pair<RegionId, std::string>>& Region::regionNames() {
  static const std::vector<std::pair<RegionId, std::string>> kNames{{RegionId::Home, "Home"},
                                                                    {RegionId::RuinedVillage, "Ruined Village"},
                                                                    {RegionId::ForeignStronghold, "Foreign Stronghold"},
                                                                    {RegionId::Thickwood, "Thickwood"}};
  return kNames;
}

// A new region has to be listed here as well as in the tables, or travelling to it leads Home.
RegionId Region::Known(RegionId region) {
  switch (region) {
    case RegionId::Home:
    case RegionId::RuinedVillage:
    case RegionId::ForeignStronghold:
    case RegionId::Thickwood:
      return region;
    default:
      return RegionId::Home;
  }
}

int Region::GetEntrypointOffset(RegionId region) {
  for (const auto& [value, offset] : entrypointOffsets()) {
    if (value == region) return offset;
  }
  return 0;
}

RegionId Region::GetEntrypointRegion(int entryPointId) {
  for (const auto& [region, offset] : entrypointOffsets()) {
    // Picks the first block that ends above the id, which needs ascending offsets 100 apart. For
    // 150 the test value is 50: not below 0, but below 100, so RuinedVillage. An id of 400 or more
    // gives Undefined, a negative one Home.
    if (entryPointId - 100 < offset) return region;
  }
  return RegionId::Undefined;
}

std::string Region::GetRegionName(RegionId region) {
  for (const auto& [value, name] : regionNames()) {
    if (value == region) return name;
  }
  return "Unknown";
}

// Where the avatar stands relative to the spawn point of the region being
// left; only a running region scene with its figure has one.
void Region::RememberAvatarOffset(CareerData& career) {
  const Home* home = Home::Instance();
  const PlayerController* controller = PlayerController::Instance();
  if (!home || !home->playerSpawnPos || !controller || !controller->combatController) return;
  const platform::Vector3 offset =
      controller->combatController->transform().position() - home->playerSpawnPos->transform().position();
  // Filed under Region::current, so this must run while that is still the region being left.
  career.SetRegionPosition(Region::current, offset);
}

void Region::LoadRegion(RegionId region) {
  region = Known(region);
  const auto career = Player::GetCareerData();
  if (career) RememberAvatarOffset(*career);
  // The region is set before the loading screen derives its text, so it names the destination.
  if (career) {
    career->SetRegion(region);
  } else {
    // Without a career there is nowhere to store the region, so only the shared value changes.
    current = region;
  }
  LoadingScreen::SetLoading(true, std::nullopt);
  // The scene goes by the text of the region's id, not by its display name.
  platform::SceneManager::LoadScene(std::string(ToString(region)));
}

}  // namespace kelvard
