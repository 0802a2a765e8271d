#pragma once

#include <map>
#include <string>
#include <string_view>

#include "combat/IWarrior.h"

namespace kelvard {

// The one attack record a fighter carries and reuses for every swing.
class Attack {
 public:
  using Type = AttackType;

  // Set once the swing has been resolved or is over: nothing more can land.
  bool hasHit = false;
  Type type = Type::None;
  // Between the "StartAttack" and "EndAttack" events of the clip.
  bool isLethal = false;
  float staminaCost = 0.0f;
  int damage = 10;

  Attack();

  void Reset();
  void Reset(Type newType);

  static std::string GetShortName(Type attackType);
  // Whether the kind has rows in the tables below.
  static bool HasTableRow(Type attackType);

  static const std::map<Type, std::string>& names();
  static const std::map<Type, int>& damages();
  static const std::map<Type, float>& staminaCosts();
};

std::string_view ToString(AttackType type);

}  // namespace kelvard
