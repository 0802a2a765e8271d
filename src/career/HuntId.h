#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "core/EnumName.h"

namespace kelvard {

// The hunts; a value's name keys the career's hunt counts and the hunts' glory locks.
enum class HuntId : int {
  Undefined = 0,
  Bear,
  Stag,
  Fishing,
  Beaver,
  Tier1,
  Tier2,
  Tier3,
  ThickwoodTier1,
  ThickwoodTier2,
  ThickwoodFishing,
  ForeignStrongholdT3,
  ForeignStrongholdFishing,
  RuinedVillage1,
  RuinedVillage2,
};

inline constexpr std::array<std::string_view, 15> kHuntIdNames{
    "Undefined",      "Bear",           "Stag",
    "Fishing",        "Beaver",         "Tier1",
    "Tier2",          "Tier3",          "ThickwoodTier1",
    "ThickwoodTier2", "ThickwoodFishing", "ForeignStrongholdT3",
    "ForeignStrongholdFishing", "RuinedVillage1", "RuinedVillage2"};

inline constexpr std::string_view ToString(HuntId value) {
  return detail::EnumName(kHuntIdNames, static_cast<int>(value));
}

// A hunt by its exact name; none for any other text.
inline constexpr std::optional<HuntId> ParseHuntId(std::string_view name) {
  for (std::size_t i = 0; i < kHuntIdNames.size(); ++i) {
    if (kHuntIdNames[i] == name) return static_cast<HuntId>(i);
  }
  return std::nullopt;
}

}  // namespace kelvard
