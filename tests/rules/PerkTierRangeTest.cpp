// Tiers a planted or mistyped catalogue line can hold: the loader keeps the
// tiers a perk can have and refuses the others by line, and the strength
// arithmetic never overflows whatever tier a perk is made with.

#include <climits>

#include "RulesTestSupport.h"

namespace kelvard::test {
namespace {

using E = Perk::EffectType;
using C = Perk::Condition;

class PerkTierRangeTest : public RulesTest {};

TEST_F(PerkTierRangeTest, ALineWithATierOutsideOneToFourIsRefusedByLine) {
  PerkCatalogue catalogue;
  const auto faults = catalogue.Parse(Line("fine", 5, 4, "Damage", "Always") +
                                          Line("lowest", 5, INT_MIN, "NegativeHealth", "Always") +
                                          Line("zero", 5, 0, "Damage", "Always") + Line("five", 5, 5, "Speed", "Always"),
                                      "Perks/typed.txt");
  ASSERT_EQ(faults.size(), 3u);
  EXPECT_EQ(faults[0].line, 2);
  EXPECT_EQ(faults[0].source, "Perks/typed.txt");
  EXPECT_EQ(faults[0].message, "tier -2147483648 is outside 1 to 4");
  EXPECT_EQ(faults[1].message, "tier 0 is outside 1 to 4");
  EXPECT_EQ(faults[2].message, "tier 5 is outside 1 to 4");
  EXPECT_TRUE(catalogue.Contains("fine"));
  EXPECT_FALSE(catalogue.Contains("lowest"));
  EXPECT_FALSE(catalogue.Contains("zero"));
  EXPECT_FALSE(catalogue.Contains("five"));
}

TEST_F(PerkTierRangeTest, StrengthOfTheExtremeTiersIsComputedWithoutOverflow) {
  // The negation of the lowest int does not fit an int; the strength is still its exact value.
  EXPECT_FLOAT_EQ(Perk::GetEffectStrength(E::NegativeHealth, C::Always, INT_MIN), 2147483648.0f);
  EXPECT_FLOAT_EQ(Perk::GetEffectStrengthNormalized(E::NegativeHealth, C::Always, INT_MIN), 2147483648.0f);
  // Tier times condition factor past the int range.
  EXPECT_FLOAT_EQ(Perk::GetEffectStrengthNormalized(E::Damage, C::VsElkClan, INT_MAX), 4.0f * 2147483647.0f);
  EXPECT_FLOAT_EQ(Perk::GetEffectStrengthNormalized(E::NegativeHealth, C::VsElkClan, INT_MAX), -4.0f * 2147483647.0f);
}

}  // namespace
}  // namespace kelvard::test
