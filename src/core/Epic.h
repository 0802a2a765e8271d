#pragma once

#include <array>

namespace kelvard {

class CharacterData;

// Epic points earned by a finished life, and the sauna's price per wound.
class Epic {
 public:
  static constexpr std::array<int, 9> gainsPerGloryLevel{0, 5, 10, 20, 30, 40, 50, 75, 100};

  static int GetEpicPointsForCareer(int careerGlory);
  static int GetHealingCost(const CharacterData& character);
};

}  // namespace kelvard
