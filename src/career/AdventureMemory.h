#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace kelvard {

// Memory ids with behaviour of their own in the adventures.
struct AdventureMemory {
  // Married in an adventure: each counts towards the ladies' man achievement.
  static constexpr std::array<std::string_view, 4> LadiesManMemories{"MARRIED_BEARBERRY", "MARRIED_PRECIOUS",
                                                                     "MARRIED_FALLOW", "MARRIED_DAYLIGHT"};
  // The life ends at once; the funeral names them.
  static constexpr std::array<std::string_view, 3> GameOverMemories{"RETIREMENT", "FINAL_PILGRIMAGE",
                                                                    "SUMMONED_HOME"};
  // Not remembered: the home's buildings are lost instead.
  static constexpr std::string_view HomeRaided = "HOME_RAIDED";

  static bool IsLadiesMan(std::string_view memory) {
    return std::find(LadiesManMemories.begin(), LadiesManMemories.end(), memory) != LadiesManMemories.end();
  }
  static bool IsGameOver(std::string_view memory) {
    return std::find(GameOverMemories.begin(), GameOverMemories.end(), memory) != GameOverMemories.end();
  }
};

}  // namespace kelvard
