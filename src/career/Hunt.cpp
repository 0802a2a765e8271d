/*
 * Works out what a hunt outcome pays a character and words it in one line. The overloads without a
 * parameter fetch the current character and pass it to those that do the arithmetic. For two or
 * more animals the text calls the same reward methods as the payout, so both give the same amounts
 * for the same character.
 */
#include "career/Hunt.h"

#include "core/CharacterData.h"
#include "core/Player.h"
#include "platform/engine/Math.h"
#include "rules/Perk.h"

namespace kelvard {
namespace {

// Single precision as every other reward of the game is multiplied.
int Scaled(int amount, float strength) {
  // Ties go to the even number: one rabbit at 10 with strength 0.25 gives 12.5, which becomes 12.
  return platform::math::RoundToInt(static_cast<float>(amount) * (1.0f + strength));
}

}  // namespace

int HuntRewardContainer::GetRewardMoney() const { return GetRewardMoney(Player::GetCharacterData().get()); }

int HuntRewardContainer::GetRewardGlory() const { return GetRewardGlory(Player::GetCharacterData().get()); }

int HuntRewardContainer::GetRewardMoney(const CharacterData* character) const {
  // Equipment does not make a hunt pay better; perks and buildings do.
  const float strength =
      character ? Perk::GetMaximumEffectStrength(Perk::EffectType::Money, character->perks) +
                      Perk::GetMaximumEffectStrength(Perk::EffectType::Money, character->homeUpgrades)
                : 0.0f;
  // Multiplied by the count before rounding, so a fraction is rounded once: three buckets at 5
  // with strength 0.25 give 18.75 and pay 19, not 3 times 6.
  return Scaled(baseReward.money * count, strength);
}

int HuntRewardContainer::GetRewardGlory(const CharacterData* character) const {
  // Without a character the strength is 0 and the plain worth is paid.
  const float strength = character ? Perk::GetMaximumEffectStrength(Perk::EffectType::AllGlory, *character) : 0.0f;
  return Scaled(baseReward.glory * count, strength);
}

std::string HuntRewardContainer::ToString() const { return ToString(Player::GetCharacterData().get()); }

std::string HuntRewardContainer::ToString(const CharacterData* character) const {
  if (count <= 0) return {};
  if (count == 1) {
    // A single animal is shown at its plain worth.
    std::string text = baseReward.nameSingle + " - ";
    if (baseReward.money > 0) text += "$" + std::to_string(baseReward.money);
    if (baseReward.glory > 0) text += " +" + std::to_string(baseReward.glory) + " Glory";
    return text;
  }
  std::string text = std::to_string(count) + " " + baseReward.namePlural + " - ";
  if (const int money = GetRewardMoney(character); money > 0) text += "$" + std::to_string(money);
  if (const int glory = GetRewardGlory(character); glory > 0) text += " +" + std::to_string(glory) + " Glory";
  return text;
}

// Upper end of the random draw and divisor for the chances on the cards; 0 for a hunt without
// rewards.
int Hunt::TotalWeight() const {
  int total = 0;
  for (const auto& reward : rewards) total += reward.weight;
  return total;
}

}  // namespace kelvard
