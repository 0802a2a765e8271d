/*
 * Pins the arithmetic and wording of perk effects: strengths, display texts, titles, trait ids and
 * the levels a character draws from perks and age. The fixture loads the shipped catalogue before
 * each test; tests about characters then swap in a small one with UseCatalogue. That swap has to
 * come before the lookups, because a character's perk list holds only ids, which are resolved
 * against the process-wide catalogue. The numbers are worked out by hand, so a changed factor in
 * the rules fails here.
 */
#include "RulesTestSupport.h"

namespace kelvard::test {
namespace {

using E = Perk::EffectType;
using C = Perk::Condition;
using F = Perk::EffectTextFormat;

class PerkStrengthTest : public RulesTest {};

TEST_F(PerkStrengthTest, StrengthIsTypeFactorTimesTierTimesConditionFactor) {
  struct Case {
    E effect;
    C condition;
    int tier;
    float strength;
  };
  // Damage against axes at tier 2 is 1 * 2 * 3 = 6, while Speed has a type factor of 0.02, so tier
  // 1 under Always (factor 1) gives 0.02. NegativeHealth carries its minus sign in the result.
  const Case cases[] = {
      {E::Damage, C::VsAxe, 2, 6.0f},       {E::Speed, C::Always, 1, 0.02f},      {E::NegativeHealth, C::Always, 1, -1.0f},
      {E::NegativeHealth, C::Always, 2, -2.0f}, {E::ShieldDefense, C::Guard, 1, 6.0f}, {E::CombatGlory, C::ForGlory, 3, 0.3f},
      {E::Money, C::NonCombat, 1, 0.5f},    {E::Dominance, C::OnDeath, 3, 15.0f},  {E::TitleGlory, C::Always, 2, 1.0f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(Perk::GetEffectStrength(c.effect, c.condition, c.tier), c.strength)
        << ToString(c.effect) << " " << ToString(c.condition) << " " << c.tier;
  }
  // None has to stay at zero under each condition, even at tier 3, so no condition factor can leak
  // through an effect that does nothing.
  for (int condition = 0; condition < Perk::kConditionCount; ++condition) {
    EXPECT_EQ(Perk::GetEffectStrength(E::None, static_cast<C>(condition), 3), 0.0f);
  }
  // The normalized form leaves out the type's scale: Speed at tier 2 with factor 3 gives 6, not
  // 0.12. The sign of NegativeHealth survives.
  EXPECT_FLOAT_EQ(Perk::GetEffectStrengthNormalized(E::Speed, C::VsAxe, 2), 6.0f);
  EXPECT_FLOAT_EQ(Perk::GetEffectStrengthNormalized(E::NegativeHealth, C::Always, 2), -2.0f);
}

TEST_F(PerkStrengthTest, ConditionFactorsAreSpreadAsTheTableSays) {
  // Counts how many conditions share each factor. The counts add up to 77, the size of the factor
  // table, so a new condition changes both this spread and the size below.
  std::map<int, int> byFactor;
  for (int i = 0; i < Perk::kConditionCount; ++i) ++byFactor[Perk::GetConditionFactor(static_cast<C>(i))];
  EXPECT_EQ(byFactor, (std::map<int, int>{{1, 4}, {2, 36}, {3, 23}, {4, 12}, {5, 2}}));
  EXPECT_EQ(Perk::effectConditionFactors().size(), 77u);
  EXPECT_EQ(Perk::effectTypeFactors().size(), 20u);
}

TEST_F(PerkStrengthTest, EffectTexts) {
  struct Case {
    E effect;
    C condition;
    int tier;
    F format;
    const char* text;
  };
  // Texts are compared to the letter. Fractions are shown as percentages, plain amounts as they
  // are, and some effects have a sentence without a number. With effect None only the condition
  // part is left, with its leading space; ForSurvival adds no condition part at all.
  const Case cases[] = {
      {E::Damage, C::VsAxe, 2, F::Full, "+6 Damage against axes"},
      {E::CombatGlory, C::ForGlory, 3, F::Full, "+30% Glory from combat when fighting for Glory"},
      {E::Stamina, C::Tired, 1, F::NoEffectType, "+2 when tired"},
      {E::Speed, C::Always, 1, F::NoCondition, "+2% speed"},
      {E::NegativeHealth, C::Always, 2, F::Full, "-2 Health"},
      {E::None, C::Guard, 1, F::Full, " while blocking"},
      {E::Charisma, C::NonCombat, 1, F::NoEffectType, "Unlocks more dialogue options"},
      {E::Defense, C::ForSurvival, 2, F::Full, "+2 Defense"},
      {E::ShieldDefense, C::VsSameLevel, 1, F::Full, "+10 Defense while blocking VS opponents of same level"},
      {E::Money, C::NonCombat, 1, F::Full, "+50% money received"},
      {E::TitleGlory, C::Always, 1, F::Full, "+50% Epiteth Glory"},
      {E::Advance, C::Winning, 1, F::NoEffectType, "Makes the warrior's movement more aggressive when winning"},
      {E::OpponentPreview, C::Always, 1, F::NoCondition, "Makes opponent's perk selection visible"},
      {E::StaminaRecovery, C::Exhausted, 2, F::Full, "+40% stamina recovery speed when exhausted"},
  };
  for (const Case& c : cases) EXPECT_EQ(Perk::GetEffectText(c.effect, c.condition, c.tier, c.format), c.text);
  EXPECT_EQ(Perk::GetPercentileStrenghtText(E::Speed, C::Always, 1), "+2%");
  // A value cast from outside the listed effects must give an empty text.
  EXPECT_EQ(Perk::GetEffectText(static_cast<E>(25), C::Always, 1), "");
}

TEST_F(PerkStrengthTest, EffectTypeTitles) {
  EXPECT_EQ(Perk::GetEffectTypeTitle(E::Money), "Wealth");
  EXPECT_EQ(Perk::GetEffectTypeTitle(E::TitleGlory), "Epiteth Glory");
  EXPECT_EQ(Perk::GetEffectTypeTitle(E::StaminaRecovery), "Stamina Recovery");
  // Effects without a title of their own share "Other" with the out-of-range value 40.
  for (E other : {E::None, E::Advance, E::Retreat, E::Charisma, E::OpponentPreview, E::NegativeHealth, static_cast<E>(40)}) {
    EXPECT_EQ(Perk::GetEffectTypeTitle(other), "Other");
  }
  // Being a combat effect is independent of having a title: NegativeHealth is titled "Other" but
  // still counts as combat.
  EXPECT_TRUE(Perk::IsCombatEffect(E::NegativeHealth));
  EXPECT_FALSE(Perk::IsCombatEffect(E::Retreat));
  EXPECT_FALSE(Perk::IsCombatEffect(E::Advance));
}

TEST_F(PerkStrengthTest, MaximumStrengthSumsEverySourceOfTheType) {
  UseCatalogue(Line("a", 5, 1, "Speed", "VsAxe") + Line("b", 5, 2, "Speed", "Always") + Line("c", 5, 1, "Damage", "Always"));
  // The id "ghost" is not in the catalogue and must add nothing to the sum. VsAxe and Tired count
  // in full, since the maximum does not ask whether a condition holds.
  CharacterData c = Character(1, {"a", "b", "c", "ghost"});
  c.equipmentPerks.push_back(Perk("eq_x", Perk::Category::Equipment, "X", 1, E::Speed, C::Always, ""));
  c.homeUpgrades.push_back(Perk("home_y", Perk::Category::Home, "Y", 1, E::Speed, C::Tired, ""));
  // 0.06 + 0.04 from ids, 0.02 from the item, 0.04 from the building
  EXPECT_NEAR(Perk::GetMaximumEffectStrength(E::Speed, c), 0.16f, 1e-6f);
  // This overload takes only the id list, so items and buildings play no part.
  EXPECT_FLOAT_EQ(Perk::GetMaximumEffectStrength(E::Damage, c.perks), 1.0f);
  EXPECT_EQ(Perk::GetMaximumEffectStrength(E::Speed, CharacterData()), 0.0f);
}

TEST_F(PerkStrengthTest, AlwaysLevelCountsWhatActsBeforeTheFight) {
  // VsSameClan has factor 4 and Tired factor 2. The NonCombat line must appear in neither the
  // always level nor the conditional one.
  UseCatalogue(Line("same", 5, 1, "Damage", "VsSameClan") + Line("always", 5, 2, "Damage", "Always") +
               Line("tired", 5, 1, "Damage", "Tired") + Line("never", 5, 1, "Damage", "NonCombat"));
  CharacterData c = Character(1, {"same", "always", "tired", "never"});
  c.clan = Clan::Elk;
  CharacterData opponent;
  opponent.clan = Clan::Elk;
  EXPECT_EQ(Perk::GetAlwaysLevel(c, &opponent, E::Damage, nullptr), 6);     // 4 + 2
  EXPECT_EQ(Perk::GetAlwaysLevel(c, nullptr, E::Damage, nullptr), 2);       // the clan test waits for an opponent
  // Without an opponent the clan perk counts as conditional; with one of the same clan it moves to
  // the always level. The two levels therefore add up to 8 either way, 2 + 6 or 6 + 2, and nothing
  // is counted twice.
  EXPECT_EQ(Perk::GetConditionalLevel(c, E::Damage, nullptr, nullptr), 6.0f);  // 4 + 2 (tired)
  EXPECT_EQ(Perk::GetConditionalLevel(c, E::Damage, &opponent, nullptr), 2.0f);
  EXPECT_FLOAT_EQ(Perk::GetAlwaysBonus(c, &opponent, E::Damage, nullptr), 6.0f);
}

TEST_F(PerkStrengthTest, LevelsCountNegativeHealthAsNegative) {
  UseCatalogue(Line("weak", 8, 2, "NegativeHealth", "Always") + Line("stout", 5, 1, "Health", "Always") +
               Line("frail", 8, 1, "NegativeHealth", "Tired"));
  const CharacterData c = Character(1, {"weak", "stout", "frail"});
  EXPECT_EQ(Perk::GetAlwaysLevel(c, nullptr, E::NegativeHealth, nullptr), -2);
  EXPECT_EQ(Perk::GetAlwaysLevel(c, nullptr, E::Health, nullptr), 1);  // never mixed into Health
  EXPECT_EQ(Perk::GetConditionalLevel(c, E::NegativeHealth, nullptr, nullptr), -2.0f);
  // The level is already negative, so the bonus must not negate it again; that would give 2.
  EXPECT_FLOAT_EQ(Perk::GetAlwaysBonus(c, nullptr, E::NegativeHealth, nullptr), -2.0f);
}

TEST_F(PerkStrengthTest, AlwaysLevelAddsTheAgePenalty) {
  // With an empty catalogue, whatever level is left comes from age alone. Aging 3 costs 4 levels
  // of Speed and Stamina, so the penalty is not simply the aging number.
  UseCatalogue("");
  CharacterData c;
  c.aging = 3;
  EXPECT_EQ(Perk::GetAlwaysLevel(c, nullptr, E::Speed, nullptr), -4);
  EXPECT_EQ(Perk::GetAlwaysLevel(c, nullptr, E::Stamina, nullptr), -4);
  EXPECT_EQ(Perk::GetAlwaysLevel(c, nullptr, E::Damage, nullptr), 0);
  c.aging = 0;
  EXPECT_EQ(Perk::GetAlwaysLevel(c, nullptr, E::Stamina, nullptr), 0);
  EXPECT_EQ(Perk::GetConditionalLevel(c, E::Speed, nullptr, nullptr), 0.0f);
}

TEST_F(PerkStrengthTest, TraitMapsAreInTheirListedOrder) {
  std::vector<std::string> personalities;
  // Collects the ids in the map's own iteration order, which is what the comparison checks.
  for (const auto& [p, id] : Perk::personalityPerks()) personalities.push_back(id);
  EXPECT_EQ(personalities, (std::vector<std::string>{"conservative", "friendly", "impulsive", "loner", "moody",
                                                      "openminded", "organized", "selfish", "social", "stable"}));
  EXPECT_EQ(Perk::GetReligionPerk(Religion::None), "");
  EXPECT_EQ(Perk::GetReligionPerk(Religion::Worldly), "worldly");
  EXPECT_EQ(Perk::GetClanPerk(Clan::Foreigner), "foreigner");
  EXPECT_EQ(Perk::playerClanPerks()[1], "eagle_clan");
  EXPECT_TRUE(Perk::IsTraitPerk("stable"));
  // Religion None maps to an empty id, so an empty id must not pass as a trait.
  EXPECT_FALSE(Perk::IsTraitPerk(""));
  EXPECT_FALSE(Perk::IsTraitPerk("warrior"));
}

}  // namespace
}  // namespace kelvard::test
