#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/Clan.h"
#include "rules/Perk.h"

namespace kelvard {

class CareerData;
class CharacterData;

// Ageing: points from the career, the ages they reach, each age's penalty and
// texts, and the page that records a new age.
class Aging {
 public:
  static const std::array<std::string, 7>& ageNames();
  static const std::array<std::string, 6>& ageTexts();
  static const std::array<std::string, 7>& ageMemories();
  static const std::array<Clan, 3>& agelessClans();
  static bool IsAgeless(Clan clan);

  // The factor that turns points into ages for a career format version.
  static float GetAgingFactor(int version);

  static int GetAgingPoints(const CareerData& career, const CharacterData& character);
  static int GetAgingAmount(const CareerData& career, const CharacterData& character);
  static int GetAgingAmountForPoints(int points, int version);
  static int GetAgingPointsToAgeAmount(int amount, int version);
  static bool IsAging(const CareerData& career, const CharacterData& character);

  static std::string GetAgeTitle(int amount);
  static std::string GetAgeDescription(int amount);
  static std::string GetAgeEffectDescription(int amount);
  static int GetAgeEffectLevel(int amount, Perk::EffectType effectType);
  static float GetAgeEffectBonus(int amount, Perk::EffectType effectType);
  static Perk GetAgingAsPerk(int amount);

  // Draws the ageing page for one GUI pass with the overlay's two pictures.
  // Returns true in the pass in which "Continue" was pressed; the new age and
  // its memory are recorded then, and the overlay hands back to the adventure.
  static bool DrawAgingScreen(CharacterData& character, CareerData& career, std::string_view background = {},
                              std::string_view agingImage = {});
  // What "Continue" records: one more age and that age's memory.
  static void RecordNewAge(CharacterData& character, CareerData& career);
};

}  // namespace kelvard
