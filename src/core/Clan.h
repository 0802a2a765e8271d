/*
 * Numbers the clans and gives each a name, which the graveyard entries store. The enum values,
 * kClanCount and the name table must change together.
 */
#pragma once

#include <array>
#include <string_view>

#include "core/EnumName.h"

namespace kelvard {

enum class Clan : int {
  None = 0,
  Elk = 1,
  Bear = 2,
  Eagle = 3,
  Clanless = 4,
  Foreigner = 5,
  Darkness = 6,
  Brightness = 7,
  Evil = 8,
};

// One more than the highest value; EnumOf tries 0 up to this number, exclusive.
inline constexpr int kClanCount = 9;

inline constexpr std::string_view ToString(Clan value) {
  // Ordered by enum value, since the number is the index.
  constexpr std::array<std::string_view, 9> kNames{"None", "Elk", "Bear", "Eagle", "Clanless", "Foreigner", "Darkness", "Brightness", "Evil"};
  return detail::EnumName(kNames, static_cast<int>(value));
}

}  // namespace kelvard
