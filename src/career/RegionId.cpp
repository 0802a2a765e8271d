/*
 * Reads a region back from saved text: a trimmed integer is tried first, then an exact,
 * case-sensitive scene name, and otherwise nothing is returned.
 */
#include "career/RegionId.h"

#include "core/StringSplit.h"

namespace kelvard {

std::optional<RegionId> ParseRegionId(std::string_view text) {
  const std::string trimmed = text::Trim(text);
  if (const auto number = text::ParseInt(trimmed)) return static_cast<RegionId>(*number);
  for (int i = 0; i <= static_cast<int>(RegionId::Thickwood); ++i) {
    if (ToString(static_cast<RegionId>(i)) == trimmed) return static_cast<RegionId>(i);
  }
  return std::nullopt;
}

}  // namespace kelvard
