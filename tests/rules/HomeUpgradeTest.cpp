/*
 * Checks how buildings are given to a character, replaced, offered and summed up in text. Each
 * building belongs to a slot, and adding one to a taken slot replaces what stood there, so a
 * character's list grows only when an empty slot is filled. Most tests work on plain CharacterData
 * with the shipped catalogue or a small one of their own. The last one runs the HomeUpgrade
 * component in the home region and checks that the player's own character receives the defaults.
 */
#include "RulesTestSupport.h"
#include "career/Region.h"
#include "core/Player.h"
#include "core/PlayerController.h"
#include "platform/engine/GameObject.h"
#include "rules/HomeUpgrade.h"

namespace kelvard::test {
namespace {

using Slot = HomeUpgrade::UpgradeSlot;

class HomeUpgradeTest : public RulesTest {
 protected:
  // GiveDefaultBuildings changes the character in place, so the copy returned here already holds
  // the three default buildings, with home_main_0 first.
  static CharacterData WithDefaults(int level = 4, std::vector<std::string> perks = {}) {
    CharacterData c = Character(level, std::move(perks));
    HomeUpgrade::GiveDefaultBuildings(c);
    return c;
  }
};

TEST_F(HomeUpgradeTest, Tables) {
  EXPECT_EQ(HomeUpgrade::slotsById().size(), 27u);
  EXPECT_EQ(HomeUpgrade::upgradeCosts().size(), 26u);
  // The fountain has a slot but no price, which fits the slot table being one row longer than the
  // cost table (27 against 26). Code that asks for a cost must be ready for an empty answer.
  EXPECT_EQ(HomeUpgrade::GetSlot("home_fountain_of_youth"), Slot::Worship);
  EXPECT_EQ(HomeUpgrade::GetUpgradeCost("home_fountain_of_youth"), std::nullopt);
  EXPECT_EQ(HomeUpgrade::GetUpgradeCost("home_worship_christian_3"), 900);
  EXPECT_EQ(HomeUpgrade::GetSlot("home_hunting_2"), Slot::HuntingWorkshop);
  EXPECT_EQ(HomeUpgrade::GetSlot("home_pool"), Slot::Undefined);
}

TEST_F(HomeUpgradeTest, DefaultBuildingsAreFreshCopiesGivenOnce) {
  auto first = HomeUpgrade::GetDefaultBuildings();
  auto second = HomeUpgrade::GetDefaultBuildings();
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0].id, "home_main_0");
  EXPECT_EQ(first[1].id, "home_gate_0");
  EXPECT_EQ(first[2].id, "home_animals_0");
  // The two lists must not share perks: activating a building in one leaves the other as it was.
  first[0].isActive = true;
  EXPECT_FALSE(second[0].isActive);

  CharacterData c = WithDefaults();
  // The helper has already given the defaults once, so a second call must add nothing and the
  // count stays at 3, not 6.
  HomeUpgrade::GiveDefaultBuildings(c);
  EXPECT_EQ(c.homeUpgrades.size(), 3u);

  // Once the catalogue is swapped the defaults are gone too, so they are looked up in the current
  // catalogue and not remembered from the calls above.
  UseCatalogue("");
  EXPECT_TRUE(HomeUpgrade::GetDefaultBuildings().empty());
}

TEST_F(HomeUpgradeTest, ShippedBuildingsReplaceTheirSlotUpwards) {
  CharacterData c = WithDefaults(9);
  // The order matters: each stage is checked against a character who already has the stage before
  // it. Three additions leave the count at 3 because each takes the place of the last, and the
  // newest one stands at the end of the list.
  for (const char* id : {"home_main_1", "home_main_2", "home_main_3"}) {
    ASSERT_TRUE(Perk::IsAllowed(*Perk::Find(id), c, false, false, false, true)) << id;
    c.AddHomeUpgrade(*Perk::Get(id));
  }
  ASSERT_EQ(c.homeUpgrades.size(), 3u);
  EXPECT_EQ(c.homeUpgrades.back().id, "home_main_3");
  EXPECT_FLOAT_EQ(Perk::GetMaximumEffectStrength(Perk::EffectType::Stamina, c), 3.0f);
}

