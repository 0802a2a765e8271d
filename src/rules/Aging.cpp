/*
 * Works out how old a career has made a character and what that age costs. Career points times a
 * version's factor give the age reached, while the character's aging field holds the age already
 * recorded. When the first is ahead, the page shows the next age and its button records a single
 * step, so a character several ages behind needs the page several times. The same age number picks
 * titles, texts, memories and penalties.
 */
#include "rules/Aging.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "platform/engine/Application.h"
#include "platform/engine/Math.h"
#include "platform/gui/GUI.h"
#include "rules/StringUtils.h"

namespace kelvard {

const std::array<std::string, 7>& Aging::ageNames() {
  static const std::array<std::string, 7> table{"a Young Age",   "Adult Age",      "Middle-Age",
                                                "an Old Age",    "a Very Old Age", "an Ancient Age",
                                                "Old as the Mountains"};
  return table;
}

// Entry i belongs to age i + 1, because age 0 has no text; the names and memories start at age 0
// instead.
const std::array<std::string, 6>& Aging::ageTexts() {
  static const std::array<std::string, 6> table{
      "No longer young, you have begun to feel the effects of age upon you",
      "Your body no longer has the same kind fire in it as it used to have",
      "Age has caught up with you, and your limbs have become stiff",
      "The effects of Deep Time are upon you, and people whisper of magic potions when discussing your age",
      "You have outlived the generation of your grandchildren",
      "Only the mountains have seen you in your youth"};
  return table;
}

const std::array<std::string, 7>& Aging::ageMemories() {
  static const std::array<std::string, 7> table{"AGE_YOUNG", "AGE_ADULT",   "AGE_MIDDLE-AGE", "AGE_OLD",
                                                "AGE_VERY_OLD", "AGE_ANCIENT", "AGE_MOUNTAINS"};
  return table;
}

const std::array<Clan, 3>& Aging::agelessClans() {
  static const std::array<Clan, 3> table{Clan::Evil, Clan::Darkness, Clan::Brightness};
  return table;
}

// The point and age calculations do not ask this, so a caller that wants to exempt a clan must
// check it separately.
bool Aging::IsAgeless(Clan clan) {
  const auto& clans = agelessClans();
  return std::find(clans.begin(), clans.end(), clan) != clans.end();
}

// One step of age takes 25 points below version 2, 8 points in version 2 and 10 points after that.
float Aging::GetAgingFactor(int version) {
  if (version < 2) return 0.04f;
  if (version == 2) return 0.125f;
  return 0.1f;
}

// Before version 2 the adventures, level and tier count too: 30 victories, no adjustment, 20
// adventures, level 8 and tier 2 make 30 + 40 + 8 + 2 = 80 points.
int Aging::GetAgingPoints(const CareerData& career, const CharacterData& character) {
  int points = career.victories + career.ageAdjustment;
  if (career.version < 2) {
    points += 2 * static_cast<int>(career.adventures.size()) + character.level + character.Tier();
  }
  return points;
}

// The first two whole steps are free. In version 3, 35 points give 3.5, floored to 3, so age 1;
// anything under three steps stays at age 0.
int Aging::GetAgingAmountForPoints(int points, int version) {
  const float product = GetAgingFactor(version) * static_cast<float>(points);
  return std::max(0, static_cast<int>(std::floor(product)) - 2);
}

int Aging::GetAgingAmount(const CareerData& career, const CharacterData& character) {
  return GetAgingAmountForPoints(GetAgingPoints(career, character), career.version);
}

// The inverse of GetAgingAmountForPoints, rounded up to a whole point: age 1 in version 2 needs 3
// / 0.125 = 24 points. Change the two together, or the threshold shown and the age reached will
// disagree.
int Aging::GetAgingPointsToAgeAmount(int amount, int version) {
  if (amount <= 0) return 0;
  const float points = static_cast<float>(amount + 2) / GetAgingFactor(version);
  return static_cast<int>(std::ceil(points));
}

bool Aging::IsAging(const CareerData& career, const CharacterData& character) {
  const int amount = GetAgingAmount(career, character);
  return amount > 0 && character.aging < amount;
}

// Ages past the table keep its last name and add a numeral that starts at two: age 7 is the last
// name with the numeral for 7 - 5 = 2.
std::string Aging::GetAgeTitle(int amount) {
  const auto& names = ageNames();
  std::string title = names[static_cast<std::size_t>(std::clamp(amount, 0, 6))];
  if (amount >= 7) title += " " + StringUtils::IntToRoman(amount - 5);
  return title;
}

std::string Aging::GetAgeDescription(int amount) {
  if (amount < 1) return std::string();
  const auto& texts = ageTexts();
  return texts[static_cast<std::size_t>(std::min(amount, 6) - 1)];
}

std::string Aging::GetAgeEffectDescription(int amount) {
  if (amount <= 0) return std::string();
  const int stamina = static_cast<int>(std::abs(GetAgeEffectBonus(amount, Perk::EffectType::Stamina)));
  // The bonus is a fraction, so it is scaled to a percentage and rounded; the sign is taken off
  // because the text writes its own minus.
  const int speed = platform::math::RoundToInt(std::abs(GetAgeEffectBonus(amount, Perk::EffectType::Speed)) * 100.0f);
  return "-" + std::to_string(stamina) + " Stamina, " + "-" + std::to_string(speed) + "% Speed";
}

// The penalty steepens with age: ages 1 to 7 give -1, -2, -4, -6, -8, -11 and -13. Effects other
// than speed and stamina get 0.
int Aging::GetAgeEffectLevel(int amount, Perk::EffectType effectType) {
  const bool applies = effectType == Perk::EffectType::Speed || (effectType == Perk::EffectType::Stamina && amount > 0);
  // Nobody is younger than young: no amount below zero turns the penalty into a gain.
  if (!applies || amount <= 0) return 0;
  if (amount < 3) return -amount;
  if (amount <= 5) return -(2 * amount - 2);
  return -(2 * amount - 1);
}

float Aging::GetAgeEffectBonus(int amount, Perk::EffectType effectType) {
  return static_cast<float>(GetAgeEffectLevel(amount, effectType)) * Perk::GetEffectTypeFactor(effectType);
}

Perk Aging::GetAgingAsPerk(int amount) {
  Perk perk("aging", Perk::Category::Age, GetAgeTitle(amount), GetAgeDescription(amount));
  perk.tier = amount;
  return perk;
}

void Aging::RecordNewAge(CharacterData& character, CareerData& career) {
  character.aging += 1;
  const auto& memories = ageMemories();
  // The age has already gone up, so the first step from 0 to 1 stores the memory at index 1. Ages
  // of 7 and more still count but add no memory.
  if (character.aging >= 0 && character.aging < static_cast<int>(memories.size())) {
    const std::string& memory = memories[static_cast<std::size_t>(character.aging)];
    if (!memory.empty()) career.memories.push_back(memory);
  }
}

bool Aging::DrawAgingScreen(CharacterData& character, CareerData& career, std::string_view background,
                            std::string_view agingImage) {
  using platform::GUI;
  using platform::Rect;
  const float w = static_cast<float>(platform::Screen::width);
  const float h = static_cast<float>(platform::Screen::height);
  // This must match the single step RecordNewAge takes, so that the age described is the age
  // recorded.
  const int next = character.aging + 1;

  if (!background.empty()) GUI::DrawTexture(Rect{0, 0, w, h}, background);
  // A square half the screen height, flush with the right edge: on a 1600 by 900 screen it is 450
  // wide and starts at x 1150.
  if (!agingImage.empty()) GUI::DrawTexture(Rect{w - 0.5f * h, 0.25f * h, 0.5f * h, 0.5f * h}, agingImage);
  auto& skin = GUI::CurrentSkin();
  GUI::Label(Rect{0, 0.1f * h, 0.9f * w - 0.5f * h, 0.1f * h}, GetAgeTitle(next), skin.GetStyle("title"));
  GUI::Label(Rect{0.05f * w, 0.3f * h, 0.9f * w - 0.5f * h, 0.25f * h},
             GetAgeDescription(next) + "\n\n" + GetAgeEffectDescription(next));
  if (GUI::Button(Rect{0, 0.7f * h, 0.8f * h, 0.1f * h}, "Continue", skin.GetStyle("btn_8x1"))) {
    RecordNewAge(character, career);
    return true;
  }
  return false;
}

}  // namespace kelvard
