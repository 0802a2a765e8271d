#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "core/EnumName.h"

namespace kelvard {

// The four regions; a value's name is the name of its scene.
enum class RegionId : int { Undefined = 0, Home = 1, RuinedVillage = 2, ForeignStronghold = 3, Thickwood = 4 };

inline constexpr std::string_view ToString(RegionId value) {
  constexpr std::array<std::string_view, 5> kNames{"Undefined", "Home", "RuinedVillage", "ForeignStronghold",
                                                   "Thickwood"};
  return detail::EnumName(kNames, static_cast<int>(value));
}

// A region by its name or its number, as older saves stored either; none otherwise.
std::optional<RegionId> ParseRegionId(std::string_view text);

}  // namespace kelvard
