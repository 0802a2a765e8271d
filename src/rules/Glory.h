#pragma once

#include <array>
#include <string>

#include "rules/Perk.h"

namespace kelvard {

class CharacterData;

// Glory of fights, adventures and wealth, and the glory levels with their words.
class Glory {
 public:
  static constexpr int kMaxGloryLevel = 8;
  // Lower bound of each glory level (level 0 starts below the first bound).
  static const std::array<int, 9>& gloryLevelThresholds();
  static const std::array<std::string, 9>& gloryLevelWords();

  static float GetGloryFactor(const CharacterData& character, const CharacterData& opponent, float gloryFactor);
  static int GetCombatGlory(const CharacterData& character, const CharacterData& opponent, float gloryFactor,
                            bool isVictory);
  static float GetPerkGloryFactor(const CharacterData& character, const CharacterData* opponent, bool isVictory,
                                  bool gloriousDeath, const TagList* tags);
  static float GetPerkAdventureGloryFactor(const CharacterData& character);
  static int GetWealthGlory(int money);
  static int GetGloryLevel(int glory);
  static std::string GetGloryDescription(int glory);
};

}  // namespace kelvard
