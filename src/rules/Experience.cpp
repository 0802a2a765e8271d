/*
 * Computes the total experience each level takes and whether a career has enough for the next one.
 */
#include "rules/Experience.h"

#include "core/CareerData.h"
#include "core/CharacterData.h"

namespace kelvard {

int Experience::GetExpStep(int dataVersion) { return dataVersion < 2 ? 190 : 150; }

int Experience::GetExpForLevel(int level, int dataVersion) { return level * (level - 1) * GetExpStep(dataVersion); }

// Equals GetExpForLevel(currentLevel + 1): with a step of 150, level 2 takes 300 in total and
// level 3 takes 900.
int Experience::GetExpForNextLevel(int currentLevel, int dataVersion) {
  return currentLevel * (currentLevel + 1) * GetExpStep(dataVersion);
}

bool Experience::CanLevelUp(const CareerData& career, const CharacterData& character) {
  if (character.level >= kMaxLevel) return false;
  const int need = GetExpForNextLevel(character.level, career.version);
  return need > 0 && career.experience >= need;
}

}  // namespace kelvard
