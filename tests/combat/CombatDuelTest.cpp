/*
 * Plays whole duels with both fighters under computer control and compares their outcomes, then
 * drops a fighter out of the arena to check that the fall ends the fight. RunDuel seeds the random
 * numbers, starts the game and steps it frame by frame until the fight is over. RunFreshDuel first
 * clears what an earlier duel left behind, which the comparisons between duels depend on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "combat/AIWarrior.h"
#include "combat/CombatTestSupport.h"
#include "combat/Warrior.h"

namespace kelvard::test {
namespace {

struct DuelResult {
  // Compares each field, the float included, exactly. Two duels are equal just when they match in
  // outcome, time, hits and frame count.
  bool operator==(const DuelResult&) const = default;
  bool ended = false;
  bool victory = false;
  float combatTime = 0.0f;
  int hitsByPlayer = 0;
  int hitsByOpponent = 0;
  int frames = 0;
};

class CombatDuelTest : public ArenaTest {
 protected:
  // A duel on a user folder of its own, as a fresh start of the program would have.
  DuelResult RunFreshDuel(std::uint64_t seed) {
    // The engine goes first, while the state and settings it was started with are still in place.
    engine_.reset();
    ResetRunState();
    ResetFightState();
    auto folder = std::make_unique<TempDir>();
    // The settings are closed before the data folder changes and then opened in the new one, so
    // that nothing stored by the last duel is read.
    platform::PlayerSettings::Close();
    platform::Paths::SetDataDir(folder->path());
    EXPECT_TRUE(platform::PlayerSettings::Open(folder->path() / "settings.db"));
    folders_.push_back(std::move(folder));
    return RunDuel(seed);
  }

  // Keeps the folders until the fixture ends, because the settings file opened in the newest one
  // is still in use after RunFreshDuel returns.
  std::vector<std::unique_ptr<TempDir>> folders_;

  DuelResult RunDuel(std::uint64_t seed) {
    // Seeding comes before StartGame, so gameplay draws made during the start also follow from the
    // seed.
    platform::Random::SeedGameplay(seed);
    StartGame();
    DeveloperOptions::aiBoth = true;
    EnterArena("Arena");
    DuelResult result;
    // The limit turns a duel that never finishes into a failed check instead of an endless loop.
    for (; result.frames < 40000 && Combat::state != Gamestate::Over; ++result.frames) engine_->RunFrames(1);
    Combat* fight = Fight();
    result.ended = Combat::state == Gamestate::Over && fight;
    if (fight) {
      result.victory = fight->warriorOne && fight->warriorOne->IsAlive();
      result.combatTime = fight->combatTime;
      result.hitsByPlayer = fight->hitsByPlayer;
      result.hitsByOpponent = fight->hitsByOpponent;
    }
    return result;
  }
};

TEST_F(CombatDuelTest, ASelfPlayingDuelRunsToItsEnd) {
  const DuelResult result = RunDuel(7);
  ASSERT_TRUE(result.ended) << "after " << result.frames << " frames";
  EXPECT_GT(result.combatTime, 0.0f);
  EXPECT_GT(result.hitsByPlayer + result.hitsByOpponent, 0);
}

TEST_F(CombatDuelTest, TheSameSeedFightsTheSameDuel) {
  const DuelResult first = RunFreshDuel(42);
  const DuelResult second = RunFreshDuel(42);
  ASSERT_TRUE(first.ended);
  EXPECT_EQ(first, second);
}

TEST_F(CombatDuelTest, OtherSeedsFightOtherDuels) {
  const DuelResult a = RunFreshDuel(1);
  const DuelResult b = RunFreshDuel(2);
  const DuelResult c = RunFreshDuel(3);
  EXPECT_TRUE(a.ended && b.ended && c.ended);
  // Two of the three may be alike, but not all of them.
  EXPECT_FALSE(a == b && b == c);
  EXPECT_NE(a.frames, b.frames);
}

class FallTest : public ArenaTest {
 protected:
  void Fall(bool playerFalls) {
    Combat& fight = FightUnderWay();
    Warrior& faller = playerFalls ? *fight.warriorOne : *fight.warriorTwo;
    // The depth is measured from the lower of the two spawn points. The faller is placed 1 unit
    // short of it and then 1 unit past it, so the limit is tested from both sides.
    const float ground = std::min(fight.playerOnePos->transform().position().y,
                                  fight.playerTwoPos->transform().position().y);
    // Still falling, short of the depth: the fight goes on.
    faller.transform().SetPosition({0.0f, ground - Combat::kFallDepth + 1.0f, 30.0f});
    engine_->RunFrames(1);
    EXPECT_EQ(Combat::state, Gamestate::Play);
    faller.transform().SetPosition({0.0f, ground - Combat::kFallDepth - 1.0f, 30.0f});
    engine_->RunFrames(2);
    EXPECT_EQ(Combat::state, Gamestate::Over) << "an arena without a death zone ends too";
    EXPECT_TRUE(faller.IsDead());
    EXPECT_EQ(fight.lastFall, "fall");
    EXPECT_EQ(fight.warriorOne->IsAlive(), !playerFalls);
  }
};

TEST_F(FallTest, AnOpponentFallenFarBelowTheArenaHasFallenToItsDeath) { Fall(false); }

TEST_F(FallTest, APlayerFallenFarBelowTheArenaHasFallenToItsDeath) { Fall(true); }

}  // namespace
}  // namespace kelvard::test
