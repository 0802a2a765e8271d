/*
 * Defines the gender values and their names for text output.
 */
#pragma once

#include <array>
#include <string_view>

#include "core/EnumName.h"

namespace kelvard {

enum class Gender : int { Undefined = 0, Male = 1, Female = 2 };

inline constexpr std::string_view ToString(Gender value) {
  // Must follow the enum's order: Female, 2, is third.
  constexpr std::array<std::string_view, 3> kNames{"Undefined", "Male", "Female"};
  return detail::EnumName(kNames, static_cast<int>(value));
}

}  // namespace kelvard
