/*
 * Checks what the end of a fight writes into the career, the player's totals and the stored save,
 * and how the end screen and the help button behave. A test starts a fight through the arena
 * fixture, ends it with EndCombat or the death of a warrior, and compares the records with values
 * read beforehand. Victory and defeat differ in the next player state and in whether the save is
 * synchronised, which shows in the save count. Adventure effects are fed in through
 * adventureOverride instead of a real adventure.
 */
#include <gtest/gtest.h>

#include "career/GenericOpponent.h"
#include "career/OpponentContainer.h"
#include "combat/CombatTestSupport.h"
#include "combat/StyleRewardManager.h"
#include "combat/Warrior.h"
#include "core/CombatStats.h"
#include "core/GameSaveState.h"
#include "platform/engine/Application.h"
#include "platform/engine/Trace.h"

namespace kelvard::test {
namespace {

class CombatWriteBackTest : public ArenaTest {
 protected:
  // Reads managers_, which is filled by FightUnderWay or by assigning StartGame, so one of them
  // has to come first.
  std::shared_ptr<TotalStats> Total() const { return managers_.player->totalStats; }
  std::shared_ptr<CareerData> Career() const { return Player::GetCareerData(); }
};

TEST_F(CombatWriteBackTest, AVictoryRecordsTheWinRemovesTheOpponentAndSavesWithoutSync) {
  auto opponent = std::make_shared<CharacterData>();
  opponent->name = "Orm Split-Lip";
  opponent->level = 2;
  opponent->clan = Clan::Bear;
  opponent->religion = Religion::Pagan;
  // The list and Combat::opponent share one object, which lets the check below find a leftover
  // entry by pointer instead of by name.
  GenericOpponent::AddOpponentToList(OpponentContainer(7, "_bear_raider", opponent));
  // Set before the scene loads, since the fight picks its opponent up on the way in. The assertion
  // after the start shows that it was kept.
  Combat::opponent = opponent;

  Combat& fight = FightUnderWay();
  ASSERT_EQ(Combat::opponent, opponent);
  // The starting values are read once the fight is running, so changes made by starting the game
  // do not count as effects of its end.
  const int gloryBefore = Career()->glory;
  const int syncedSaves = Total()->saveCount;
  const std::string storedBefore = StoredText();
  fight.combatTime = 12.5f;
  fight.EndCombat();  // the pause menu's debug win

  EXPECT_EQ(Combat::state, Gamestate::Over);
  EXPECT_EQ(Game::Instance()->State(), Gamestate::Over);
  EXPECT_EQ(fight.statusText, "Victory!");
  EXPECT_EQ(Career()->victories, 1);
  EXPECT_EQ(Total()->victories, 1);
  EXPECT_EQ(Total()->fights, 1);
  EXPECT_EQ(Career()->defeatedClans[static_cast<int>(Clan::Bear)], 1);
  EXPECT_EQ(Career()->defeatedReligions[static_cast<int>(Religion::Pagan)], 1);
  EXPECT_EQ(Total()->defeatedClans[static_cast<int>(Clan::Bear)], 1);
  EXPECT_EQ(Total()->defeatedReligions[static_cast<int>(Religion::Pagan)], 1);
  // No entry may still point to the beaten opponent, or he could be met again.
  for (const auto& entry : GenericOpponent::Opponents()) EXPECT_NE(entry.data, opponent);
  EXPECT_GT(fight.stats->totalGlory, 0);
  EXPECT_EQ(Career()->glory, gloryBefore + fight.stats->totalGlory);
  // The user folder is new, so this first win is also the best one.
  EXPECT_EQ(Total()->bestWin, fight.stats->totalGlory);
  // 12.5 seconds become 12 and, in the defeat test, 13.5 become 14: halves round to the even
  // number. Rounding halves up would give 13 here, and cutting off the fraction would give 13
  // there.
  EXPECT_EQ(fight.stats->matchTimeTotal, 12);
  EXPECT_EQ(fight.stats->matchTimeMin, 12);
  EXPECT_EQ(fight.stats->matchTimeMax, 12);
  EXPECT_EQ(fight.stats->maxGloryOpponent, "Orm Split-Lip");
  EXPECT_EQ(Player::GetPlayerData()->playerState, PlayerData::State::CombatOutro);
  EXPECT_TRUE(Player::GetCharacterData()->isAlive);
  // The fight's counts join the career's and the player's.
  ASSERT_TRUE(Career()->combatStats);
  EXPECT_EQ(Career()->combatStats->totalGlory, fight.stats->totalGlory);
  ASSERT_TRUE(managers_.player->combatStats);
  EXPECT_EQ(managers_.player->combatStats->matchTimeTotal, 12);
  // Stored, and without a cloud synchronisation (which counts the save).
  EXPECT_NE(StoredText(), storedBefore);
  // Read from the stored copy, not from the live career, so this proves that the save happened
  // after the victory was counted.
  EXPECT_EQ(SaveManager::LocalSave()->careerData->victories, 1);
  EXPECT_EQ(Total()->saveCount, syncedSaves);
}

TEST_F(CombatWriteBackTest, ADefeatEndsTheLifeAndSavesWithSync) {
  Combat& fight = FightUnderWay();
  const int syncedSaves = Total()->saveCount;
  fight.combatTime = 13.5f;
  // The player's warrior dies directly, without a blow, so the end is reached through the death
  // itself and not through EndCombat.
  fight.warriorOne->Die();

  EXPECT_EQ(Combat::state, Gamestate::Over);
  EXPECT_EQ(fight.statusText, "You have died");
  EXPECT_FALSE(Player::GetCharacterData()->isAlive);
  EXPECT_EQ(Total()->deaths, 1);
  EXPECT_EQ(Career()->victories, 0);
  // No blow of the player's killed anybody, so there is no kill damage to report.
  EXPECT_EQ(fight.stats->killHitDamage, 0);
  EXPECT_EQ(fight.stats->matchTimeTotal, 14);
  EXPECT_EQ(Player::GetPlayerData()->playerState, PlayerData::State::Funeral);
  EXPECT_EQ(Total()->saveCount, syncedSaves + 1) << "a death saves with cloud synchronisation";
  EXPECT_FALSE(SaveManager::LocalSave()->characterData->isAlive);
}

// The first death decides the fight. The player's later death and a further EndCombat find it over
// and must not add a death, a second victory or more glory.
TEST_F(CombatWriteBackTest, TheFightEndsOnceWhateverDiesAfterwards) {
  Combat& fight = FightUnderWay();
  fight.warriorTwo->Die();
  const int glory = Career()->glory;
  fight.warriorOne->Die();
  fight.EndCombat();
  EXPECT_EQ(fight.statusText, "Victory!");
  EXPECT_EQ(Career()->victories, 1);
  EXPECT_EQ(Total()->deaths, 0);
  EXPECT_EQ(Career()->glory, glory);
  EXPECT_EQ(Player::GetPlayerData()->playerState, PlayerData::State::CombatOutro);
}

TEST_F(CombatWriteBackTest, TheOneTraceLineOfTheEnd) {
  // Tracing is on from the start but the output is captured only around the end, so lines traced
  // while the fight starts stay out of the exact comparison.
  platform::Trace::SetEnabled(true);
  Combat& fight = FightUnderWay();
  fight.combatTime = 41.273f;
  fight.hitsByPlayer = 5;
  fight.hitsByOpponent = 3;
  testing::internal::CaptureStdout();
  fight.EndCombat();
  // The second call must print nothing, as the expected text holds a single line. The time is cut
  // to two decimals: 41.273 gives 41.27.
  fight.EndCombat();
  const std::string out = testing::internal::GetCapturedStdout();
  platform::Trace::SetEnabled(false);
  EXPECT_EQ(out, "fight: victory 41.27s hits 5-3\n");
}

TEST_F(CombatWriteBackTest, TheTestArenaWritesNothingBackButTheDefeatedClan) {
  auto opponent = std::make_shared<CharacterData>();
  opponent->name = "Practice Dummy";
  opponent->clan = Clan::Eagle;
  Combat::opponent = opponent;
  // This scene brings its own test player and leaves victories, glory and player state alone. The
  // beaten clan is still counted in the career, though not in the totals.
  Combat& fight = FightUnderWay("CombatProto");
  EXPECT_EQ(Player::GetCharacterData()->name, "Nil the Test-Player");
  const int glory = Career()->glory;
  const PlayerData::State stateBefore = Player::GetPlayerData()->playerState;
  fight.EndCombat();

  EXPECT_EQ(Career()->victories, 0);
  EXPECT_EQ(Total()->victories, 0);
  EXPECT_EQ(Career()->glory, glory);
  EXPECT_EQ(Total()->defeatedClans[static_cast<int>(Clan::Eagle)], 0);
  EXPECT_EQ(Career()->defeatedClans[static_cast<int>(Clan::Eagle)], 1);
  EXPECT_EQ(Player::GetPlayerData()->playerState, stateBefore);
  // The rewards are still made.
  const auto* rewards = fight.GetComponent<StyleRewardManager>();
  ASSERT_TRUE(rewards);
  EXPECT_FALSE(rewards->rewards.empty());
}

TEST_F(CombatWriteBackTest, AShortDefeatedClanListGrowsAndKeepsItsCounts) {
  auto opponent = std::make_shared<CharacterData>();
  opponent->name = "Night Thing";
  opponent->clan = Clan::Darkness;
  Combat::opponent = opponent;
  Combat& fight = FightUnderWay();
  // Two entries are too few to hold the index of Darkness. The list has to grow to that index plus
  // one, keeping 3 and 4 in place, and then count the new defeat in its last entry.
  Career()->defeatedClans = {3, 4};
  fight.EndCombat();
  const auto& clans = Career()->defeatedClans;
  ASSERT_EQ(clans.size(), static_cast<std::size_t>(Clan::Darkness) + 1);
  EXPECT_EQ(clans[0], 3);
  EXPECT_EQ(clans[1], 4);
  EXPECT_EQ(clans[static_cast<std::size_t>(Clan::Darkness)], 1);
}

TEST_F(CombatWriteBackTest, TheChoiceFactorCountsAtLeastAQuarter) {
  Combat& fight = FightUnderWay();
  // Both flags are set so that the factor takes part. The helper leaves its override on the fight,
  // which is why it is reset before the last check.
  auto gloryWith = [&](float factor) {
    CombatAdventureContext adventure;
    adventure.hasOverlay = adventure.hasLastChoice = true;
    adventure.gloryCombat = factor;
    fight.adventureOverride = adventure;
    return fight.GetTotalCombatGlory();
  };
  const int plain = gloryWith(1.0f);
  // Above 8 the lower limit can be told from a plain product: for 9, a quarter is 2.25 but a tenth
  // is 0.9, which is outside the tolerance of 1.
  ASSERT_GT(plain, 8);
  EXPECT_EQ(gloryWith(0.1f), gloryWith(0.25f));
  EXPECT_NEAR(gloryWith(0.1f), plain * 0.25, 1.0);
  // The results are whole numbers, so the fraction lost in the plain value is tripled too. That is
  // why the tolerance grows to 3.
  EXPECT_NEAR(gloryWith(3.0f), plain * 3.0, 3.0);
  fight.adventureOverride.reset();
  EXPECT_EQ(fight.GetTotalCombatGlory(), plain) << "no overlay counts as a factor of 1";
}

TEST_F(CombatWriteBackTest, AGloriousDeathIsAnnounced) {
  Combat& fight = FightUnderWay();
  CombatAdventureContext adventure;
  adventure.hasOverlay = adventure.hasLastChoice = adventure.isGlorious = true;
  fight.adventureOverride = adventure;
  fight.warriorOne->Die();
  EXPECT_EQ(fight.statusText, "Glorious Death!");
}

TEST_F(CombatWriteBackTest, ContinueComesByItselfTwentySecondsAfterTheEnd) {
  Combat& fight = FightUnderWay();
  fight.EndCombat();
  // Without any input the button slides up and the game goes on a little after 20 seconds.
  int frames = 0;
  // The limit of 25 seconds makes a Continue that never comes fail the test instead of hanging it.
  // Afterwards the instance is empty, but the object still exists, so its isQuitting flag can be
  // read.
  while (Fight() && frames < 60 * 25) {
    engine_->RunFrames(1);
    ++frames;
  }
  EXPECT_FALSE(Fight()) << "the controller is switched off by Continue";
  EXPECT_GE(frames, 60 * 20 - 2);
  EXPECT_LE(frames, 60 * 20 + 5);
  EXPECT_TRUE(fight.isQuitting);
}

TEST_F(CombatWriteBackTest, AKeyAfterTwoSecondsBringsContinueUpAtOnce) {
  Combat& fight = FightUnderWay();
  fight.EndCombat();
  const float h = static_cast<float>(platform::Screen::height);
  EXPECT_FLOAT_EQ(fight.startButtonPos.y, 3.0f * h);
  auto holdKey = [](platform::InputState& in) { in.keysHeld.insert(platform::KeyCode::Space); };
  // One held-key input is queued for each frame to come, so the key counts as held throughout. 90
  // frames are 1.5 seconds, and the 40 further ones reach about 2.17 seconds.
  for (int i = 0; i < 90; ++i) engine_->backend().QueueInput(holdKey);
  engine_->RunFrames(90);  // 1.5 s: still sliding
  EXPECT_GT(fight.startButtonPos.y, 0.85f * h + 1.0f);
  for (int i = 0; i < 40; ++i) engine_->backend().QueueInput(holdKey);
  engine_->RunFrames(40);  // past 2 s
  EXPECT_FLOAT_EQ(fight.startButtonPos.y, 0.85f * h);
  EXPECT_TRUE(Fight()) << "the button waits to be pressed";
}

TEST_F(CombatWriteBackTest, TheHelpButtonIsSmallerForAVeteran) {
  managers_ = StartGame();
  // 10000 is the last total that still gets the large button; 10001 gets the small one. The arena
  // is entered again after the change, and Fight() is asked again because the new scene has its
  // own controller.
  managers_.player->totalStats->totalGlory = 10000;
  EnterArena();
  const float large = Fight()->tipsButtonPos.width;
  managers_.player->totalStats->totalGlory = 10001;
  EnterArena();
  const float small = Fight()->tipsButtonPos.width;
  const float h = static_cast<float>(platform::Screen::height);
  EXPECT_FLOAT_EQ(large, 0.2f * h);
  EXPECT_FLOAT_EQ(small, 0.16f * h);
}

TEST_F(CombatWriteBackTest, TheHelpButtonSitsOnScreenJustAboveWhereFightComesToRest) {
  managers_ = StartGame();
  const float w = static_cast<float>(platform::Screen::width);
  const float h = static_cast<float>(platform::Screen::height);
  // The two totals stand for the large and the small button, so both sizes have to fit.
  for (const int glory : {0, 10001}) {
    SCOPED_TRACE(glory);
    managers_.player->totalStats->totalGlory = glory;
    EnterArena();
    const platform::Rect help = Fight()->tipsButtonPos;
    EXPECT_GE(help.x, 0.0f);
    EXPECT_LE(help.x + help.width, w);
    EXPECT_NEAR(help.x + help.width * 0.5f, w * 0.5f, 0.5f) << "centred like Fight";
    // Over the ground in the lower half, not up in the sky, and clear of the resting "Fight" button.
    EXPECT_GT(help.y, h * 0.5f);
    EXPECT_LE(help.y + help.height, h * 0.85f);
  }
}

}  // namespace
}  // namespace kelvard::test
