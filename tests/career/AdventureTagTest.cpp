/*
 * Holds the adventure tags to their numbers, names and groupings, and checks that region and hunt
 * identifiers convert to and from text. The tests share no state and need no fixture, so they can
 * run in any order. Most walk the whole tag list, so a tag that is added, moved or renamed has to
 * satisfy them too.
 */
#include <gtest/gtest.h>

#include <set>

#include "career/Adventure.h"
#include "career/HuntId.h"
#include "career/RegionId.h"

namespace kelvard {
namespace {

using Adventure::Tag;

TEST(AdventureTagTest, NinetyTagsWithFixedNumbers) {
  const auto& tags = Adventure::AllTags();
  ASSERT_EQ(tags.size(), 90u);
  // The set drops duplicates, so 90 entries here prove that no two tags share a number.
  std::set<int> numbers;
  for (Tag t : tags) numbers.insert(static_cast<int>(t));
  EXPECT_EQ(numbers.size(), 90u);
  // From 0 to 91 there are 92 values; with 35 and 36 absent and 90 distinct numbers, each other
  // value in the range must be in use.
  EXPECT_FALSE(numbers.contains(35));
  EXPECT_FALSE(numbers.contains(36));
  EXPECT_EQ(*numbers.begin(), 0);
  EXPECT_EQ(*numbers.rbegin(), 91);

  const std::pair<Tag, int> samples[] = {
      {Tag::Nothing, 0},           {Tag::Honor, 1},          {Tag::Chieftain, 14},
      {Tag::Travel, 15},           {Tag::CombatRandom, 23},  {Tag::EternalTournament, 34},
      {Tag::Hunting, 37},          {Tag::Trading, 41},       {Tag::MotivationWealth, 42},
      {Tag::MotivationWorldly, 58}, {Tag::CombatHome, 59},   {Tag::CombatForeignPlatform, 66},
      {Tag::CombatKantele, 80},    {Tag::Darkness, 81},      {Tag::CombatCliffside, 82},
      {Tag::CombatDevilChurch, 91}};
  for (auto [tag, number] : samples) EXPECT_EQ(static_cast<int>(tag), number) << Adventure::ToString(tag);
}

TEST(AdventureTagTest, NamesAndNumbersParse) {
  EXPECT_EQ(Adventure::ToString(Tag::CombatHillDawn), "CombatHillDawn");
  // A cast can produce a tag for the gap at 35, and naming it must still give text.
  EXPECT_EQ(Adventure::ToString(static_cast<Tag>(35)), "Unknown");
  EXPECT_EQ(Adventure::ParseTag("married"), Tag::Married);
  EXPECT_EQ(Adventure::ParseTag(" 26 "), Tag::Married);
  EXPECT_EQ(Adventure::ParseTag("Marrried"), std::nullopt);
  // The round trip also proves the names distinct, since two tags with one name could not both
  // parse back to themselves.
  for (Tag t : Adventure::AllTags()) EXPECT_EQ(Adventure::ParseTag(Adventure::ToString(t)), t);
}

TEST(AdventureTagTest, FightingPlacesAndMotivations) {
  for (Tag t : Adventure::AllTags()) {
    const int n = static_cast<int>(t);
    // Number 81, Darkness, lies between two runs of fighting places and belongs to neither.
    const bool place = (n >= 17 && n <= 23) || (n >= 59 && n <= 80) || (n >= 82 && n <= 91);
    EXPECT_EQ(Adventure::IsFightingPlace(t), place) << n;
    EXPECT_EQ(Adventure::IsMotivation(t), n >= 42 && n <= 58) << n;
  }
}

TEST(AdventureTagTest, RegionAndHuntNames) {
  EXPECT_EQ(ToString(RegionId::ForeignStronghold), "ForeignStronghold");
  EXPECT_EQ(ParseRegionId("Thickwood"), RegionId::Thickwood);
  EXPECT_EQ(ParseRegionId("2"), RegionId::RuinedVillage);
  EXPECT_EQ(ParseRegionId("Moon"), std::nullopt);
  EXPECT_EQ(ToString(HuntId::ForeignStrongholdFishing), "ForeignStrongholdFishing");
  EXPECT_EQ(static_cast<int>(HuntId::RuinedVillage2), 14);
  EXPECT_EQ(ParseHuntId("Tier1"), HuntId::Tier1);
  // Hunt names are matched by exact case, unlike tag names, where "married" parses.
  EXPECT_EQ(ParseHuntId("tier1"), std::nullopt);
}

}  // namespace
}  // namespace kelvard
