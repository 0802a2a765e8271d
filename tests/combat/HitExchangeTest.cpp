/*
 * Checks how blows between the two fighters are found, judged and counted. Swing puts a fighter
 * into an attack by hand, without playing out its animation. Tests then call ResolveHit for one
 * chosen pair, or DetectHits, which first looks for swings that are in their damaging phase and
 * within reach. Results are read from the fight's counters, its last exchange and the fighters'
 * own condition. A swing is marked with hasHit once it is resolved, whether or not it landed,
 * which keeps it from counting twice.
 */
#include <gtest/gtest.h>

#include <optional>

#include "combat/CombatData.h"
#include "combat/CombatTestSupport.h"
#include "combat/Warrior.h"
#include "core/CombatStats.h"

namespace kelvard::test {
namespace {

using HitResultType = CombatHitDisplay::HitResultType;
using ResultType = CombatStatusDisplayText::ResultType;

// Blows of the two fighters of a running fight, set up by hand and resolved by the controller.
class HitExchangeTest : public ArenaTest {
 protected:
  void SetUp() override {
    ArenaTest::SetUp();
    // The fight stays owned by the scene, and the raw pointers taken here are shortcuts that hold
    // as long as the scene does.
    fight_ = &FightUnderWay();
    one_ = fight_->warriorOne.get();
    two_ = fight_->warriorTwo.get();
  }

  // A blow in its damaging phase.
  static void Swing(Warrior& w, AttackType type, bool lethal = true) {
    w.attack.Reset(type);
    w.SetState(IWarrior::State::Attacking);
    // Set last, so that the caller's choice stands whatever Reset and SetState do to the flag.
    w.attack.isLethal = lethal;
  }
  // Puts the opponent right in front of the player: closer than the shortest step, so blows reach.
  void StandClose() { two_->transform().SetPosition(one_->transform().position() + platform::Vector3{0, 0, 1}); }

