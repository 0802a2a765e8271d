/*
 * Builds fighters from hand-made character records and checks what the factory gives them: model,
 * animation clips, equipment, perk items and place. The fixture makes one factory and one spawn
 * point, Record makes the input, and Fighter sends it through GetCombatCharacter. Some checks read
 * the finished Warrior and others the record, because building a fighter can add items to the
 * record it was given. Display and home figures come from the same factory but are set up
 * differently, and are tested last.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "combat/CombatTestSupport.h"
#include "combat/Warrior.h"
#include "platform/physics/CharacterController.h"
#include "rules/CharacterFactory.h"

namespace kelvard::test {
namespace {

class CharacterFactoryTest : public ArenaTest {
 protected:
  void SetUp() override {
    ArenaTest::SetUp();
    // The engine is started before the perks are loaded and before the objects below are created.
    Engine();
    Perk::LoadPerks();
    factory_ = &platform::GameObject::Create("Factory").AddComponent<CharacterFactory>();
    spawn_ = &platform::GameObject::Create("Spawn");
    spawn_->transform().SetPosition({3, 0, 4});
    spawn_->transform().SetRotation(platform::Quaternion::Euler(0, 90, 0));
  }

  // The items go into selectedEquipment alone and not into the owned list, so a test can tell what
  // the factory itself adds to equipment.
  static std::shared_ptr<CharacterData> Record(std::vector<std::string> selected, std::vector<std::string> perks = {}) {
    auto data = std::make_shared<CharacterData>();
    data->name = "Hallvard";
    data->level = 3;
    data->selectedEquipment = std::move(selected);
    for (const auto& id : perks) data->AddPerk(id);
    return data;
  }

  Warrior& Fighter(const std::shared_ptr<CharacterData>& data) {
    platform::GameObject* figure = factory_->GetCombatCharacter(data, &spawn_->transform());
    EXPECT_TRUE(figure);
    return *figure->GetComponent<Warrior>();
  }

  static bool Holds(const std::vector<std::string>& list, const std::string& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
  }

  // Plain pointers to objects made through GameObject::Create; the fixture does not delete them.
  CharacterFactory* factory_ = nullptr;
  platform::GameObject* spawn_ = nullptr;
};

TEST_F(CharacterFactoryTest, TheFactoryOfTheSceneIsTheLastOneMade) {
  EXPECT_EQ(CharacterFactory::Instance(), factory_);
  // A second factory takes over Instance() as soon as its component is added, so code that goes
  // through Instance() follows the newest one.
  auto& other = platform::GameObject::Create("Other").AddComponent<CharacterFactory>();
  EXPECT_EQ(CharacterFactory::Instance(), &other);
}

TEST_F(CharacterFactoryTest, AFighterStandsAtItsSpawnPointWithFreshValuesAndItsRecord) {
  auto data = Record({"sword_basic"});
  Warrior& w = Fighter(data);
  EXPECT_EQ(w.characterDataPtr(), data);
  ASSERT_TRUE(w.combatData());
  // The same shared record must be reachable from the fighter and from its combat data, so a
  // change made through one is seen through the other.
  EXPECT_EQ(w.combatData()->character, data);
  EXPECT_EQ(w.transform().position(), (platform::Vector3{3, 0, 4}));
  EXPECT_NEAR(w.transform().eulerAngles().y, 90.0f, 0.1f);
}

TEST_F(CharacterFactoryTest, NoRecordNoFigure) {
  EXPECT_EQ(factory_->GetCombatCharacter(nullptr, &spawn_->transform()), nullptr);
  EXPECT_EQ(factory_->GetPoseCharacter(nullptr), nullptr);
  EXPECT_EQ(factory_->GetHomeCharacter(nullptr), nullptr);
}

// The items are read in order and the first weapon that decides settles the clips. A hat decides
// nothing, so hat, spear, axe gives spear clips. With the axe ahead of the spear, the result is
// the alternative careful attack. A sword or a knife also decides, for the plain clips, so the
// spear or axe behind it has no effect.
TEST_F(CharacterFactoryTest, ClipsByTheFirstWeaponThatDecides) {
  struct Case {
    std::vector<std::string> selected;
    bool spear;
    bool altCareful;
  };
  const Case cases[] = {
      {{"hat_fur", "spear_hunting", "axe_crude"}, true, false},
      {{"axe_crude", "spear_hunting"}, false, true},
      {{"mace_star"}, false, true},
      {{"sword_saex", "spear_war"}, false, false},
      {{"knife_small", "axe_bearded"}, false, false},
      {{"devil_pitchfork"}, true, false},
      {{"sword_basic"}, false, false},
  };
  for (const auto& c : cases) {
    Warrior& w = Fighter(Record(c.selected));
    // Comparing the two booleans checks both directions: spear clips where they are expected, and
    // different clips where they are not.
    EXPECT_EQ(w.guard == factory_->spearGuard, c.spear) << c.selected.front();
    EXPECT_EQ(w.attackFast == factory_->spearFast, c.spear) << c.selected.front();
    EXPECT_EQ(w.attackPower == factory_->spearPower, c.spear) << c.selected.front();
    EXPECT_EQ(w.attackCarefulFast == factory_->altCareful, c.altCareful) << c.selected.front();
  }
}

TEST_F(CharacterFactoryTest, AFighterWithoutAWeaponGetsTheBasicSword) {
  auto data = Record({"hat_fur", "beard_red"});
  Fighter(data);
  // A hat and a beard do not count as weapons, so the sword is appended, which is why it is looked
  // for at the back of the list.
  EXPECT_EQ(data->selectedEquipment.back(), "basicsword");
  auto armed = Record({"sword_fang"});
  Fighter(armed);
  EXPECT_FALSE(Holds(armed->selectedEquipment, "basicsword"));
}

TEST_F(CharacterFactoryTest, FightingStylesButNotForASpear) {
  // The three styles change different clips, so one fighter can have them together and show three
  // alternative clips at once.
  Warrior& all = Fighter(
      Record({"sword_basic"}, {"fighting_style_aggressive", "fighting_style_balanced", "fighting_style_defensive"}));
  EXPECT_EQ(all.attackPower, factory_->altPower);
  EXPECT_EQ(all.attackFast, factory_->altFast);
  EXPECT_EQ(all.guard, factory_->altGuard);
  Warrior& spear = Fighter(Record({"spear_war"}, {"fighting_style_aggressive"}));
  EXPECT_EQ(spear.attackPower, factory_->spearPower) << "a spear fighter keeps the spear power clip";
}

TEST_F(CharacterFactoryTest, PerksGrantTheirItemsAsOwnedNotSelected) {
  auto data = Record({"sword_basic"}, {"elk_clan"});
  Fighter(data);
  EXPECT_TRUE(Holds(data->equipment, "shield_elk_color"));
  EXPECT_FALSE(Holds(data->selectedEquipment, "shield_elk_color"));
  const auto owned = data->equipment.size();
  // Building from the same record a second time runs the perk's grant again. The size must stay
  // the same, or the owned list would grow with each fight.
  Fighter(data);
  EXPECT_EQ(data->equipment.size(), owned) << "an item already owned is not added again";
}

TEST_F(CharacterFactoryTest, AGeneratedOpponentIsBuiltFromItsGeneratedRecord) {
  auto base = Record({"sword_basic"});
  // This name makes the factory build from a generated record instead of the one passed in. The
  // base name survives as genericKey, which links the new record to its origin.
  base->name = "_clanless_raider";
  Warrior& w = Fighter(base);
  ASSERT_TRUE(w.characterDataPtr());
  EXPECT_NE(w.characterDataPtr(), base);
  EXPECT_EQ(w.characterDataPtr()->genericKey, base->name);
  EXPECT_EQ(w.characterDataPtr()->clan, Clan::Clanless);
  // Searching backwards from position 0 can match just the first character, so the result is 0
  // exactly when the name starts with an underscore.
  EXPECT_NE(w.characterDataPtr()->name.rfind('_', 0), 0u) << "a generated opponent has a name of its own";
}

// A model that exists wins over gender. With no model, or one that cannot be found, gender picks
// the base template, so the unknown model below still gives the female one.
TEST_F(CharacterFactoryTest, ModelsByRecordWithTheBaseModelForTheUnknown) {
  CharacterData data;
  EXPECT_EQ(factory_->GetCharacterTemplate(data), factory_->baseCharacterTemplate);
  data.gender = Gender::Female;
  EXPECT_EQ(factory_->GetCharacterTemplate(data), factory_->baseFemaleCharacterTemplate);
  data.model = "brother_test";
  EXPECT_EQ(factory_->GetCharacterTemplate(data), "CharacterModels/brother_test");
  data.model = "no_such_model";
  EXPECT_EQ(factory_->GetCharacterTemplate(data), factory_->baseFemaleCharacterTemplate);
  // A path that leads out of the model folder gets the same fallback as an unknown name, although
  // it is written like a scene path.
  data.model = "../Scenes/Arena";
  EXPECT_EQ(factory_->GetCharacterTemplate(data), factory_->baseFemaleCharacterTemplate);
}

TEST_F(CharacterFactoryTest, AWomansWornItemsAreSmallerButNotHerWeaponAndShield) {
  platform::GameObject* hat = CharacterFactory::GetEquipment("hat_fur", true);
  // The spaces around the id are deliberate: the lookup must still find the sword.
  platform::GameObject* sword = CharacterFactory::GetEquipment(" sword_basic ", true);
  platform::GameObject* shield = CharacterFactory::GetEquipment("shield_elk", true);
  platform::GameObject* manHat = CharacterFactory::GetEquipment("hat_fur", false);
  ASSERT_TRUE(hat && sword && shield && manHat);
  EXPECT_FLOAT_EQ(hat->transform().localScale.x, 0.9f);
  EXPECT_FLOAT_EQ(sword->transform().localScale.x, 1.0f);
  EXPECT_FLOAT_EQ(shield->transform().localScale.x, 1.0f);
  EXPECT_FLOAT_EQ(manHat->transform().localScale.x, 1.0f);
}

TEST_F(CharacterFactoryTest, AMissingItemIsLoggedAndNothingIsMade) {
  // The capture is created before the call so that it is there when the message is logged.
  LogCapture log;
  EXPECT_EQ(CharacterFactory::GetEquipment("sword_of_nowhere", false), nullptr);
  EXPECT_TRUE(log.Contains("Could not load equipment sword_of_nowhere"));
  EXPECT_FALSE(CharacterFactory::GetEquipmentTemplate("../GameManager"));
  EXPECT_EQ(CharacterFactory::GetEquipmentTemplate("hat_fur"), "Equipment/hat_fur");
}

TEST_F(CharacterFactoryTest, ADisplayFigureNeitherActsNorMoves) {
  // The style perk shows that a display figure still gets its alternative clips, although its
  // warrior and its controller are both switched off.
  platform::GameObject* figure = factory_->GetPoseCharacter(Record({"sword_basic"}, {"fighting_style_balanced"}));
  ASSERT_TRUE(figure);
  auto* w = figure->GetComponent<Warrior>();
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->enabled());
  EXPECT_EQ(w->attackFast, factory_->altFast);
  auto* controller = figure->GetComponent<platform::CharacterController>();
  ASSERT_TRUE(controller);
  EXPECT_FALSE(controller->enabled());
}

TEST_F(CharacterFactoryTest, AHomeFigureKeepsItsClips) {
  // Both the spear and the style would change the clips of a combat fighter. Here neither may, yet
  // the figure still has combat data.
  platform::GameObject* figure = factory_->GetHomeCharacter(Record({"spear_war"}, {"fighting_style_balanced"}));
  ASSERT_TRUE(figure);
  auto* w = figure->GetComponent<Warrior>();
  ASSERT_TRUE(w);
  EXPECT_NE(w->attackFast, factory_->altFast);
  EXPECT_NE(w->guard, factory_->spearGuard);
  EXPECT_TRUE(w->combatData());
}

}  // namespace
}  // namespace kelvard::test
