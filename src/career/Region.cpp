#include "career/Region.h"

#include "core/CareerData.h"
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

RegionId Region::GetEntrypointRegion(int entryPointId) {
  for (const auto& [region, offset] : entrypointOffsets()) {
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

void Region::LoadRegion(RegionId region) {
  if (region == RegionId::Undefined) region = RegionId::Home;
  // The avatar's offset in the region being left is stored here once region scenes have their root.
  LoadingScreen::SetLoading(true, std::nullopt);
  if (const auto career = Player::GetCareerData()) {
    career->SetRegion(region);
  } else {
    current = region;
  }
  platform::SceneManager::LoadScene(std::string(ToString(region)));
}

}  // namespace kelvard
