#pragma once

#include "combat/CombatHitDisplay.h"
#include "combat/IWarrior.h"
#include "platform/engine/Math.h"

namespace kelvard {

class CombatStats;

// The rules of one exchange of blows: whether a blow reaches, which attack
// kind beats which, how an exchange is decided and how a landed blow is
// counted. The fight controller applies them to its two fighters each frame.
class CombatHitResolver {
 public:
  static constexpr float kWeaponReach = 1.4f;
  static constexpr float kBashReach = 1.27f;
  // Dominances closer than this make a draw.
  static constexpr float kDrawMargin = 0.01f;

  // The outcome of one blow and the dominance difference it carries.
  struct AttackResult {
    float dominationDifference = 0.0f;
    CombatHitDisplay::HitResultType resultType = CombatHitDisplay::HitResultType::None;
  };

  // What the decision reads of one fighter.
  struct Side {
    IWarrior::State state = IWarrior::State::Idle;
    AttackType attackType = AttackType::None;
    bool attackHasHit = false;
    float dominance = 0.0f;
  };

  // What the count of a landed blow reads.
  struct LandedBlow {
    bool receiverIsPlayer = false;
    AttackType attackType = AttackType::None;
    bool isDominance = false;
    float dominationDifference = 0.0f;
    float attackerDamage = 0.0f;  // the attacker's damage value
    int attackDamage = 0;         // the attack's own damage
    float receiverDefense = 0.0f;
    bool receiverGuardUp = false;
    float receiverShieldDefense = 0.0f;
  };

  // True when the first attack kind beats the second outright.
  static bool IsAutoDomination(AttackType attackerType, AttackType defenderType);
  static AttackResult GetHitResult(const Side& killer, const Side& victim);

  // The point of the segment a-b (ground plane) nearest to p.
  static platform::Vector2 GetClosestPointDistanceToEndPoint(platform::Vector2 a, platform::Vector2 b,
                                                             platform::Vector2 p);
  // Squared ground distance from the target to the point of the attacker-target line nearest
  // to the weapon; not a number when the two fighters stand on the same spot.
  static float CalculateWeaponToWarriorDistanceSqr(platform::Vector3 weaponPos, platform::Vector3 enemyPos,
                                                   platform::Vector3 attackerPos);
  // The whole reach test of one attacker against one target.
  static bool Reaches(platform::Vector3 attackerPos, platform::Vector3 targetPos, platform::Vector3 reachPoint,
                      float radius, float distanceSquared, float attackerMinMoveDistance);

  // Counts a landed blow in the fight's statistics.
  static void RegisterHit(CombatStats& stats, const LandedBlow& blow);
};

}  // namespace kelvard