TEST_F(HomeUpgradeTest, WhatCanStillBeBuilt) {
  CharacterData c = WithDefaults(4);
  EXPECT_TRUE(HomeUpgrade::NewBuildingsAvailable(c));  // the smokehouse needs an empty slot
  EXPECT_TRUE(HomeUpgrade::BuildingHasUpgradeAvailable(c, c.homeUpgrades[0]));

  // In this small catalogue home_main_1, which requires home_main_0, is all that is left to build.
  // It goes into the main slot, which is already taken, so nothing counts as new; the main
  // building has an upgrade waiting and the gate has none.
  UseCatalogue(Line("home_main_0", 10, 1, "None", "NonCombat") + Line("home_main_1", 10, 1, "Stamina", "Always", "home_main_0") +
               Line("home_gate_0", 10, 1, "None", "NonCombat"));
  CharacterData built;
  built.level = 4;
  built.AddHomeUpgrade(*Perk::Get("home_main_0"));
  built.AddHomeUpgrade(*Perk::Get("home_gate_0"));
  EXPECT_FALSE(HomeUpgrade::NewBuildingsAvailable(built));  // every offer goes into a built slot
  EXPECT_TRUE(HomeUpgrade::BuildingHasUpgradeAvailable(built, built.homeUpgrades[0]));
  EXPECT_FALSE(HomeUpgrade::BuildingHasUpgradeAvailable(built, built.homeUpgrades[1]));
}

TEST_F(HomeUpgradeTest, EffectSummary) {
  const std::vector<Perk> speed{Perk("a", Perk::Category::Home, "A", 1, Perk::EffectType::Speed, Perk::Condition::Always, ""),
                                Perk("b", Perk::Category::Home, "B", 1, Perk::EffectType::Speed, Perk::Condition::Always, "")};
  EXPECT_EQ(HomeUpgrade::MakeHomeUpgradePerkText(speed), "Speed +4%");
  std::vector<Perk> mixed = speed;
  mixed.insert(mixed.begin(), Perk("h", Perk::Category::Home, "H", 1, Perk::EffectType::Health, Perk::Condition::Always, ""));
  // A perk without an effect leaves no trace in the text, not even an empty entry between commas,
  // while the two Speed perks share one entry.
  mixed.push_back(Perk("n", Perk::Category::Home, "N", 1, Perk::EffectType::None, Perk::Condition::Always, ""));
  mixed.push_back(Perk("m", Perk::Category::Home, "M", 1, Perk::EffectType::Money, Perk::Condition::NonCombat, ""));
  EXPECT_EQ(HomeUpgrade::MakeHomeUpgradePerkText(mixed), "Health +1, Speed +4%, Wealth +50%");
  EXPECT_EQ(HomeUpgrade::MakeHomeUpgradePerkText({}), "");

  // Against an opponent only what acts before the fight counts.
  std::vector<Perk> fight{Perk("t", Perk::Category::Home, "T", 1, Perk::EffectType::Damage, Perk::Condition::VsBearClan, ""),
                          Perk("d", Perk::Category::Home, "D", 1, Perk::EffectType::Defense, Perk::Condition::Always, "")};
  CharacterData bear;
  bear.clan = Clan::Bear;
  CharacterData elk;
  elk.clan = Clan::Elk;
  // The VsBearClan perk counts against the bear and drops out against the elk; the Always perk
  // counts against both.
  EXPECT_EQ(HomeUpgrade::MakeHomeUpgradePerkText(CharacterData(), fight, &bear), "Damage +4, Defense +1");
  EXPECT_EQ(HomeUpgrade::MakeHomeUpgradePerkText(CharacterData(), fight, &elk), "Defense +1");
}

TEST_F(HomeUpgradeTest, HomeSceneGivesTheDefaultsToThePlayersCharacter) {
  TestEngine engine;
  Region::current = RegionId::Home;
  auto& manager = platform::GameObject::Create("GameManager");
  auto& controller = manager.AddComponent<PlayerController>();
  manager.AddComponent<Player>();
  auto character = std::make_shared<CharacterData>();
  // The controller and the test share one character, so buildings given through Player show up in
  // the pointer held here. The region is set before the frame runs, since the defaults are
  // expected in the home scene.
  controller.characterData = character;
  ASSERT_EQ(Player::GetCharacterData(), character);
  auto& home = platform::GameObject::Create("Home").AddComponent<HomeUpgrade>();
  engine.RunFrames(1);
  EXPECT_EQ(HomeUpgrade::Instance(), &home);
  EXPECT_EQ(character->homeUpgrades.size(), 3u);
  // Outside the home scene no building model is placed.
  home.SetBuildingObject("home_main_1");
  EXPECT_EQ(home.GetCurrentBuildingObject(Slot::MainBuilding), nullptr);
  // home_pool belongs to no slot, so it has no position either and the answer is null.
  EXPECT_EQ(home.GetBuildingSlotPos("home_pool"), nullptr);
}

}  // namespace
}  // namespace kelvard::test
