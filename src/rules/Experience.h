/*
 * Declares the experience curve, which depends on the data version, and its level cap.
 */
#pragma once

namespace kelvard {

class CareerData;
class CharacterData;

// Experience needed per level.
class Experience {
 public:
  // From this level on CanLevelUp refuses, whatever the experience.
  static constexpr int kMaxLevel = 18;

  static int GetExpStep(int dataVersion);
  static int GetExpForLevel(int level, int dataVersion);
  static int GetExpForNextLevel(int currentLevel, int dataVersion);
  static bool CanLevelUp(const CareerData& career, const CharacterData& character);
};

}  // namespace kelvard
