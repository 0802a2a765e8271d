#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "career/Adventure.h"

namespace kelvard {

class CareerData;
class CharacterData;

// The character sheet. Until its layout ships, opening it shows nothing and
// says so; the caller's close callback is not run, since nothing was hidden.
class CharacterMenu {
 public:
  // Whether the sheet opened (callers hide themselves only then).
  static bool Open(CareerData* career, CharacterData* character, std::function<void()> onClose, bool forOpponent,
                   CharacterData* opponent, const std::optional<std::vector<Adventure::Tag>>& tags);
};

}  // namespace kelvard
