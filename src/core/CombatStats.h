#pragma once

#include <memory>
#include <string>

namespace kelvard {

// Fight counters, kept per fight, per life and per run. Never saved.
class CombatStats {
 public:
  enum class Level : int { Player = 0, Character = 1, Combat = 2 };

  int wasExhaustedPlayer = 0;
  int wasExhaustedOpponent = 0;
  int wasTired = 0;
  int attacksBash = 0;
  int attacksFast = 0;
  int attacksPower = 0;
  int attacksCFast = 0;
  int attacksCPower = 0;
  int hitsBash = 0;
  int hitsFast = 0;
  int hitsPower = 0;
  int hitsCFast = 0;
  int hitsCPower = 0;
  int hitsReceivedBash = 0;
  int hitsReceivedFast = 0;
  int hitsReceivedPower = 0;
  int hitsReceivedCFast = 0;
  int hitsReceivedCPower = 0;
  int hitCountDomination = 0;
  int hitReceivedCountDomination = 0;
  int killHitDamage = 0;
  int hasBlocked = 0;
  int parryCount = 0;
  int wasFirstBlood = 0;
  int matchTimeTotal = 0;
  int matchTimeMin = 0;
  int matchTimeMax = 0;
  int totalGlory = 0;
  int maxGlory = 0;
  int movement = 0;
  int maxMovement = 0;
  std::string maxGloryOpponent;
  int wounds = 0;
  int woundsInflicted = 0;

  // A new empty record; the level or id is not kept.
  static std::shared_ptr<CombatStats> Get(Level level);
  static std::shared_ptr<CombatStats> Get(const std::string& id);

  int GetTotalAttacks() const;
  int GetTotalHits() const;
  int GetTotalHitsReceived() const;
  float GetAccuracy() const;

  // Sum of two records where either may be missing: both missing gives a new
  // record, one missing gives the other record itself.
  static std::shared_ptr<CombatStats> Add(const std::shared_ptr<CombatStats>& a,
                                          const std::shared_ptr<CombatStats>& b);

  bool operator==(const CombatStats&) const = default;
};

CombatStats operator+(const CombatStats& a, const CombatStats& b);

}  // namespace kelvard
