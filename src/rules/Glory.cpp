/*
 * Turns fights, perks and money into glory, and a glory total into a level from 0 to 8 with its
 * word. The thresholds and words are parallel tables indexed by that level, so they must keep the
 * same length and order.
 */
#include "rules/Glory.h"

#include <algorithm>

#include "core/CharacterData.h"
#include "platform/engine/Math.h"

namespace kelvard {

const std::array<int, 9>& Glory::gloryLevelThresholds() {
  static const std::array<int, 9> table{0, 1200, 4000, 8000, 14000, 33600, 48000, 88000, 145600};
  return table;
}

const std::array<std::string, 9>& Glory::gloryLevelWords() {
  static const std::array<std::string, 9> table{"Mundane", "Ordinary",  "Impressive", "Notable", "Extraordinary",
                                                "Heroic",  "Legendary", "Eternal",    "Godlike"};
  return table;
}

float Glory::GetGloryFactor(const CharacterData& character, const CharacterData& opponent, float gloryFactor) {
  return static_cast<float>(opponent.level + character.level) * gloryFactor;
}

// Levels 5 and 6 with a factor of 0.5 give 11 * 0.5 * 100 = 550.
int Glory::GetCombatGlory(const CharacterData& character, const CharacterData& opponent, float gloryFactor,
                          bool /*isVictory*/) {
  return platform::math::RoundToInt(100.0f * GetGloryFactor(character, opponent, gloryFactor));
}

float Glory::GetPerkGloryFactor(const CharacterData& character, const CharacterData* opponent, bool isVictory,
                                bool /*gloriousDeath*/, const TagList* tags) {
  float sum = 0.0f;
  auto add = [&](const Perk& perk) {
    // AllGlory counts unconditionally. CombatGlory must be active for this fight, and DeathGlory
    // must be active and the fight not won.
    const bool counts =
        perk.effectType == Perk::EffectType::AllGlory ||
        ((perk.effectType == Perk::EffectType::CombatGlory ||
          (perk.effectType == Perk::EffectType::DeathGlory && !isVictory)) &&
         Perk::IsActiveBeforeCombat(perk, character, opponent, tags));
    if (counts) sum += Perk::GetEffectStrength(perk);
  };
  // Learned perks are stored as ids and looked up, with unknown ids skipped; equipment and home
  // perks are stored whole.
  for (const std::string& id : character.perks) {
    if (const Perk* perk = Perk::Find(id)) add(*perk);
  }
  for (const Perk& perk : character.equipmentPerks) add(perk);
  for (const Perk& perk : character.homeUpgrades) add(perk);
  return sum;
}

float Glory::GetPerkAdventureGloryFactor(const CharacterData& character) {
  return 1.0f + Perk::GetMaximumEffectStrength(Perk::EffectType::AllGlory, character);
}

// Below 100 money brings nothing; from there each coin is one glory, up to 1000.
int Glory::GetWealthGlory(int money) { return money < 100 ? 0 : std::min(money, 1000); }

// The highest bound reached wins: 5000 passes 4000 but not 8000, so it is level 2, and negative
// glory stays at 0.
int Glory::GetGloryLevel(int glory) {
  const auto& thresholds = gloryLevelThresholds();
  int level = 0;
  for (int i = 1; i <= kMaxGloryLevel; ++i) {
    if (glory >= thresholds[static_cast<std::size_t>(i)]) level = i;
  }
  return level;
}

std::string Glory::GetGloryDescription(int glory) {
  return gloryLevelWords()[static_cast<std::size_t>(GetGloryLevel(glory))];
}

}  // namespace kelvard
