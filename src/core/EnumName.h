#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace kelvard::detail {

// Name of an enum value from a table indexed by its number; values outside the
// table (a corrupt save, a newer build's value) read as "Unknown".
template <std::size_t N>
constexpr std::string_view EnumName(const std::array<std::string_view, N>& names, int value) {
  if (value < 0 || static_cast<std::size_t>(value) >= N) return "Unknown";
  return names[static_cast<std::size_t>(value)];
}

}  // namespace kelvard::detail