  Combat* fight_ = nullptr;
  Warrior* one_ = nullptr;
  Warrior* two_ = nullptr;
};

TEST_F(HitExchangeTest, ThePlayersDominatingBlowIsCountedAndTaken) {
  Swing(*one_, AttackType::Power);
  two_->SetState(IWarrior::State::Idle);
  // Read before the blow, since resolving it is what lowers the value.
  const float defense = two_->combatData()->defense();
  fight_->ResolveHit(*one_, *two_);
  EXPECT_TRUE(one_->attack.hasHit);
  EXPECT_EQ(fight_->lastExchange.resultType, HitResultType::Unopposed);
  EXPECT_EQ(fight_->lastExchange.winner, CombatHitDisplay::Winner::PlayerOne);
  EXPECT_EQ(fight_->stats->hitsPower, 1);
  EXPECT_EQ(fight_->stats->wasFirstBlood, 1);
  EXPECT_EQ(fight_->hitsByPlayer, 1);
  EXPECT_LT(two_->combatData()->defense(), defense) << "the opponent took the blow";
}

TEST_F(HitExchangeTest, ABlowThatDoesNotLandIsSpentAllTheSame) {
  Swing(*one_, AttackType::Fast);
  Swing(*two_, AttackType::Power);
  // The fast blow loses against the power blow, so nothing is counted for the player. It is still
  // spent, and cannot be tried again later in the same swing.
  fight_->ResolveHit(*one_, *two_);
  EXPECT_TRUE(one_->attack.hasHit);
  EXPECT_EQ(fight_->hitsByPlayer, 0);
  EXPECT_EQ(fight_->stats->GetTotalHits(), 0);
  // The power blow, resolved later, beats the spent fast one.
  fight_->ResolveHit(*two_, *one_);
  EXPECT_EQ(fight_->lastExchange.resultType, HitResultType::Beat);
  EXPECT_EQ(fight_->lastExchange.winner, CombatHitDisplay::Winner::PlayerTwo);
  EXPECT_EQ(fight_->stats->hitsReceivedPower, 1);
  // First blood is 1 when the player lands the first blow and -1 when the opponent does. The
  // player's failed attempt did not claim it.
  EXPECT_EQ(fight_->stats->wasFirstBlood, -1);
}

TEST_F(HitExchangeTest, OnlyTheDamagingPhaseOfAnAttackLands) {
  StandClose();
  Swing(*one_, AttackType::Fast, false);
  two_->SetState(IWarrior::State::Idle);
  fight_->DetectHits();
  EXPECT_FALSE(one_->attack.hasHit) << "the wind-up reaches but does not land";
  EXPECT_EQ(fight_->hitsByPlayer, 0);
  // The swing is the same and neither fighter has moved; just the phase changes, so the phase
  // alone decided the first result.
  one_->attack.isLethal = true;
  fight_->DetectHits();
  EXPECT_TRUE(one_->attack.hasHit);
  EXPECT_EQ(fight_->hitsByPlayer, 1);
  // Resolved once: the same swing lands no second time.
  fight_->DetectHits();
  EXPECT_EQ(fight_->hitsByPlayer, 1);
}

TEST_F(HitExchangeTest, FarApartNothingReaches) {
  two_->transform().SetPosition(one_->transform().position() + platform::Vector3{0, 0, 8});
  Swing(*one_, AttackType::Fast);
  fight_->DetectHits();
  EXPECT_FALSE(one_->attack.hasHit);
}

TEST_F(HitExchangeTest, NoBlowOfOrAgainstTheDeadIsResolved) {
  Swing(*one_, AttackType::Fast);
  Swing(*two_, AttackType::Fast);
  two_->SetAlive(false);
  // Both directions are tried, the blow against the dead fighter and the one by him. Neither is
  // even marked as spent.
  fight_->ResolveHit(*one_, *two_);
  fight_->ResolveHit(*two_, *one_);
  EXPECT_FALSE(one_->attack.hasHit);
  EXPECT_FALSE(two_->attack.hasHit);
  EXPECT_EQ(fight_->hitsByPlayer + fight_->hitsByOpponent, 0);
}

TEST_F(HitExchangeTest, AKillingBlowEndsTheFightBeforeTheAnswerCanLand) {
  StandClose();
  // The opponent is broken and on its last health: the player's blow kills it.
  two_->combatData()->SetDefense(0.0f);
  two_->combatData()->SetShieldDefense(0.0f);
  // Health of 0 does not count as dead yet: a dead opponent's blows are skipped, and then no
  // result would be reported below.
  two_->combatData()->SetHealth(0);
  // Stays empty if the opponent is never told of a blow, which the assertion below tells apart
  // from a wrong result.
  std::optional<ResultType> reported;
  two_->OnTakeHit.Add([&](Warrior&, AttackType, ResultType result, float) { reported = result; });
  Swing(*one_, AttackType::Fast);
  Swing(*two_, AttackType::Fast);
  const float playerDefense = one_->combatData()->defense();

  // Both swings are ready to land in this one call. The player's is resolved first and ends the
  // fight, so the opponent's must be dropped within the same call.
  fight_->DetectHits();

  EXPECT_TRUE(two_->IsDead());
  EXPECT_EQ(Combat::state, Gamestate::Over);
  ASSERT_TRUE(reported);
  EXPECT_EQ(*reported, ResultType::Kill) << "the blow killed";
  EXPECT_TRUE(one_->IsAlive());
  EXPECT_EQ(fight_->hitsByOpponent, 0) << "the opponent's answer never landed";
  EXPECT_FLOAT_EQ(one_->combatData()->defense(), playerDefense);
  EXPECT_EQ(fight_->stats->GetTotalHitsReceived(), 0);
  EXPECT_EQ(fight_->statusText, "Victory!");
}

TEST_F(HitExchangeTest, ABashReachesWithTheShield) {
  StandClose();
  Swing(*one_, AttackType::Bash);
  two_->SetState(IWarrior::State::Idle);
  fight_->DetectHits();
  EXPECT_TRUE(one_->attack.hasHit);
  EXPECT_EQ(fight_->stats->hitsBash, 1);
}

TEST_F(HitExchangeTest, TheKillEstimateFollowsThePlayersLatestBlow) {
  Swing(*one_, AttackType::Power);
  two_->SetState(IWarrior::State::Idle);
  two_->SetGuardUp(false);
  // Worked out before the blow, because the blow changes the defence it depends on. With a damage
  // of 10 and a defence of 20 it would be 10 + 25 - 20 = 15.
  const float expected = one_->combatData()->damage() + 25.0f - two_->combatData()->defense();
  fight_->ResolveHit(*one_, *two_);
  // The opponent need not die for this value to be set: it is refreshed by the blow and rounded to
  // a whole number.
  EXPECT_EQ(fight_->stats->killHitDamage, platform::math::RoundToInt(expected));
}

}  // namespace
}  // namespace kelvard::test
