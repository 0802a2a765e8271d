#pragma once

#include <optional>
#include <string>
#include <vector>

#include "career/Adventure.h"

namespace kelvard {

// The spoken name of the place a fight was fought at, as a chronicle would
// put it ("the Hillfort"), from the fighting-place tags of a choice.
class CombatSceneNameRenderer {
 public:
  // The place name of the first tag that names a fighting place; none when no
  // tag does (CombatEmpty and CombatRandom name no place).
  static std::optional<std::string> GetSceneName(const std::vector<Adventure::Tag>& tags);
};

}  // namespace kelvard
