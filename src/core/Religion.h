/*
 * Lists the religions with fixed numbers and their names; the enum, kReligionCount and the name
 * array must be changed together.
 */
#pragma once

#include <array>
#include <string_view>

#include "core/EnumName.h"

namespace kelvard {

enum class Religion : int { None = 0, Christian = 1, Pagan = 2, Worldly = 3 };

inline constexpr int kReligionCount = 4;

inline constexpr std::string_view ToString(Religion value) {
  constexpr std::array<std::string_view, 4> kNames{"None", "Christian", "Pagan", "Worldly"};
  return detail::EnumName(kNames, static_cast<int>(value));
}

}  // namespace kelvard
