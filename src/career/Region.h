#pragma once

#include <string>
#include <utility>
#include <vector>

#include "career/RegionId.h"

namespace kelvard {

class CareerData;

// The region registry: the current region, each region's block of entry
// point ids, display names, and travel.
class Region {
 public:
  static inline RegionId current = RegionId::Home;

  // In fill order; GetEntrypointRegion depends on it.
  static const std::vector<std::pair<RegionId, int>>& entrypointOffsets();
  static const std::vector<std::pair<RegionId, std::string>>& regionNames();

  // The region a stored value names: Undefined and values no region has (a corrupt or newer
  // save) are Home, so a scene that exists is always loaded.
  static RegionId Known(RegionId region);
  // The first entry point id of the region (0 for one without a block).
  static int GetEntrypointOffset(RegionId region);

  static RegionId GetEntrypointRegion(int entryPointId);
  static std::string GetRegionName(RegionId region);
  static void LoadRegion(RegionId region);
  // Stores where the avatar stands in the current region, as an offset from its spawn point.
  static void RememberAvatarOffset(CareerData& career);
};

}  // namespace kelvard
