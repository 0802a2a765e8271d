/*
 * Defines the states a game can be in and gives each its name.
 */
#pragma once

#include <array>
#include <string_view>

#include "core/EnumName.h"

namespace kelvard {

enum class Gamestate : int { Undefined = 0, Intro = 1, Play = 2, Over = 3, Uninteractive = 4 };

inline constexpr std::string_view ToString(Gamestate value) {
  // Indexed by the enum's number, so keep both in order.
  constexpr std::array<std::string_view, 5> kNames{"Undefined", "Intro", "Play", "Over", "Uninteractive"};
  return detail::EnumName(kNames, static_cast<int>(value));
}

}  // namespace kelvard
