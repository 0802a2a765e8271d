/*
 * Checks who fights in an arena and how each fighter is prepared: the player's own character, the
 * test character that stands in for it, and opponents that are generated or given. The tests set
 * the static opponent, the controller's character or the developer options, then call EnterArena
 * and read the result from Fight(). The order matters, because these settings are read while the
 * arena is set up. A second fixture covers the player's figure at home, which stands still and
 * does not fight.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "career/GenericOpponent.h"
#include "combat/AIWarrior.h"
#include "combat/CombatTestSupport.h"
#include "combat/Shield.h"
#include "combat/Warrior.h"
#include "combat/Weapon.h"
#include "platform/physics/Collider.h"
#include "rules/CharacterFactory.h"

namespace kelvard::test {
namespace {

bool Holds(const std::vector<std::string>& list, const std::string& id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

class CombatPlayerFighterTest : public ArenaTest {};

TEST_F(CombatPlayerFighterTest, TheTestCharacter) {
  Engine();
  // Passed by reference: an empty pointer is filled with a new record, while an existing record is
  // changed in place.
  std::shared_ptr<CharacterData> none;
  PlayerController::SetTestCharacter(none);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->name, "Nil the Test-Player");
  EXPECT_EQ(none->level, 1);
  EXPECT_EQ(none->perks, (std::vector<std::string>{"clanless", "christian", "honor_code"}));
  EXPECT_TRUE(Holds(none->equipment, "sword_basic"));
  EXPECT_FALSE(none->selectedEquipment.empty());

  auto seasoned = std::make_shared<CharacterData>();
  seasoned->level = 7;
  seasoned->perks = {"elk_clan", "pagan", "brave", "strong"};
  PlayerController::SetTestCharacter(seasoned);
  // The level goes from 7 back to 1, while the four perks it had stay in front of the one added.
  EXPECT_EQ(seasoned->level, 1);
  // More than three perks: no clan; already level + 3 perks: no faith.
  EXPECT_EQ(seasoned->perks, (std::vector<std::string>{"elk_clan", "pagan", "brave", "strong", "honor_code"}));
}

TEST_F(CombatPlayerFighterTest, ThePlayersFighterStandsAtTheFirstSpawnPointArmed) {
  int initialized = 0;
  // Added before the arena is entered so that the one call made during setup is counted.
  PlayerController::OnInitialized.Add([&] { ++initialized; });
  managers_ = StartGame();
  EnterArena("Arena");
  Combat* fight = Fight();
  ASSERT_TRUE(fight && fight->warriorOne);
  Warrior& one = *fight->warriorOne;
  EXPECT_EQ(initialized, 1);
  // The controller and the fight must point at the same warrior, or input would steer a different
  // figure from the one in combat.
  EXPECT_EQ(managers_.controller->combatController.get(), &one);
  EXPECT_EQ(one.characterDataPtr(), Player::GetCharacterData());
  EXPECT_TRUE(one.weapon);
  EXPECT_TRUE(one.shield);
  EXPECT_TRUE(one.enabled());
  const auto spawn = fight->playerOnePos->transform().position();
  EXPECT_NEAR(one.transform().position().x, spawn.x, 0.05f);
  EXPECT_NEAR(one.transform().position().z, spawn.z, 0.05f);
  // Its death ends the fight.
  fight->StartCombat();
  // StartCombat has put the fight under way, so this death is what takes the state to Over.
  one.Die();
  EXPECT_EQ(Combat::state, Gamestate::Over);
}

TEST_F(CombatPlayerFighterTest, TheTestArenaFightsWithTheTestCharacter) {
  managers_ = StartGame();
  // With no character, this scene falls back to the test character. The next test shows that the
  // ordinary arena does not.
  managers_.controller->characterData = nullptr;
  EnterArena("CombatProto");
  ASSERT_TRUE(Fight() && Fight()->warriorOne);
  EXPECT_EQ(Fight()->warriorOne->characterData()->name, "Nil the Test-Player");
  EXPECT_EQ(Fight()->warriorTwo->characterData()->name, "Null the Test Opponent");
}

TEST_F(CombatPlayerFighterTest, WithoutACharacterTheFightHasNoPlayerFighterAndGoesOn) {
  managers_ = StartGame();
  managers_.controller->characterData = nullptr;
  LogCapture log;
  EnterArena("Arena");
  Combat* fight = Fight();
  ASSERT_TRUE(fight);
  EXPECT_FALSE(fight->warriorOne);
  EXPECT_TRUE(fight->warriorTwo);
  EXPECT_TRUE(log.Contains("No character found for player!"));
  // The fight must start and keep running for 30 frames with warriorOne empty, so the code that
  // runs each frame has to cope with a missing player fighter.
  fight->StartCombat();
  engine_->RunFrames(30);
  EXPECT_EQ(Combat::state, Gamestate::Play);
}

TEST_F(CombatPlayerFighterTest, ADevelopersStartWithoutALifeFightsWithTheTestCharacter) {
  managers_ = StartGame();
  // The character still exists but is dead, so the developer's start has to use the test character
  // instead.
  managers_.controller->characterData->isAlive = false;
  DeveloperOptions::startScene = "Arena";
  ASSERT_TRUE(DeveloperOptions::StartInScene());
  engine_->RunFrames(3);
  EXPECT_EQ(ActiveScene(), "Arena");
  ASSERT_TRUE(Fight() && Fight()->warriorOne);
  EXPECT_EQ(Fight()->warriorOne->characterData()->name, "Nil the Test-Player");
}

TEST_F(CombatPlayerFighterTest, TheStartSceneOption) {
  managers_ = StartGame();
  EXPECT_FALSE(DeveloperOptions::StartInScene()) << "none set";
  DeveloperOptions::startScene = "No-Such-Arena";
  EXPECT_FALSE(DeveloperOptions::StartInScene());
  DeveloperOptions::startScene = "../GameManager";
  EXPECT_FALSE(DeveloperOptions::StartInScene());
  // Refused starts must leave this flag down; it goes up just after a scene has been accepted.
  EXPECT_FALSE(DeveloperOptions::startedInScene());
  DeveloperOptions::startScene = "CombatProto";
  EXPECT_TRUE(DeveloperOptions::StartInScene());
  EXPECT_TRUE(DeveloperOptions::startedInScene());
  // StartInScene returns before the scene is active, so a frame has to run before the name is
  // checked.
  engine_->RunFrames(1);
  EXPECT_EQ(ActiveScene(), "CombatProto");
}

TEST_F(CombatPlayerFighterTest, BothFightersThinkForThemselvesWithTheDeveloperSwitch) {
  managers_ = StartGame();
  EnterArena("Arena");
  EXPECT_TRUE(Fight()->opponentAI());
  EXPECT_FALSE(Fight()->playerAI());
  DeveloperOptions::aiBoth = true;
  // The switch is read when the arena is set up, so the scene is entered again to give the
  // player's fighter its AI.
  EnterArena("Arena");
  ASSERT_TRUE(Fight()->playerAI());
  EXPECT_EQ(Fight()->playerAI()->warrior.get(), Fight()->warriorOne.get());
  EXPECT_EQ(Fight()->playerAI()->opponent.get(), Fight()->warriorTwo.get());
  // The pause menu's switch turns the opponent's decisions off and on.
  Fight()->ToggleAI(false);
  EXPECT_FALSE(Fight()->opponentAI()->isActive);
  Fight()->ToggleAI(true);
  EXPECT_TRUE(Fight()->opponentAI()->isActive);
}

TEST_F(CombatPlayerFighterTest, AGenericOpponentIsReplacedByTheOneGeneratedForTheAdventure) {
  managers_ = StartGame();
  // The generated opponent is cached under this adventure id together with the base name, which is
  // what the loop below looks for.
  Player::GetPlayerData()->lastAdventureId = 12;
  auto base = std::make_shared<CharacterData>();
  base->name = "_clanless_bandit";
  Combat::opponent = base;
  EnterArena("Arena");
  ASSERT_TRUE(Combat::opponent);
  EXPECT_NE(Combat::opponent, base);
  bool cached = false;
  for (const auto& entry : GenericOpponent::Opponents()) {
    // The three conditions must hold for the same entry; matches spread over several entries do
    // not count.
    cached |= entry.adventureId == 12 && entry.baseName == "_clanless_bandit" && entry.data == Combat::opponent;
  }
  EXPECT_TRUE(cached);
  EXPECT_EQ(Fight()->warriorTwo->characterDataPtr(), Combat::opponent);
}

TEST_F(CombatPlayerFighterTest, AnyOtherOpponentKeepsItsRecordAndPicksItsItems) {
  managers_ = StartGame();
  auto record = std::make_shared<CharacterData>();
  record->name = "Sigrun Axe-Wife";
  // The axe is owned but not selected, so finding it in selectedEquipment shows that the opponent
  // chose it. The clip check at the end shows that the choice was made before the clips were
  // picked.
  record->equipment.push_back("axe_bearded");
  Combat::opponent = record;
  EnterArena("Arena");
  EXPECT_EQ(Combat::opponent, record);
  EXPECT_TRUE(Holds(record->selectedEquipment, "axe_bearded"));
  EXPECT_EQ(Fight()->warriorTwo->characterDataPtr(), record);
  EXPECT_EQ(Fight()->warriorTwo->attackCarefulFast, CharacterFactory::Instance()->altCareful);
}

class PlayerHomeFigureTest : public ArenaTest {
 protected:
  void SetUp() override {
    ArenaTest::SetUp();
    managers_ = StartGame();
    platform::GameObject::Create("Factory").AddComponent<CharacterFactory>();
    spawn_ = &platform::GameObject::Create("PlayerSpawn");
    spawn_->transform().SetPosition({4, 0, -6});
    spawn_->transform().SetRotation(platform::Quaternion::Euler(0, 45, 0));
    // This saved position is an offset from the spawn point and not a place in the world, as the
    // first test's sum shows.
    Player::GetCareerData()->SetRegionPosition(Region::current, {1, 0, 2});
  }
  platform::GameObject* spawn_ = nullptr;
};

TEST_F(PlayerHomeFigureTest, TheFigureIsHeldOnItsSpawnPointAndDoesNotFight) {
  managers_.controller->OnLoadHome(&spawn_->transform());
  Warrior* w = managers_.controller->combatController.get();
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->enabled());
  ASSERT_TRUE(w->hitBox);
  EXPECT_FALSE(w->hitBox->enabled());
  EXPECT_EQ(w->characterDataPtr(), Player::GetCharacterData());
  engine_->RunFrames(3);
  // Spawn (4, 0, -6) plus the saved (1, 0, 2) gives (5, 0, -4). The exact match after three frames
  // shows that nothing has pushed the figure or let it sink.
  EXPECT_EQ(w->transform().position(), (platform::Vector3{5, 0, -4}));
  EXPECT_NEAR(w->transform().eulerAngles().y, 45.0f, 0.1f);
  // Without a rest for it, the shield is put away.
  ASSERT_TRUE(w->shield);
  EXPECT_FALSE(w->shield->gameObject().activeSelf());
}

TEST_F(PlayerHomeFigureTest, TheShieldRestsWhereTheSceneHasARest) {
  // The rest is found by this object name, so it has to exist before the home is loaded.
  auto& rest = platform::GameObject::Create("ShieldRestPos");
  rest.transform().SetPosition({7, 1, 7});
  managers_.controller->OnLoadHome(&spawn_->transform());
  engine_->RunFrames(10);
  Warrior* w = managers_.controller->combatController.get();
  ASSERT_TRUE(w && w->shield);
  // With a rest in the scene the shield stays visible and takes the rest's exact position, where
  // the test above has it hidden.
  EXPECT_TRUE(w->shield->gameObject().activeSelf());
  EXPECT_EQ(w->shield->transform().position(), (platform::Vector3{7, 1, 7}));
}

}  // namespace
}  // namespace kelvard::test
