#pragma once

#include <string>

namespace kelvard {

// The funeral of a finished life: its obituary, statistics and graveyard.
class Funeral {
 public:
  // The scene a dead character is taken to.
  static std::string GetFuneralScene();
};

}  // namespace kelvard
