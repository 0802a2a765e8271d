#pragma once

#include <string>
#include <utility>
#include <vector>

#include "career/RegionId.h"

namespace kelvard {

// The region registry: the current region, each region's block of entry
// point ids, display names, and travel.
class Region {
 public:
  static inline RegionId current = RegionId::Home;

  // In fill order; GetEntrypointRegion depends on it.
  static const std::vector<std::pair<RegionId, int>>& entrypointOffsets();
  static const std::vector<std::pair<RegionId, std::string>>& regionNames();

  static RegionId GetEntrypointRegion(int entryPointId);
  static std::string GetRegionName(RegionId region);
  static void LoadRegion(RegionId region);
};

}  // namespace kelvard
