#include "menus/CharacterCreation.h"

#include "core/StringSplit.h"

namespace kelvard {

std::string CharacterCreation::FormatString(std::string_view text, int maxLineLength) {
  const std::vector<std::string> words = text::Split(text, " ", true);
  std::string out;
  int lineLength = 0;
  bool first = true;
  for (const std::string& piece : words) {
    if (first) {
      // The first word stands as written and does not count towards the line.
      out += piece;
      first = false;
      continue;
    }
    const std::string word = text::Trim(piece);
    if (word.find('\n') != std::string::npos) {
      out += " " + word;
      lineLength = 0;
      continue;
    }
    const int count = lineLength + static_cast<int>(word.size()) + 1;
    if (count > maxLineLength) {
      out += "\n" + word;
      lineLength = 0;
    } else {
      out += " " + word;
      lineLength = count;
    }
  }
  return out;
}

}  // namespace kelvard
