/*
 * Checks one life's career record: its defaults, its small helpers, its JSON form and the reader
 * for legacy keys. Hunt counts and region positions are looked up by key in memory but saved as
 * parallel "keys" and "values" arrays, so the save tests go through the lookup methods after
 * loading. Setting a region, or loading a legacy career, also writes the static Region::current,
 * which is state shared outside the record.
 */
#include <gtest/gtest.h>

#include "CoreTestSupport.h"

namespace kelvard::test {
namespace {

class CareerDataTest : public CoreTest {};

// The two defeat lists have full length from the start, 9 clans and 4 religions, which lets other
// code index them directly. The statistics object exists as well, and a later test writes through
// it without a check.
TEST_F(CareerDataTest, NewCareerHasTheDefaults) {
  CareerData c;
  EXPECT_EQ(c.money, 50);
  EXPECT_EQ(c.version, 3);
  EXPECT_EQ(c.lastRegion, RegionId::Home);
  EXPECT_EQ(c.defeatedClans, std::vector<int>(9, 0));
  EXPECT_EQ(c.defeatedReligions, std::vector<int>(4, 0));
  EXPECT_TRUE(c.title.title.empty());
  ASSERT_NE(c.combatStats, nullptr);
}

// A hunt that was never added reads 0, and a region that was never set reads the zero vector.
// Hunts add up per name, while a second position for the same region replaces the first.
TEST_F(CareerDataTest, HuntCountsAndRegionPositions) {
  CareerData c;
  EXPECT_EQ(c.GetHuntCount("Bear"), 0);
  c.AddHunt("Bear");
  c.AddHunt("Bear");
  c.AddHunt("Tier1");
  EXPECT_EQ(c.GetHuntCount("Bear"), 2);
  EXPECT_EQ(c.GetHuntCount("Tier1"), 1);

  EXPECT_EQ(c.GetRegionPosition(RegionId::Thickwood), platform::Vector3::zero());
  c.SetRegionPosition(RegionId::Thickwood, {1, 2, 3});
  c.SetRegionPosition(RegionId::Thickwood, {4, 5, 6});
  EXPECT_EQ(c.GetRegionPosition(RegionId::Thickwood), platform::Vector3(4, 5, 6));
}

TEST_F(CareerDataTest, SetRegionMovesTheCurrentRegionToo) {
  CareerData c;
  c.SetRegion(RegionId::RuinedVillage);
  EXPECT_EQ(c.lastRegion, RegionId::RuinedVillage);
  EXPECT_EQ(Region::current, RegionId::RuinedVillage);
}

// The tag list may hold the same tag more than once, and the count depends on that, so it must not
// be turned into a set.
TEST_F(CareerDataTest, CountTagInstancesCountsRepeats) {
  CareerData c;
  c.tags = {Adventure::Tag::Honor, Adventure::Tag::Brave, Adventure::Tag::Honor};
  EXPECT_EQ(c.CountTagInstances(Adventure::Tag::Honor), 2);
  EXPECT_EQ(c.CountTagInstances(Adventure::Tag::Cruel), 0);
}

// The title and the fight statistics are filled in here on purpose: both are absent from the key
// list below and come back empty after loading.
TEST_F(CareerDataTest, SaveAndLoadKeepEverythingButTitleAndFightStatistics) {
  CareerData c;
  c.tags = {Adventure::Tag::Honor, Adventure::Tag::MotivationGlory};
  c.memories = {"HUNTED_ANY", "HUNTED_ANY"};
  c.choices = {10, 11};
  c.adventures = {45};
  c.AddHunt("Stag");
  c.SetRegionPosition(RegionId::Home, {0.5f, 0, -2});
  c.SetRegionPosition(RegionId::Thickwood, {3, 0, 1});
  c.title = LifeTitle("the Brave", 120);
  c.combatStats->attacksFast = 9;
  c.glory = 300;
  c.money = 7;
  c.defeatedClans[2] = 4;

  const platform::Json j = c.GetSerializable();
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"tags", "memories", "choices", "adventures", "lastRegion", "positions",
                                            "huntCounts", "version", "defeatedClans", "defeatedReligions",
                                            "gameStarted", "victories", "glory", "experience", "money",
                                            "ageAdjustment"}));
  // Keys and values match by index: region 1 is Home and region 4 is Thickwood. Tags are likewise
  // stored by number, 1 for Honor and 48 for MotivationGlory.
  EXPECT_EQ(platform::json::Dump(j["positions"]),
            R"({"keys":[1,4],"values":[{"x":0.5,"y":0.0,"z":-2.0},{"x":3.0,"y":0.0,"z":1.0}]})");
  EXPECT_EQ(platform::json::Dump(j["huntCounts"]), R"({"keys":["Stag"],"values":[1]})");
  EXPECT_EQ(platform::json::Dump(j["tags"]), "[1,48]");

  const auto back = j.get<CareerData>();
  EXPECT_EQ(back.tags, c.tags);
  EXPECT_EQ(back.memories, c.memories);
  EXPECT_EQ(back.choices, c.choices);
  EXPECT_EQ(back.adventures, c.adventures);
  EXPECT_EQ(back.GetHuntCount("Stag"), 1);
  EXPECT_EQ(back.GetRegionPosition(RegionId::Thickwood), platform::Vector3(3, 0, 1));
  EXPECT_EQ(back.defeatedClans[2], 4);
  EXPECT_TRUE(back.title.title.empty());
  EXPECT_EQ(back.title.glory, 0);
  EXPECT_EQ(back.combatStats->attacksFast, 0);
  // Writing the loaded record again must give the same text, which also covers saved fields that
  // have no check of their own above.
  EXPECT_EQ(platform::json::Dump(platform::Json(back)), platform::json::Dump(j));
}

