/*
 * Works out single exchanges from the arguments alone and keeps no state; RegisterHit is the one
 * function that changes something, the statistics handed to it. Reach is measured on the ground
 * plane with squared distances. The outcome is judged from the killer's side, so swapping the two
 * sides asks a different question and can give a different answer.
 */
#include "combat/CombatHitResolver.h"

#include <cmath>
#include <limits>

#include "core/CombatStats.h"

namespace kelvard {

namespace {

using HitResultType = CombatHitDisplay::HitResultType;

// Drops the height: (3, 5, 7) becomes (3, 7), so a step or slope between the fighters does not
// alter the reach.
platform::Vector2 Ground(platform::Vector3 v) { return {v.x, v.z}; }

float Dot(platform::Vector2 a, platform::Vector2 b) { return a.x * b.x + a.y * b.y; }

}  // namespace

// Among the four kinds named here each pair of different kinds has exactly one winner. Other
// kinds, such as Bash, neither beat nor are beaten, and a kind never beats itself.
bool CombatHitResolver::IsAutoDomination(AttackType attackerType, AttackType defenderType) {
  switch (attackerType) {
    case AttackType::Power:
      return defenderType == AttackType::Fast;
    case AttackType::Fast:
      return defenderType == AttackType::CarefulFast || defenderType == AttackType::CarefulPower;
    case AttackType::CarefulPower:
      return defenderType == AttackType::CarefulFast || defenderType == AttackType::Power;
    case AttackType::CarefulFast:
      return defenderType == AttackType::Power;
    default:
      return false;
  }
}

CombatHitResolver::AttackResult CombatHitResolver::GetHitResult(const Side& killer, const Side& victim) {
  const bool victimAttacking = victim.state == IWarrior::State::Attacking;
  // The victim's own blow is under way and has not landed, so the two blows compete. Only in this
  // case can the killer's blow come to nothing.
  const bool open = victimAttacking && !victim.attackHasHit;
  const bool sameKind = killer.attackType == victim.attackType;
  if (open) {
    if (sameKind) {
      // With equal kinds, 7 against 5 gives Dominance with a difference of 2, 5 against 7 gives
      // None and 5 against 5 gives Draw.
      if (killer.dominance > victim.dominance) {
        return {killer.dominance - victim.dominance, HitResultType::Dominance};
      }
      if (std::fabs(killer.dominance - victim.dominance) < kDrawMargin) return {0.0f, HitResultType::Draw};
      return {0.0f, HitResultType::None};
    }
    // Power against Fast is a Beat; the same pair seen from the Fast side is None.
    return {0.0f, IsAutoDomination(killer.attackType, victim.attackType) ? HitResultType::Beat : HitResultType::None};
  }
  // From here on the victim has no blow left to compete with, so the result only names how the
  // killer won and the difference stays 0.
  if (victimAttacking && sameKind) return {0.0f, HitResultType::Dominance};
  if (victimAttacking && IsAutoDomination(killer.attackType, victim.attackType)) return {0.0f, HitResultType::Beat};
  return {0.0f, HitResultType::Unopposed};
}

platform::Vector2 CombatHitResolver::GetClosestPointDistanceToEndPoint(platform::Vector2 a, platform::Vector2 b,
                                                                       platform::Vector2 p) {
  const platform::Vector2 ab = b - a;
  // Projects p onto the line as a fraction of its length. For a (0, 0), b (4, 0) and p (3, 2), t
  // is 12 / 16 = 0.75 and the point is (3, 0). Clamping keeps points beyond either end on the
  // segment.
  float t = Dot(ab, p - a) / Dot(ab, ab);
  // Coinciding end points leave t not a number, and so the point.
  if (!std::isnan(t)) t = platform::math::Clamp01(t);
  return a + ab * t;
}

float CombatHitResolver::CalculateWeaponToWarriorDistanceSqr(platform::Vector3 weaponPos, platform::Vector3 enemyPos,
                                                             platform::Vector3 attackerPos) {
  const platform::Vector2 b = Ground(enemyPos);
  const platform::Vector2 a = Ground(attackerPos);
  if (Dot(b - a, b - a) == 0.0f) return std::numeric_limits<float>::quiet_NaN();
  // Sideways offset of the weapon drops out. With the attacker at (0, 0), the enemy at (4, 0) and
  // the weapon at (3, 2) the nearest point is (3, 0) and the result 1; a weapon past the enemy
  // gives 0.
  const platform::Vector2 c = GetClosestPointDistanceToEndPoint(a, b, Ground(weaponPos));
  const platform::Vector2 cb = c - b;
  return Dot(cb, cb);
}

bool CombatHitResolver::Reaches(platform::Vector3 attackerPos, platform::Vector3 targetPos,
                                platform::Vector3 reachPoint, float radius, float distanceSquared,
                                float attackerMinMoveDistance) {
  // A not-a-number distance compares false, so fighters on one spot reach only by closeness.
  const float q = CalculateWeaponToWarriorDistanceSqr(reachPoint, targetPos, attackerPos);
  // Both sides are squared, which spares a root: a radius of 1.4 is compared as 1.96.
  if (q < radius * radius) return true;
  return distanceSquared < attackerMinMoveDistance * attackerMinMoveDistance + 0.1f;
}

void CombatHitResolver::RegisterHit(CombatStats& stats, const LandedBlow& blow) {
  // All counts are kept from the player's view. First blood is set once, -1 when the player is hit
  // first and 1 when the player hits first, and later blows leave it alone.
  if (blow.receiverIsPlayer) {
    if (stats.wasFirstBlood == 0) stats.wasFirstBlood = -1;
    switch (blow.attackType) {
      case AttackType::Fast: ++stats.hitsReceivedFast; break;
      case AttackType::Power: ++stats.hitsReceivedPower; break;
      case AttackType::CarefulFast: ++stats.hitsReceivedCFast; break;
      case AttackType::CarefulPower: ++stats.hitsReceivedCPower; break;
      case AttackType::Bash: ++stats.hitsReceivedBash; break;
      default: break;
    }
    if (blow.isDominance) ++stats.hitReceivedCountDomination;
    return;
  }
  if (stats.wasFirstBlood == 0) stats.wasFirstBlood = 1;
  switch (blow.attackType) {
    case AttackType::Fast: ++stats.hitsFast; break;
    case AttackType::Power: ++stats.hitsPower; break;
    case AttackType::CarefulFast: ++stats.hitsCFast; break;
    case AttackType::CarefulPower: ++stats.hitsCPower; break;
    case AttackType::Bash: ++stats.hitsBash; break;
    default: break;
  }
  if (blow.isDominance) ++stats.hitCountDomination;
  // Overwritten by each blow the player lands, so it ends up describing the last one. Damage 10
  // plus 5, defence 8 and difference 2 give 9; a raised guard with shield defence 3.4 is rounded
  // by itself to 3 and leaves 6.
  stats.killHitDamage = platform::math::RoundToInt(blow.attackerDamage + static_cast<float>(blow.attackDamage) -
                                                   blow.receiverDefense + blow.dominationDifference);
  if (blow.receiverGuardUp) stats.killHitDamage -= platform::math::RoundToInt(blow.receiverShieldDefense);
}

}  // namespace kelvard
