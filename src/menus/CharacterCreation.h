#pragma once

#include <string>
#include <string_view>

namespace kelvard {

// The character creation board.
class CharacterCreation {
 public:
  // Word-wraps a text for 3D text objects at about maxLineLength characters.
  static std::string FormatString(std::string_view text, int maxLineLength);
};

}  // namespace kelvard
