/*
 * Checks how a fighter's combat values are worked out from the character record and the perks in
 * the data's own list. Init sets the starting values, and perks pushed or switched afterwards show
 * that the getters work from the current list. Defense and stamina are kept as a fraction of their
 * base, while health is kept as a plain number without its perks. The tests therefore change a
 * base and watch the current value follow it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "combat/CombatData.h"
#include "core/CharacterData.h"
#include "support/TestEngine.h"

namespace kelvard::test {
namespace {

using Effect = Perk::EffectType;

// The condition is Always, so the tests control the perk through its tier and isActive. A negative
// tier makes it a penalty.
Perk ActivePerk(Effect effect, int tier, bool active = true) {
  Perk perk;
  perk.id = "test_perk";
  perk.effectType = effect;
  perk.condition = Perk::Condition::Always;
  perk.tier = tier;
  perk.isActive = active;
  return perk;
}

class CombatDataTest : public ::testing::Test {
 protected:
  // Members are built in the order they are declared: the engine, then the character, then the
  // data that receives it. Moving data above character would hand it an unset pointer. The
  // selected items are cleared so that their perks do not disturb the base values.
  CombatDataTest() : character(std::make_shared<CharacterData>()), data(character) {
    character->name = "Sigrun";
    character->selectedEquipment.clear();
  }
  TestEngine engine;  // the shipped perk catalogue
  std::shared_ptr<CharacterData> character;
  CombatData data;
};

TEST_F(CombatDataTest, AFreshCharacterStartsWithTheBaseValues) {
  data.Init();
  EXPECT_FLOAT_EQ(data.baseDefense(), 20.0f);
  EXPECT_FLOAT_EQ(data.defense(), 20.0f);
  EXPECT_FLOAT_EQ(data.shieldDefense(), 20.0f);
  EXPECT_FLOAT_EQ(data.damage(), 0.0f);
  EXPECT_FLOAT_EQ(data.dominance(), 0.0f);
  EXPECT_FLOAT_EQ(data.speed(), 1.0f);
  EXPECT_EQ(data.health(), 1);
  EXPECT_EQ(data.baseHealth(), 1);
  EXPECT_FLOAT_EQ(data.stamina(), 20.0f);
  EXPECT_FLOAT_EQ(data.staminaRecovery(), 1.0f);
  EXPECT_FLOAT_EQ(data.defenseRecoverySpeed(), 1.0f);
  EXPECT_FALSE(data.hasRandomIntervalPerk);
}

TEST_F(CombatDataTest, EarlierWoundsLowerTheStartingHealth) {
  character->wounds = 2;
  data.Init();
  // The base of 1 less 2 wounds gives -1. Health is not held at zero, and the base stays as it
  // was.
  EXPECT_EQ(data.health(), -1);
  EXPECT_EQ(data.baseHealth(), 1);
}

TEST_F(CombatDataTest, AgeTakesStaminaAndSpeedButNeverAllTheStamina) {
  character->aging = 12;
  data.Init();
  EXPECT_LT(data.agingEffectSpeed, 0.0f);
  EXPECT_LT(data.agingEffectStamina, 0);
  EXPECT_GE(data.baseStamina(), 1.0f);
  EXPECT_FLOAT_EQ(data.speed(), std::max(1.0f + data.agingEffectSpeed, CombatData::kMinimumSpeed));
}

TEST_F(CombatDataTest, SpeedNeverFallsBelowTheFloor) {
  data.Init();
  // The perk is added after Init, so the floor has to hold when the speed is read, not just when
  // it is first set.
  data.perks.push_back(ActivePerk(Effect::Speed, -100));
  EXPECT_FLOAT_EQ(data.speed(), CombatData::kMinimumSpeed);
}

TEST_F(CombatDataTest, AnUnknownPerkIdAddsNothing) {
  character->perks = {"no_such_perk_anywhere", ""};
  data.Init();
  EXPECT_TRUE(data.perks.empty() || data.perks.size() == character->equipmentPerks.size());
  EXPECT_FLOAT_EQ(data.defense(), 20.0f);
  EXPECT_EQ(data.health(), 1);
}

TEST_F(CombatDataTest, ValuesFollowTheActivePerksOfTheirType) {
  data.Init();
  data.perks.push_back(ActivePerk(Effect::Damage, 3));
  // This one is inactive and must add nothing, so the damage below equals the strength of tier 3
  // alone.
  data.perks.push_back(ActivePerk(Effect::Damage, 2, false));
  data.perks.push_back(ActivePerk(Effect::Dominance, -1));
  EXPECT_FLOAT_EQ(data.damage(), Perk::GetEffectStrength(Effect::Damage, Perk::Condition::Always, 3));
  EXPECT_FLOAT_EQ(data.dominance(), Perk::GetEffectStrength(Effect::Dominance, Perk::Condition::Always, -1));
  EXPECT_FLOAT_EQ(data.GetPerkEffect(Effect::Defense), 0.0f);
}

TEST_F(CombatDataTest, ABaseRaisedByAPerkRaisesTheCurrentValueInProportion) {
  data.Init();
  data.SetDefense(10.0f);  // half
  data.perks.push_back(ActivePerk(Effect::Defense, 10));
  const float base = data.baseDefense();
  EXPECT_GT(base, 20.0f);
  // Setting 10 of 20 stored the fraction 0.5, so a larger base gives half of that base. With the
  // perk off, the base is 20 again and the value returns to 10.
  EXPECT_FLOAT_EQ(data.defense(), base * 0.5f);
  data.perks.back().isActive = false;
  EXPECT_FLOAT_EQ(data.defense(), 10.0f);
}

TEST_F(CombatDataTest, SettingHealthStoresItWithoutTheHealthPerks) {
  data.Init();
  data.perks.push_back(ActivePerk(Effect::Health, 1));
  EXPECT_EQ(data.health(), 2);
  data.SetHealth(3);
  // The perk adds 1, so setting 3 stores 3 - 1 = 2. Reading adds the perk back for 3, and gives 2
  // once it is inactive.
  EXPECT_EQ(data.storedHealth(), 2);
  EXPECT_EQ(data.health(), 3);
  data.perks.back().isActive = false;
  EXPECT_EQ(data.health(), 2);
}

TEST_F(CombatDataTest, ABaseDrivenToZeroKeepsTheFractionInsteadOfDividingByIt) {
  data.Init();
  data.SetStamina(10.0f);
  data.perks.push_back(ActivePerk(Effect::Stamina, -20));
  EXPECT_FLOAT_EQ(data.baseStamina(), 0.0f);
  // With a base of 0 there is no fraction to compute from 5, so the stored 0.5 is kept. Removing
  // the perk brings the base back to 20 and the stamina to 10.
  data.SetStamina(5.0f);
  EXPECT_TRUE(std::isfinite(data.storedStaminaFraction()));
  EXPECT_FLOAT_EQ(data.storedStaminaFraction(), 0.5f);
  data.perks.pop_back();
  EXPECT_FLOAT_EQ(data.stamina(), 10.0f);
}

TEST_F(CombatDataTest, ThePercentileHelpersInvertEachOther) {
  EXPECT_FLOAT_EQ(CombatData::GetValuePercentile(0.25f, 40.0f), 10.0f);
  // 30 of 40 is 0.75. With a base of 0, the old fraction passed first comes back unchanged.
  EXPECT_FLOAT_EQ(CombatData::GetSetValuePercentile(0.25f, 40.0f, 30.0f), 0.75f);
  EXPECT_FLOAT_EQ(CombatData::GetSetValuePercentile(0.25f, 0.0f, 30.0f), 0.25f);
}

TEST_F(CombatDataTest, CataloguePerksAndItemPerksAreLoadedAsTheFightersOwnCopies) {
  character->perks = {"elk_clan"};
  character->selectedEquipment = {"basicsword"};
  data.Init();
  ASSERT_FALSE(data.perks.empty());
  EXPECT_EQ(data.perks.front().id, "elk_clan");
  // Switching on the fighter's copy must leave the catalogue's record off, or one fighter's perk
  // would be active for others.
  data.perks.front().isActive = true;
  EXPECT_FALSE(Perk::Find("elk_clan")->isActive) << "the catalogue record is never changed";
  EXPECT_FALSE(data.HasEarlyTimePerk());
}

}  // namespace
}  // namespace kelvard::test
