/*
 * Pins down how a blow is judged, from attack kinds and reach to the tallies kept in the
 * statistics. The resolver's functions are called directly on hand-built values, so no scene or
 * running fight is needed. The outcome tests build one side for the killer and one for the victim,
 * then check the result type and the domination difference. The reach tests pass bare points and a
 * squared distance. The tally tests feed one blow after another into the same statistics, so there
 * the order of the calls matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "combat/CombatHitResolver.h"
#include "core/CombatStats.h"

namespace kelvard {
namespace {

using R = CombatHitResolver;
using HitResultType = CombatHitDisplay::HitResultType;
using State = IWarrior::State;

// The parameters are not in the order of the returned fields: dominance comes first here because
// most calls set it, while the side takes the hit flag before it. A flag of true stands for an
// attack that has already been resolved.
R::Side Attacking(AttackType type, float dominance = 0.0f, bool hasHit = false) {
  return {State::Attacking, type, hasHit, dominance};
}
// The last attack type stays on the side although the fighter no longer attacks. That lets a case
// check that a leftover type is not taken for an open attack.
R::Side Standing(State state, AttackType lastType = AttackType::None) { return {state, lastType, false, 0.0f}; }

TEST(HitResolutionTest, WhichAttackKindBeatsWhich) {
  // None and Special are in the list so that all 49 ordered pairs are covered, including kinds
  // that neither beat nor lose to anything.
  const AttackType kinds[] = {AttackType::None,         AttackType::Fast, AttackType::Power, AttackType::CarefulFast,
                              AttackType::CarefulPower, AttackType::Bash, AttackType::Special};
  // The expected table is written out here apart from the resolver. A new winning pair has to be
  // entered both here and in the count of wins below.
  auto beats = [](AttackType a, AttackType d) {
    using T = AttackType;
    return (a == T::Power && d == T::Fast) || (a == T::Fast && (d == T::CarefulFast || d == T::CarefulPower)) ||
           (a == T::CarefulPower && (d == T::CarefulFast || d == T::Power)) || (a == T::CarefulFast && d == T::Power);
  };
  int wins = 0;
  for (AttackType a : kinds) {
    for (AttackType d : kinds) {
      EXPECT_EQ(R::IsAutoDomination(a, d), beats(a, d)) << static_cast<int>(a) << " vs " << static_cast<int>(d);
      wins += R::IsAutoDomination(a, d) ? 1 : 0;
    }
    // The full table covers the bash too. These two lines state its rule separately so that a
    // failure names it directly.
    EXPECT_FALSE(R::IsAutoDomination(a, AttackType::Bash)) << "nothing beats a bash";
    EXPECT_FALSE(R::IsAutoDomination(AttackType::Bash, a)) << "a bash beats nothing";
  }
  // Power wins once (over fast), fast twice (over both careful kinds), careful power twice (over
  // careful fast and power) and careful fast once (over power), which makes 1 + 2 + 2 + 1 = 6.
  EXPECT_EQ(wins, 6);
}

TEST(HitResolutionTest, SameKindTheStrongerBlowDominatesAndTheLaterOneStillLands) {
  // Dominance 3 resolved first against dominance 2, both fast.
  const auto first = R::GetHitResult(Attacking(AttackType::Fast, 3), Attacking(AttackType::Fast, 2));
  // Of two open attacks of one kind the stronger wins, and the difference is what it has over the
  // other: 3 - 2 = 1.
  EXPECT_EQ(first.resultType, HitResultType::Dominance);
  EXPECT_FLOAT_EQ(first.dominationDifference, 1.0f);
  // The weaker blow, resolved later, finds the other attack already resolved.
  const auto second = R::GetHitResult(Attacking(AttackType::Fast, 2), Attacking(AttackType::Fast, 3, true));
  // The victim's hit flag outweighs the comparison here: 2 against 3 would lose while both are
  // open, but against a resolved attack it still counts as dominance. It carries no bonus, so the
  // difference is 0 and not -1.
  EXPECT_EQ(second.resultType, HitResultType::Dominance);
  EXPECT_FLOAT_EQ(second.dominationDifference, 0.0f);

  // The other order: the weaker blow first does not land.
  const auto weakFirst = R::GetHitResult(Attacking(AttackType::Fast, 2), Attacking(AttackType::Fast, 3));
  EXPECT_EQ(weakFirst.resultType, HitResultType::None);
  // Being stronger gives no bonus either once the other attack is resolved: 3 against 2 yields 0
  // here, where the same pair yielded 1 while both were open.
  const auto strongLater = R::GetHitResult(Attacking(AttackType::Fast, 3), Attacking(AttackType::Fast, 2, true));
  EXPECT_EQ(strongLater.resultType, HitResultType::Dominance);
  EXPECT_FLOAT_EQ(strongLater.dominationDifference, 0.0f);
}

TEST(HitResolutionTest, NearlyEqualDominanceIsADraw) {
  // A gap of 0.004 is small enough to count as equal, and a draw reports no difference at all
  // rather than the tiny remainder.
  const auto draw = R::GetHitResult(Attacking(AttackType::Power, 2.0f), Attacking(AttackType::Power, 2.004f));
  EXPECT_EQ(draw.resultType, HitResultType::Draw);
  EXPECT_FLOAT_EQ(draw.dominationDifference, 0.0f);
  // The draw exists only between two open attacks. With the victim's attack already resolved, the
  // same two values give dominance.
  const auto later = R::GetHitResult(Attacking(AttackType::Power, 2.004f), Attacking(AttackType::Power, 2.0f, true));
  EXPECT_EQ(later.resultType, HitResultType::Dominance);
  EXPECT_FLOAT_EQ(later.dominationDifference, 0.0f);

  // A gap of 0.5 is no draw, so the weaker open blow gets nothing.
  EXPECT_EQ(R::GetHitResult(Attacking(AttackType::Fast, 1.5f), Attacking(AttackType::Fast, 2.0f)).resultType,
            HitResultType::None);
}

TEST(HitResolutionTest, OutcomesByKindAndTheVictimsState) {
  struct Case {
    const char* what;
    R::Side killer;
    R::Side victim;
    HitResultType expected;
  };
  // Open means the victim's attack is unresolved, spent means it has already hit. A spent attack
  // still gives Beat to a kind that beats it and Dominance to the same kind, but a kind that would
  // lose to it while open, such as fast against power, is now Unopposed.
  const Case cases[] = {
      {"power beats an open fast", Attacking(AttackType::Power), Attacking(AttackType::Fast), HitResultType::Beat},
      {"fast into an open power", Attacking(AttackType::Fast), Attacking(AttackType::Power), HitResultType::None},
      {"careful into an open power", Attacking(AttackType::CarefulFast), Attacking(AttackType::Power),
       HitResultType::Beat},
      {"bash into an open fast", Attacking(AttackType::Bash), Attacking(AttackType::Fast), HitResultType::None},
      {"bash into an open power", Attacking(AttackType::Bash), Attacking(AttackType::Power), HitResultType::None},
      {"bash against an idle fighter", Attacking(AttackType::Bash), Standing(State::Idle), HitResultType::Unopposed},
      {"bash against a guard", Attacking(AttackType::Bash), Standing(State::Idle, AttackType::Fast),
       HitResultType::Unopposed},
      {"fast against a recoiling fighter", Attacking(AttackType::Fast), Standing(State::Recoil, AttackType::Fast),
       HitResultType::Unopposed},
      {"power against a saluting fighter", Attacking(AttackType::Power), Standing(State::Salute),
       HitResultType::Unopposed},
      {"power against a spent fast", Attacking(AttackType::Power), Attacking(AttackType::Fast, 0, true),
       HitResultType::Beat},
      {"fast against a spent power", Attacking(AttackType::Fast), Attacking(AttackType::Power, 0, true),
       HitResultType::Unopposed},
      {"bash against a spent bash", Attacking(AttackType::Bash), Attacking(AttackType::Bash, 0, true),
       HitResultType::Dominance},
  };
  for (const auto& c : cases) {
    const auto result = R::GetHitResult(c.killer, c.victim);
    EXPECT_EQ(result.resultType, c.expected) << c.what;
    // Both sides have dominance 0 in each case, so a difference other than 0 could not come from
    // the inputs.
    EXPECT_FLOAT_EQ(result.dominationDifference, 0.0f) << c.what;
  }
}

TEST(HitResolutionTest, ReachAlongTheLineBetweenTheFighters) {
  // The fighters stand 3 apart, which is the 9 passed as their squared distance. That is far above
  // the closeness limit for a minimum move distance of 1.8, so the blade's place alone decides
  // these calls.
  const platform::Vector3 attacker{0, 0, 0};
  const platform::Vector3 target{0, 0, 3};
  // A blade 1.5 in front of the target's middle is 1.5 short: no reach with 1.4, but with the bash radius neither.
  EXPECT_FALSE(R::Reaches(attacker, target, {0.3f, 1.2f, 1.5f}, R::kWeaponReach, 9.0f, 1.8f));
  // At 1.7 along the line the blade is 1.3 from the target: it reaches.
  EXPECT_TRUE(R::Reaches(attacker, target, {0.8f, 1.2f, 1.7f}, R::kWeaponReach, 9.0f, 1.8f));
  // Height does not matter, and a blade beyond the target counts as the target's own spot.
  EXPECT_FLOAT_EQ(R::CalculateWeaponToWarriorDistanceSqr({5, 40, 9}, target, attacker), 0.0f);
  // Behind the attacker the nearest point is the attacker itself.
  EXPECT_FLOAT_EQ(R::CalculateWeaponToWarriorDistanceSqr({0, 0, -2}, target, attacker), 9.0f);
  // The bash radius is smaller.
  EXPECT_TRUE(R::Reaches(attacker, target, {0, 1, 1.65f}, R::kWeaponReach, 9.0f, 1.8f));
  // The blade is 3 - 1.65 = 1.35 short of the target, a gap that lies between the two radii: the
  // weapon covers it and the bash does not.
  EXPECT_FALSE(R::Reaches(attacker, target, {0, 1, 1.65f}, R::kBashReach, 9.0f, 1.8f));
}

TEST(HitResolutionTest, FightersThatCloseAlwaysReachEachOther) {
  const platform::Vector3 attacker{0, 0, 0};
  const platform::Vector3 target{0, 0, 1.8f};
  const platform::Vector3 farBehind{0, 0, -10};
  // 1.8^2 + 0.1 = 3.34 is the limit for a minimum move distance of 1.8.
  EXPECT_TRUE(R::Reaches(attacker, target, farBehind, R::kWeaponReach, 3.33f, 1.8f));
  // The points are the same in both calls and lie 1.8 apart, or 3.24 squared. Only the passed
  // squared distance changes the answer, so a caller must keep it in step with the positions.
  EXPECT_FALSE(R::Reaches(attacker, target, farBehind, R::kWeaponReach, 3.35f, 1.8f));
}

TEST(HitResolutionTest, FightersOnOneSpotReachOnlyByCloseness) {
  const platform::Vector3 spot{2, 0, 2};
  // With both fighters on one spot the line between them has no length to project the blade on,
  // and the result is NaN. Comparing NaN with a radius is false, which is why the reach part
  // cannot succeed here.
  EXPECT_TRUE(std::isnan(R::CalculateWeaponToWarriorDistanceSqr({2, 1, 2}, spot, spot)));
  // The reach part fails even with the blade on the spot; the closeness rule still holds.
  EXPECT_FALSE(R::Reaches(spot, spot, {2, 1, 2}, R::kWeaponReach, 5.0f, 1.8f));
  EXPECT_TRUE(R::Reaches(spot, spot, {2, 1, 2}, R::kWeaponReach, 0.0f, 1.8f));
}

TEST(HitResolutionTest, CountingThePlayersBlows) {
  CombatStats stats;
  R::LandedBlow blow;
  // The receiver is not marked as the player, so this blow is tallied as one the player landed.
  blow.attackType = AttackType::Power;
  blow.isDominance = true;
  blow.dominationDifference = 1.5f;
  blow.attackerDamage = 2.0f;
  blow.attackDamage = 25;
  blow.receiverDefense = 18.0f;
  R::RegisterHit(stats, blow);
  EXPECT_EQ(stats.wasFirstBlood, 1);
  EXPECT_EQ(stats.hitsPower, 1);
  EXPECT_EQ(stats.hitCountDomination, 1);
  // 2 + 25 - 18 + 1.5 = 10.5 goes to the even 10.
  EXPECT_EQ(stats.killHitDamage, 10);

  // The blow is reused, so fields not set again keep their values: the attacker's damage is still
  // 2 in the second sum.
  blow.isDominance = false;
  blow.attackType = AttackType::Bash;
  blow.attackDamage = 5;
  blow.dominationDifference = 0.0f;
  blow.receiverDefense = 0.5f;
  blow.receiverGuardUp = true;
  blow.receiverShieldDefense = 2.5f;  // rounds to 2
  // The estimate belongs to the latest blow and is replaced, not added up: the 10 from before
  // gives way to 4.
  R::RegisterHit(stats, blow);
  EXPECT_EQ(stats.hitsBash, 1);
  EXPECT_EQ(stats.hitCountDomination, 1);
  // round(2 + 5 - 0.5) = round(6.5) = 6, less round(2.5) = 2.
  EXPECT_EQ(stats.killHitDamage, 4);
  EXPECT_EQ(stats.wasFirstBlood, 1);
}

TEST(HitResolutionTest, CountingBlowsThePlayerReceives) {
  CombatStats stats;
  R::LandedBlow blow;
  blow.receiverIsPlayer = true;
  blow.isDominance = true;
  blow.attackDamage = 22;
  const AttackType kinds[] = {AttackType::Fast, AttackType::Power, AttackType::CarefulFast, AttackType::CarefulPower,
                              AttackType::Bash, AttackType::Special};
  // Each of the six kinds is received once, and all of them are marked as dominance.
  for (AttackType kind : kinds) {
    blow.attackType = kind;
    R::RegisterHit(stats, blow);
  }
  EXPECT_EQ(stats.wasFirstBlood, -1);
  EXPECT_EQ(stats.hitsReceivedFast, 1);
  EXPECT_EQ(stats.hitsReceivedPower, 1);
  EXPECT_EQ(stats.hitsReceivedCFast, 1);
  EXPECT_EQ(stats.hitsReceivedCPower, 1);
  EXPECT_EQ(stats.hitsReceivedBash, 1);
  // A special blow has no counter among the received kinds, so six blows total 5, while the
  // dominance count below takes in all six.
  EXPECT_EQ(stats.GetTotalHitsReceived(), 5);
  EXPECT_EQ(stats.hitReceivedCountDomination, 6);
  EXPECT_EQ(stats.killHitDamage, 0) << "the estimate follows only the player's blows";
  // A later blow of the player does not take first blood back.
  blow.receiverIsPlayer = false;
  blow.attackType = AttackType::Fast;
  R::RegisterHit(stats, blow);
  EXPECT_EQ(stats.wasFirstBlood, -1);
}

}  // namespace
}  // namespace kelvard
