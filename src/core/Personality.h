/*
 * Numbers eleven personality values from 0 to 10 and gives the text name of each.
 */
#pragma once

#include <array>
#include <string_view>

#include "core/EnumName.h"

namespace kelvard {

enum class Personality : int {
  None = 0,
  OpenMinded = 1,
  Conservative = 2,
  Organized = 3,
  Impulsive = 4,
  Social = 5,
  Loner = 6,
  Friendly = 7,
  Selfish = 8,
  Stable = 9,
  Moody = 10,
};

// kNames follows the enumerators' numeric order, since the lookup receives only the number: 3 must
// find "Organized".
inline constexpr std::string_view ToString(Personality value) {
  constexpr std::array<std::string_view, 11> kNames{"None", "OpenMinded", "Conservative", "Organized", "Impulsive", "Social", "Loner", "Friendly", "Selfish", "Stable", "Moody"};
  return detail::EnumName(kNames, static_cast<int>(value));
}

}  // namespace kelvard
