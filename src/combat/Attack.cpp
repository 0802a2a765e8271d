/*
 * Keeps the base name, damage and stamina cost of the attack kinds and loads them into a fighter's
 * reusable attack record, whose Reset clears the swing flags first and then copies the row of the
 * current kind.
 */
#include "combat/Attack.h"

#include <array>

namespace kelvard {

Attack::Attack() { Reset(); }

void Attack::Reset() {
  hasHit = false;
  isLethal = false;
  // A kind without a row keeps the cost and damage of the swing before; at() below would throw for
  // it.
  if (type == Type::None || !HasTableRow(type)) return;
  staminaCost = staminaCosts().at(type);
  damage = damages().at(type);
}

void Attack::Reset(Type newType) {
  type = newType;
  Reset();
}

// Asks the damage table alone, so a kind added there needs a stamina row too, or Reset throws.
bool Attack::HasTableRow(Type attackType) { return damages().contains(attackType); }

std::string Attack::GetShortName(Type attackType) {
  switch (attackType) {
    case Type::Fast: return "Fast";
    case Type::Power: return "Power";
    case Type::CarefulFast: return "Careful";
    case Type::Bash: return "Shield Bash";
    default: return "";
  }
}

const std::map<Attack::Type, std::string>& Attack::names() {
  static const std::map<Type, std::string> table{
      {Type::Bash, "Shield Bash"},
      {Type::CarefulFast, "Careful Attack"},
      {Type::Fast, "Fast Attack"},
      {Type::Power, "Power Attack"},
  };
  return table;
}

const std::map<Attack::Type, int>& Attack::damages() {
  static const std::map<Type, int> table{
      {Type::Bash, 5}, {Type::CarefulFast, 13}, {Type::CarefulPower, 19}, {Type::Fast, 22}, {Type::Power, 25},
  };
  return table;
}

const std::map<Attack::Type, float>& Attack::staminaCosts() {
  static const std::map<Type, float> table{
      {Type::Bash, 2.5f}, {Type::CarefulFast, 1.25f}, {Type::CarefulPower, 1.5f}, {Type::Fast, 1.5f},
      {Type::Power, 2.5f},
  };
  return table;
}

std::string_view ToString(AttackType type) {
  constexpr std::array<std::string_view, 7> kNames{"None",         "Fast", "Power", "CarefulFast",
                                                   "CarefulPower", "Bash", "Special"};
  const auto i = static_cast<std::size_t>(type);
  // A negative value has become a huge index by now and gives "Undefined" as well.
  return i < kNames.size() ? kNames[i] : std::string_view("Undefined");
}

}  // namespace kelvard
