/*
 * Pins down the numbers behind a career: ageing, experience and glory, mostly as tables of values
 * on either side of a threshold. Ageing and experience depend on a rule version, so the same
 * points or level can give different results for different careers. One test draws the ageing page
 * through the shared GUI context and taps its button, to show that the age is recorded by the tap
 * and not by drawing. The perk glory test swaps in small catalogues, so that its sums can be
 * traced to single perks.
 */
#include "RulesTestSupport.h"
#include "core/CareerData.h"
#include "rules/Equipment.h"
#include "platform/engine/Application.h"
#include "platform/gui/GUI.h"
#include "platform/gui/GuiContext.h"
#include "rules/Aging.h"
#include "rules/Experience.h"
#include "rules/Glory.h"
#include "rules/StringUtils.h"

namespace kelvard::test {
namespace {

using E = Perk::EffectType;

class CareerRulesTest : public RulesTest {};

// Version 3 reaches the first age at 30 points and another with each 10 after that, so 70 points
// give 1 + (70 - 30) / 10 = 5. Version 2 reaches its first two ages at 24 and 32, while version 1
// needs 75 for the first.
TEST_F(CareerRulesTest, AgeingThresholdsByCareerVersion) {
  struct Case {
    int version;
    int points;
    int amount;
  };
  const Case cases[] = {
      {3, 29, 0}, {3, 30, 1}, {3, 39, 1}, {3, 40, 2}, {3, 45, 2}, {3, 70, 5}, {3, 0, 0},
      {2, 23, 0}, {2, 24, 1}, {2, 32, 2}, {1, 74, 0}, {1, 75, 1}, {0, 100, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Aging::GetAgingAmountForPoints(c.points, c.version), c.amount)
        << "version " << c.version << ", " << c.points << " points";
  }
  // The inverse direction: the points at which an age begins. An amount of zero or less needs 0
  // points.
  EXPECT_EQ(Aging::GetAgingPointsToAgeAmount(1, 3), 30);
  EXPECT_EQ(Aging::GetAgingPointsToAgeAmount(2, 3), 40);
  EXPECT_EQ(Aging::GetAgingPointsToAgeAmount(1, 2), 24);
  EXPECT_EQ(Aging::GetAgingPointsToAgeAmount(1, 1), 75);
  EXPECT_EQ(Aging::GetAgingPointsToAgeAmount(0, 3), 0);
  EXPECT_EQ(Aging::GetAgingPointsToAgeAmount(-2, 1), 0);
  // The threshold of every age really reaches that age.
  for (int version = 1; version <= 3; ++version) {
    for (int amount = 1; amount <= 10; ++amount) {
      // The pair of checks shows that the threshold is exact and not merely sufficient: for age 2
      // in version 3, 40 points give 2 while 39 still give 1.
      const int points = Aging::GetAgingPointsToAgeAmount(amount, version);
      EXPECT_EQ(Aging::GetAgingAmountForPoints(points, version), amount) << version << "/" << amount;
      EXPECT_LT(Aging::GetAgingAmountForPoints(points - 1, version), amount) << version << "/" << amount;
    }
  }
}

// Ageing is due when the points reach an age beyond the one already recorded. 25 victories and an
// adjustment of 5 make 30, enough for age 1; once that is recorded, the same points are no longer
// due. With an adjustment of 4 the total is 29 and falls short.
TEST_F(CareerRulesTest, AgeingPointsAndDue) {
  CareerData career;
  CharacterData character = Character(5);
  career.version = 3;
  career.victories = 25;
  career.ageAdjustment = 5;
  EXPECT_EQ(Aging::GetAgingPoints(career, character), 30);
  EXPECT_TRUE(Aging::IsAging(career, character));
  character.aging = 1;
  EXPECT_FALSE(Aging::IsAging(career, character));
  career.ageAdjustment = 4;
  character.aging = 0;
  EXPECT_FALSE(Aging::IsAging(career, character));

  career.version = 1;  // oldest careers also age by adventures, level and tier
  career.adventures = {1, 2, 3};
  // The total is 42: 25 victories, the adjustment of 4 still set from above, 6 for three
  // adventures, 5 for the level and 2 for the tier.
  EXPECT_EQ(Aging::GetAgingPoints(career, character), 25 + 4 + 6 + 5 + 2);
}

TEST_F(CareerRulesTest, AgePenaltiesAndTexts) {
  // Indexed by age. The steps are uneven, so a level has to be looked up rather than multiplied
  // out.
  const int levels[] = {0, -1, -2, -4, -6, -8, -11, -13, -15};
  for (int amount = 0; amount <= 8; ++amount) {
    EXPECT_EQ(Aging::GetAgeEffectLevel(amount, E::Speed), levels[amount]) << amount;
    EXPECT_EQ(Aging::GetAgeEffectLevel(amount, E::Stamina), levels[amount]) << amount;
  }
  EXPECT_EQ(Aging::GetAgeEffectLevel(4, E::Damage), 0);
  // A negative age counts as no penalty instead of reaching outside the table.
  EXPECT_EQ(Aging::GetAgeEffectLevel(-1, E::Speed), 0);
  // A level is worth one point of stamina but 2% of speed, so age 3 with level -4 gives -4 and
  // -0.08.
  EXPECT_FLOAT_EQ(Aging::GetAgeEffectBonus(3, E::Speed), -0.08f);
  EXPECT_FLOAT_EQ(Aging::GetAgeEffectBonus(3, E::Stamina), -4.0f);
  EXPECT_EQ(Aging::GetAgeEffectDescription(1), "-1 Stamina, -2% Speed");
  EXPECT_EQ(Aging::GetAgeEffectDescription(3), "-4 Stamina, -8% Speed");
  EXPECT_EQ(Aging::GetAgeEffectDescription(6), "-11 Stamina, -22% Speed");
  EXPECT_EQ(Aging::GetAgeEffectDescription(0), "");

  EXPECT_EQ(Aging::GetAgeTitle(0), "a Young Age");
  EXPECT_EQ(Aging::GetAgeTitle(-3), "a Young Age");
  EXPECT_EQ(Aging::GetAgeTitle(6), "Old as the Mountains");
  // Titles run out at age 6; later ages repeat the last one with a numeral of the age minus 5, so
  // 7 is II and 9 is IV.
  EXPECT_EQ(Aging::GetAgeTitle(7), "Old as the Mountains II");
  EXPECT_EQ(Aging::GetAgeTitle(9), "Old as the Mountains IV");
  EXPECT_EQ(Aging::GetAgeDescription(0), "");
  // Texts start with age 1 at index 0, and ages past the last text stay on index 5.
  EXPECT_EQ(Aging::GetAgeDescription(1), Aging::ageTexts()[0]);
  EXPECT_EQ(Aging::GetAgeDescription(7), Aging::ageTexts()[5]);

  // The age travels in the perk's tier, and the effect type is None, so the perk names no effect
  // of its own.
  const Perk age = Aging::GetAgingAsPerk(4);
  EXPECT_EQ(age.id, "aging");
  EXPECT_EQ(age.category, Perk::Category::Age);
  EXPECT_EQ(age.name, "a Very Old Age");
  EXPECT_EQ(age.tier, 4);
  EXPECT_EQ(age.effectType, E::None);
}

TEST_F(CareerRulesTest, RomanNumerals) {
  // Covers the subtractive pairs: 1000 + 900 + 90 + 4 becomes M, CM, XC, IV.
  EXPECT_EQ(StringUtils::IntToRoman(1994), "MCMXCIV");
  EXPECT_EQ(StringUtils::IntToRoman(4), "IV");
  EXPECT_EQ(StringUtils::IntToRoman(0), "");
  EXPECT_EQ(StringUtils::IntToRoman(-5), "");
}

// The GUI context and screen size are shared by the process, so the context is reset before the
// first pass and again at the end, to keep this test's input state from reaching others.
TEST_F(CareerRulesTest, ContinueOnTheAgeingPageRecordsTheAge) {
  CharacterData character;
  CareerData career;
  platform::Screen::width = 1280;
  platform::Screen::height = 720;
  auto& gui = platform::GuiContext::Current();
  gui.Reset();
  auto pass = [&](bool tap) {
    platform::GuiInput input;
    input.screenSize = {1280, 720};
    // With a height of 720 the button spans x from 0 to 576 and y from 504 to 576, so (100, 540)
    // hits it, and (-1, -1) lies outside the screen.
    input.pointer = tap ? platform::Vector2{100, 540} : platform::Vector2{-1, -1};
    // Press and release arrive in the same pass, which makes a single pass a complete tap.
    input.pointerPressed = input.pointerReleased = tap;
    gui.BeginPass(input);
    const bool pressed = Aging::DrawAgingScreen(character, career);
    gui.EndPass();
    return pressed;
  };
  // Drawing without a tap must leave the age alone, since the page can be drawn many times before
  // the player continues.
  EXPECT_FALSE(pass(false));
  EXPECT_EQ(character.aging, 0);
  EXPECT_TRUE(pass(true));  // "Continue" sits at (0, 0.7H, 0.8H, 0.1H)
  EXPECT_EQ(character.aging, 1);
  EXPECT_EQ(career.memories, (std::vector<std::string>{"AGE_ADULT"}));
  gui.Reset();
}

// The age itself keeps rising from 6 to 7; only the memory is left out.
TEST_F(CareerRulesTest, NoAgeMemoryBeyondTheLastAge) {
  CharacterData character;
  CareerData career;
  character.aging = 6;
  Aging::RecordNewAge(character, career);
  EXPECT_EQ(character.aging, 7);
  EXPECT_TRUE(career.memories.empty());
}

// The values are totals since the start and not costs per level: in version 3, level n needs 150 *
// n * (n - 1), so level 4 needs 1800 and level 18 needs 45900. The requirement for the next level
// at 17 is therefore the same number as the one for level 18.
TEST_F(CareerRulesTest, ExperienceByVersion) {
  EXPECT_EQ(Experience::GetExpForNextLevel(1, 1), 380);
  EXPECT_EQ(Experience::GetExpForNextLevel(1, 2), 300);
  EXPECT_EQ(Experience::GetExpForNextLevel(17, 3), 45900);
  EXPECT_EQ(Experience::GetExpForLevel(2, 3), 300);
  EXPECT_EQ(Experience::GetExpForLevel(3, 3), 900);
  EXPECT_EQ(Experience::GetExpForLevel(4, 3), 1800);
  EXPECT_EQ(Experience::GetExpForLevel(18, 3), 45900);

  CareerData career;
  career.experience = 1000000;
  EXPECT_TRUE(Experience::CanLevelUp(career, Character(17)));
  // Level 18 is the cap, so even a surplus of experience does not raise it.
  EXPECT_FALSE(Experience::CanLevelUp(career, Character(18)));
  EXPECT_FALSE(Experience::CanLevelUp(career, Character(0)));  // nothing needed is nothing to reach
  career.experience = 299;
  EXPECT_FALSE(Experience::CanLevelUp(career, Character(1)));
  career.experience = 300;
  EXPECT_TRUE(Experience::CanLevelUp(career, Character(1)));
}

// A border belongs to the higher level: 1199 is still 0 and 1200 is 1. Negative glory stays at
// level 0, and glory beyond 145600 stays at 8.
TEST_F(CareerRulesTest, GloryLevelsAtTheirBorders) {
  struct Case {
    int glory;
    int level;
    const char* word;
  };
  const Case cases[] = {
      {-50, 0, "Mundane"},        {0, 0, "Mundane"},         {1199, 0, "Mundane"},        {1200, 1, "Ordinary"},
      {3999, 1, "Ordinary"},      {4000, 2, "Impressive"},   {8000, 3, "Notable"},        {13999, 3, "Notable"},
      {14000, 4, "Extraordinary"}, {33600, 5, "Heroic"},     {47999, 5, "Heroic"},        {48000, 6, "Legendary"},
      {88000, 7, "Eternal"},      {145599, 7, "Eternal"},    {145600, 8, "Godlike"},      {5000000, 8, "Godlike"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Glory::GetGloryLevel(c.glory), c.level) << c.glory;
    EXPECT_EQ(Glory::GetGloryDescription(c.glory), c.word) << c.glory;
  }
}

// Combat glory scales with the third argument, 700 * 0.25 = 175, and the last argument changes
// nothing for this pair. Wealth below 100 earns none, and growth is less than proportional: fifty
// times the wealth, 5000, brings ten times the glory.
TEST_F(CareerRulesTest, FightAndWealthGlory) {
  const CharacterData three = Character(3), four = Character(4);
  EXPECT_EQ(Glory::GetCombatGlory(three, four, 1.0f, true), 700);
  EXPECT_EQ(Glory::GetCombatGlory(three, four, 1.0f, false), 700);
  EXPECT_EQ(Glory::GetCombatGlory(three, four, 0.25f, true), 175);
  EXPECT_FLOAT_EQ(Glory::GetGloryFactor(three, four, 0.5f), 3.5f);
  EXPECT_EQ(Glory::GetWealthGlory(99), 0);
  EXPECT_EQ(Glory::GetWealthGlory(100), 100);
  EXPECT_EQ(Glory::GetWealthGlory(5000), 1000);
}

TEST_F(CareerRulesTest, PerkGloryFactors) {
  UseCatalogue(Line("all", 5, 1, "AllGlory", "Tired") + Line("fight", 5, 1, "CombatGlory", "Always") +
               Line("death", 5, 1, "DeathGlory", "Always") + Line("glory_cause", 7, 3, "CombatGlory", "ForGlory") +
               Line("dark_death", 5, 1, "DeathGlory", "VsDarkness"));
  CharacterData c = Character(1, {"all", "fight", "death", "glory_cause", "dark_death"});
  // AllGlory (0.1 when tired) counts whatever its condition; combat and death
  // glory only when met before the fight.
  EXPECT_NEAR(Glory::GetPerkGloryFactor(c, nullptr, true, false, nullptr), 0.1f + 0.1f, 1e-6f);
  // Passing false as the third argument lets death glory in, which adds 0.05 for the perk "death";
  // "dark_death" still lacks its opponent.
  EXPECT_NEAR(Glory::GetPerkGloryFactor(c, nullptr, false, false, nullptr), 0.1f + 0.1f + 0.05f, 1e-6f);
  const TagList glory{Adventure::Tag::MotivationGlory};
  // The cause tag adds 0.3 for "glory_cause", and death glory is out again because the third
  // argument is true.
  EXPECT_NEAR(Glory::GetPerkGloryFactor(c, nullptr, true, true, &glory), 0.1f + 0.1f + 0.3f, 1e-6f);
  CharacterData dark;
  dark.clan = Clan::Darkness;
  // An opponent of the Darkness clan meets the condition of "dark_death", which adds 0.2.
  EXPECT_NEAR(Glory::GetPerkGloryFactor(c, &dark, false, false, nullptr), 0.1f + 0.1f + 0.05f + 0.2f, 1e-6f);

  UseCatalogue(Line("adv", 5, 1, "AllGlory", "Always"));
  // Returns a multiplier, 1 plus the bonus, whereas GetPerkGloryFactor returns the bare sum.
  EXPECT_FLOAT_EQ(Glory::GetPerkAdventureGloryFactor(Character(1, {"adv"})), 1.05f);
  CharacterData withItem;
  // Perks on equipment count as well as the character's own. This one comes from the equipment
  // lookup, as the catalogue set above lists only "adv".
  withItem.equipmentPerks.push_back(*Equipment::GetEquipmentPerk("sword_gold"));
  EXPECT_FLOAT_EQ(Glory::GetPerkAdventureGloryFactor(withItem), 1.05f);
}

}  // namespace
}  // namespace kelvard::test
