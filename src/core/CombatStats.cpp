/*
 * Adds up fight counters, derives totals and accuracy from them, and merges two records into one.
 * Totals are worked out from the five attack kinds on each call, so there is no stored sum to keep
 * in step. The + operator merges field by field, and Add wraps it for records that may be null.
 */
#include "core/CombatStats.h"

#include <algorithm>

namespace kelvard {

std::shared_ptr<CombatStats> CombatStats::Get(Level /*level*/) { return std::make_shared<CombatStats>(); }

std::shared_ptr<CombatStats> CombatStats::Get(const std::string& /*id*/) { return std::make_shared<CombatStats>(); }

int CombatStats::GetTotalAttacks() const {
  return attacksBash + attacksFast + attacksPower + attacksCFast + attacksCPower;
}

// hitCountDomination is a separate counter and is not part of this total.
int CombatStats::GetTotalHits() const { return hitsBash + hitsFast + hitsPower + hitsCFast + hitsCPower; }

int CombatStats::GetTotalHitsReceived() const {
  return hitsReceivedBash + hitsReceivedFast + hitsReceivedPower + hitsReceivedCFast + hitsReceivedCPower;
}

float CombatStats::GetAccuracy() const {
  const int attacks = GetTotalAttacks();
  // Without attacks the result is 0 instead of a division by zero. Otherwise 3 hits from 4 attacks
  // give 0.75; the casts keep the division from being done in whole numbers.
  if (attacks == 0) return 0.0f;
  return static_cast<float>(GetTotalHits()) / static_cast<float>(attacks);
}

CombatStats operator+(const CombatStats& a, const CombatStats& b) {
  // Starts from an empty record, so a counter added to the class must be merged here too or it
  // will read as its default in every sum.
  CombatStats r;
  r.wasExhaustedPlayer = a.wasExhaustedPlayer + b.wasExhaustedPlayer;
  r.wasExhaustedOpponent = a.wasExhaustedOpponent + b.wasExhaustedOpponent;
  r.wasTired = a.wasTired + b.wasTired;
  r.attacksBash = a.attacksBash + b.attacksBash;
  r.attacksFast = a.attacksFast + b.attacksFast;
  r.attacksPower = a.attacksPower + b.attacksPower;
  r.attacksCFast = a.attacksCFast + b.attacksCFast;
  r.attacksCPower = a.attacksCPower + b.attacksCPower;
  r.hitsBash = a.hitsBash + b.hitsBash;
  r.hitsFast = a.hitsFast + b.hitsFast;
  r.hitsPower = a.hitsPower + b.hitsPower;
  r.hitsCFast = a.hitsCFast + b.hitsCFast;
  r.hitsCPower = a.hitsCPower + b.hitsCPower;
  r.hitsReceivedBash = a.hitsReceivedBash + b.hitsReceivedBash;
  r.hitsReceivedFast = a.hitsReceivedFast + b.hitsReceivedFast;
  r.hitsReceivedPower = a.hitsReceivedPower + b.hitsReceivedPower;
  r.hitsReceivedCFast = a.hitsReceivedCFast + b.hitsReceivedCFast;
  r.hitsReceivedCPower = a.hitsReceivedCPower + b.hitsReceivedCPower;
  r.hitCountDomination = a.hitCountDomination + b.hitCountDomination;
  r.hitReceivedCountDomination = a.hitReceivedCountDomination + b.hitReceivedCountDomination;
  // Peak values take the larger side instead of a sum: 30 and 45 give 45.
  r.killHitDamage = std::max(a.killHitDamage, b.killHitDamage);
  // An int despite its name, so merging 1 and 1 gives 2.
  r.hasBlocked = a.hasBlocked + b.hasBlocked;
  r.parryCount = a.parryCount + b.parryCount;
  r.wasFirstBlood = a.wasFirstBlood + b.wasFirstBlood;
  r.matchTimeTotal = a.matchTimeTotal + b.matchTimeTotal;
  // An unset minimum (0) never wins.
  r.matchTimeMin = (a.matchTimeMin > 0 && b.matchTimeMin > 0) ? std::min(a.matchTimeMin, b.matchTimeMin)
                                                               : std::max(a.matchTimeMin, b.matchTimeMin);
  r.matchTimeMax = std::max(a.matchTimeMax, b.matchTimeMax);
  r.totalGlory = a.totalGlory + b.totalGlory;
  r.maxGlory = std::max(a.maxGlory, b.maxGlory);
  r.movement = a.movement + b.movement;
  r.maxMovement = std::max(a.maxMovement, b.maxMovement);
  // The name has to come from the side that supplied maxGlory. With 50 in a and 80 in b it is b's
  // opponent, and a tie also takes b's.
  r.maxGloryOpponent = a.maxGlory > b.maxGlory ? a.maxGloryOpponent : b.maxGloryOpponent;
  r.wounds = a.wounds + b.wounds;
  r.woundsInflicted = a.woundsInflicted + b.woundsInflicted;
  return r;
}

std::shared_ptr<CombatStats> CombatStats::Add(const std::shared_ptr<CombatStats>& a,
                                              const std::shared_ptr<CombatStats>& b) {
  if (!a && !b) return std::make_shared<CombatStats>();
  // The caller receives the same object, not a copy, so changing the result also changes the
  // argument.
  if (!a) return b;
  if (!b) return a;
  return std::make_shared<CombatStats>(*a + *b);
}

}  // namespace kelvard
