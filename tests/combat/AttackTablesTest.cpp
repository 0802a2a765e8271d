/*
 * Checks the attack record against its static tables of damage, stamina cost and names. Reset sets
 * the kind and clears the hit flags, and takes damage and cost from the tables where the kind has
 * a row.
 */
#include <gtest/gtest.h>

#include "combat/Attack.h"

namespace kelvard {
namespace {

using Type = Attack::Type;

TEST(AttackTablesTest, ANewRecordHasNoKindAndTheDefaultDamage) {
  const Attack attack;
  EXPECT_EQ(attack.type, Type::None);
  EXPECT_EQ(attack.damage, 10);
  EXPECT_FLOAT_EQ(attack.staminaCost, 0.0f);
  EXPECT_FALSE(attack.hasHit);
  EXPECT_FALSE(attack.isLethal);
}

// A null name means that names() must have no entry for the kind. The short name is compared even
// when it is empty.
struct Row {
  Type type;
  int damage;
  float stamina;
  const char* name;
  const char* shortName;
};

TEST(AttackTablesTest, EachKindTakesItsDamageAndCostFromTheTables) {
  const Row rows[] = {
      {Type::Fast, 22, 1.5f, "Fast Attack", "Fast"},
      {Type::Power, 25, 2.5f, "Power Attack", "Power"},
      {Type::CarefulFast, 13, 1.25f, "Careful Attack", "Careful"},
      {Type::CarefulPower, 19, 1.5f, nullptr, ""},
      {Type::Bash, 5, 2.5f, "Shield Bash", "Shield Bash"},
  };
  for (const Row& row : rows) {
    Attack attack;
    // Both flags start raised, so the checks below show Reset clearing them and not just their
    // defaults.
    attack.hasHit = true;
    attack.isLethal = true;
    attack.Reset(row.type);
    EXPECT_EQ(attack.type, row.type);
    EXPECT_EQ(attack.damage, row.damage) << ToString(row.type);
    EXPECT_FLOAT_EQ(attack.staminaCost, row.stamina) << ToString(row.type);
    EXPECT_FALSE(attack.hasHit);
    EXPECT_FALSE(attack.isLethal);
    EXPECT_EQ(Attack::GetShortName(row.type), row.shortName);
    if (row.name) {
      EXPECT_EQ(Attack::names().at(row.type), row.name);
    } else {
      EXPECT_FALSE(Attack::names().contains(row.type));
    }
  }
}

TEST(AttackTablesTest, KindsWithoutRowsKeepTheRecordsValues) {
  for (Type type : {Type::None, Type::Special}) {
    Attack attack;
    // Loading Power first tells the outcomes apart: 25 means the damage was left alone, while 10
    // would mean a return to the default.
    attack.Reset(Type::Power);
    attack.hasHit = true;
    attack.Reset(type);
    EXPECT_EQ(attack.damage, 25) << ToString(type);
    EXPECT_FALSE(attack.hasHit);
    EXPECT_FALSE(Attack::HasTableRow(type));
    EXPECT_EQ(Attack::GetShortName(type), "");
  }
  EXPECT_EQ(Attack::damages().size(), 5u);
  EXPECT_EQ(Attack::staminaCosts().size(), 5u);
}

}  // namespace
}  // namespace kelvard