// A wrong type throws even inside a list or a position, and a tag given by name is wrong because
// tags are numbers. A missing key is no error and keeps its default, such as 50 money.
TEST_F(CareerDataTest, WrongKindsInTheSavedFormThrow) {
  EXPECT_THROW(platform::json::Parse(R"({"tags":["Honor"]})").get<CareerData>(), platform::JsonError);
  EXPECT_THROW(platform::json::Parse(R"({"money":"lots"})").get<CareerData>(), platform::JsonError);
  EXPECT_THROW(platform::json::Parse(R"({"positions":{"keys":[1],"values":[5]}})").get<CareerData>(),
               platform::JsonError);
  const auto partial = platform::json::Parse(R"({"glory":9})").get<CareerData>();
  EXPECT_EQ(partial.glory, 9);
  EXPECT_EQ(partial.money, 50);
}

// The career returned is the very object held by the local save, not a copy, so changes made
// through it reach the save.
TEST_F(CareerDataTest, LoadSyncV2RebuildsTheDictionariesOfTheRecordsOwnCareer) {
  auto save = SaveManager::LocalSave();
  save->careerData = std::make_shared<CareerData>(
      platform::json::Parse(R"({"huntCounts":{"keys":["Bear","Fishing"],"values":[3,1]}})").get<CareerData>());
  const auto career = CareerData::LoadSyncV2();
  EXPECT_EQ(career.get(), save->careerData.get());
  EXPECT_EQ(career->GetHuntCount("Bear"), 3);
  EXPECT_EQ(career->GetHuntCount("Fishing"), 1);
}

TEST_F(CareerDataTest, LegacyCareerReadsItsKeys) {
  FakeLegacySave save;
  save.bools["career_gamestarted"] = true;
  save.ints["career_glory"] = 220;
  save.ints["career_money"] = 35;
  // In the tag and choice lists, empty or unreadable entries are dropped and the rest close up:
  // "3;;5;x" gives two tags. The defeat lists put 0 in such places instead, since there the
  // position carries the meaning.
  save.strings["career_tags"] = "3;;5;x";
  save.strings["career_choices"] = "7;;8";
  save.strings["career_memories"] = "A;;B";
  save.strings["career_defeatedclans"] = "1;2;;4;5;6;7;8;9;10;11";
  save.strings["career_defeatedreligions"] = "1;z";
  // The first entry for a name wins, so Bear stays at 2. An entry with an unreadable number or
  // with a second colon adds nothing, which leaves Stag and Fishing at 0.
  save.strings["career_huntcounts"] = "Bear:2;Stag:x;Bear:5;Fishing:1:2;Tier1:4";
  save.strings["career_title_text"] = "the Old";
  save.ints["career_title_glory"] = 40;
  save.ints["career_lastregion"] = 4;
  // A region may be listed by number or by name, and its position key ends in the listed text in
  // lower case.
  save.strings["career_position_regions"] = "1;Thickwood;9x;1";
  save.vectors["career_positions_1"] = {1, 0, 2};
  save.vectors["career_positions_thickwood"] = {5, 0, 5};
  const auto c = CareerData::GetLegacy(save);
  EXPECT_TRUE(c->gameStarted);
  EXPECT_EQ(c->glory, 220);
  EXPECT_EQ(c->money, 35);
  EXPECT_EQ(c->tags, (std::vector<Adventure::Tag>{Adventure::Tag::Altruist, Adventure::Tag::Family}));
  EXPECT_EQ(c->choices, (std::vector<int>{7, 8}));
  EXPECT_EQ(c->memories, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(c->defeatedClans, (std::vector<int>{1, 2, 0, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(c->defeatedReligions, (std::vector<int>{1, 0, 0, 0}));
  EXPECT_EQ(c->GetHuntCount("Bear"), 2);
  EXPECT_EQ(c->GetHuntCount("Stag"), 0);
  EXPECT_EQ(c->GetHuntCount("Fishing"), 0);
  EXPECT_EQ(c->GetHuntCount("Tier1"), 4);
  EXPECT_EQ(c->title, LifeTitle("the Old", 40));
  EXPECT_EQ(c->lastRegion, RegionId::Thickwood);
  EXPECT_EQ(Region::current, RegionId::Thickwood);
  EXPECT_EQ(c->GetRegionPosition(RegionId::Home), platform::Vector3(1, 0, 2));
  EXPECT_EQ(c->GetRegionPosition(RegionId::Thickwood), platform::Vector3(5, 0, 5));
  EXPECT_EQ(c->version, 1);

  // Without a version key the career counts as version 1, not the 3 of a new one. Missing money
  // reads 0 here, not 50.
  FakeLegacySave versioned;
  versioned.ints["career_version"] = 2;
  const auto v = CareerData::GetLegacy(versioned);
  EXPECT_EQ(v->version, 2);
  EXPECT_EQ(v->money, 0);
  EXPECT_TRUE(v->tags.empty());
}

}  // namespace
}  // namespace kelvard::test
