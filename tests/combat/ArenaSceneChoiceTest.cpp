/*
 * Checks how an adventure's tags become the name of the arena scene to load. Tags are read in
 * order and a later place tag replaces an earlier one. A random tag turns the key and quality into
 * a row number, and the row into a scene; an empty result keeps the scene found so far. The row
 * draw, the row table and the whole path are tested separately, then joined by searching for keys
 * that draw a wanted row.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "career/AdventureManager.h"
#include "career/ArenaSceneChooser.h"
#include "presentation/QualityMenu.h"

namespace kelvard {
namespace {

using Adventure::Tag;
using Chooser = ArenaSceneChooser;

// A key whose first draw at that quality is the wanted number.
std::optional<int> KeyDrawing(int wanted, int quality) {
  // Searches instead of fixing key values, so the tests do not depend on how the draw mixes its
  // key. An empty result means no key below 200000 gave the row, and callers assert against that.
  for (int key = 0; key < 200000; ++key) {
    if (Chooser::DrawRandomRow(key, quality) == wanted) return key;
  }
  return std::nullopt;
}

TEST(ArenaSceneChoiceTest, NoPlaceTagsFightInThePlainArena) {
  EXPECT_EQ(Chooser::GetCombatScene({}, 5, 3, 2), "Arena");
  EXPECT_EQ(Chooser::GetCombatScene({Tag::Honor, Tag::MotivationGlory, Tag::Brave}, 5, 3, 2), "Arena");
}

TEST(ArenaSceneChoiceTest, FixedPlaceTagsNameTheirScenes) {
  // Several tags may share a scene: the pit and the bridge are both places inside Arena-Thickwood.
  const std::pair<Tag, const char*> cases[] = {
      {Tag::CombatEmpty, "Arena"},
      {Tag::CombatHillNight, "Arena-Hill-Night"},
      {Tag::CombatHillDawn, "Arena-Hill-Dawn"},
      {Tag::CombatHillfort, "Arena-Hillfort"},
      {Tag::CombatDarkTree, "Arena-DarkTree"},
      {Tag::CombatDevilChurch, "Arena-DevilChurch"},
      {Tag::CombatThickwoodPit, "Arena-Thickwood"},
      {Tag::CombatThickwoodBridge, "Arena-Thickwood"},
      {Tag::CombatForeignPlatform, "Arena-ForeignStronghold"},
      {Tag::CombatRuinsHarbor, "Arena-RuinedVillage"},
      {Tag::CombatKantele, "Arena-Kantele"},
  };
  for (auto [tag, scene] : cases) {
    EXPECT_EQ(Chooser::GetCombatScene({tag}, 0, 3, 1), scene) << static_cast<int>(tag);
  }
}

TEST(ArenaSceneChoiceTest, TheLastPlaceTagWins) {
  EXPECT_EQ(Chooser::GetCombatScene({Tag::CombatForest, Tag::Honor, Tag::CombatHill}, 0, 3, 1), "Arena-Hill");
  // The fixed tag comes after the random one, so the result must not depend on the key.
  EXPECT_EQ(Chooser::GetCombatScene({Tag::CombatRandom, Tag::CombatHill}, 12345, 3, 4), "Arena-Hill");
}

TEST(ArenaSceneChoiceTest, RandomAtLowestQualityKeepsTheSceneSoFar) {
  // At quality 0 there is no draw, and -1 stands for no row. The scene then stays as the earlier
  // tags left it, or the plain arena if there were none.
  EXPECT_EQ(Chooser::DrawRandomRow(7, 0), -1);
  EXPECT_EQ(Chooser::GetCombatScene({Tag::CombatForest, Tag::CombatRandom}, 7, 0, 4), "Arena-Forest");
  EXPECT_EQ(Chooser::GetCombatScene({Tag::CombatRandom}, 7, 0, 4), "Arena");
}

TEST(ArenaSceneChoiceTest, RandomRowsAtQualityOne) {
  // An empty name means no change, not an error. Row 103 is the last of the 104 at this quality.
  EXPECT_EQ(Chooser::GetRandomScene(70, 1, 2), "");
  EXPECT_EQ(Chooser::GetRandomScene(20, 1, 2), "Arena-Night");
  EXPECT_EQ(Chooser::GetRandomScene(103, 1, 2), "");

  const auto noChange = KeyDrawing(70, 1);
  ASSERT_TRUE(noChange);
  EXPECT_EQ(Chooser::GetCombatScene({Tag::CombatForest, Tag::CombatRandom}, *noChange, 1, 2), "Arena-Forest");
  const auto night = KeyDrawing(20, 1);
  ASSERT_TRUE(night);
  EXPECT_EQ(Chooser::GetCombatScene({Tag::CombatForest, Tag::CombatRandom}, *night, 1, 2), "Arena-Night");
}

TEST(ArenaSceneChoiceTest, TableBoundariesByQuality) {
  struct Case {
    int draw;
    int quality;
    const char* scene;
  };
  // The rows come in pairs around the edges, which move with quality. Thickwood ends at 14 at
  // quality 1 but still holds 15 at quality 2 and 17 at quality 3; the first empty row is 40, 49
  // and 53 at qualities 1, 2 and 4.
  const Case cases[] = {
      {14, 1, "Arena-Thickwood"},     {15, 1, "Arena-ForeignStronghold"}, {16, 1, "Arena-RuinedVillage"},
      {31, 1, "Arena-DarkForest"},    {36, 1, "Arena-CursedForest"},      {39, 1, "Arena-Gathering"},
      {40, 1, ""},                    {15, 2, "Arena-Thickwood"},          {28, 2, "Arena-Cliffside"},
      {43, 2, "Arena-SmallVillage"},  {48, 2, "Arena-Gathering"},          {49, 2, ""},
      {72, 2, ""},                    {17, 3, "Arena-Thickwood"},          {35, 3, "Arena-Cliffside"},
      {52, 4, "Arena-Broadhouse"},    {53, 4, ""},                         {62, 3, ""},
      {11, 3, "Arena-Hillfort"},      {12, 2, "Arena-Home"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Chooser::GetRandomScene(c.draw, c.quality, 3), c.scene) << c.draw << " at " << c.quality;
  }
}

TEST(ArenaSceneChoiceTest, DrawsStayInsideEachQualitysRange) {
  // The second number is exclusive: 104 means rows 0 to 103.
  const std::pair<int, int> bounds[] = {{1, 104}, {2, 73}, {3, 63}, {4, 63}, {5, 63}};
  for (auto [quality, n] : bounds) {
    std::set<int> seen;
    // Negative keys are included because a plain C++ remainder would turn them into negative rows.
    for (int key = -500; key < 3000; ++key) {
      const int b = Chooser::DrawRandomRow(key, quality);
      ASSERT_GE(b, 0);
      ASSERT_LT(b, n);
      seen.insert(b);
    }
    // Staying in range is not enough: each row must also be reached, or some arenas could never
    // come up.
    EXPECT_EQ(static_cast<int>(seen.size()), n) << "quality " << quality;
  }
}

TEST(ArenaSceneChoiceTest, KanteleNeedsASeasonedCharacter) {
  // The last argument decides: at 1 the rows for Arena-Kantele give the forest instead, and at 2
  // they do not. Naming the place by its own tag skips this condition, as the final check shows.
  EXPECT_EQ(Chooser::GetRandomScene(0, 3, 1), "Arena-Forest");
  EXPECT_EQ(Chooser::GetRandomScene(1, 2, 1), "Arena-Forest");
  EXPECT_EQ(Chooser::GetRandomScene(1, 1, 2), "Arena-Kantele");
  const auto key = KeyDrawing(0, 3);
  ASSERT_TRUE(key);
  EXPECT_EQ(Chooser::GetCombatScene({Tag::CombatRandom}, *key, 3, 1), "Arena-Forest");
  EXPECT_EQ(Chooser::GetCombatScene({Tag::CombatRandom}, *key, 3, 2), "Arena-Kantele");
  EXPECT_EQ(Chooser::GetCombatScene({Tag::CombatKantele}, *key, 3, 1), "Arena-Kantele");
}

TEST(ArenaSceneChoiceTest, TheSameKeyGoesToTheSameArenaAndEachRandomTagDrawsAlike) {
  std::set<std::string> scenes;
  for (int victories = 0; victories < 40; ++victories) {
    // XOR with a different count always gives a different key, for example 1207 ^ 1 = 1206, so the
    // 40 rounds use 40 keys.
    const int key = 1207 ^ victories;
    const std::string first = Chooser::GetCombatScene({Tag::CombatRandom}, key, 3, 3);
    EXPECT_EQ(Chooser::GetCombatScene({Tag::CombatRandom}, key, 3, 3), first);
    EXPECT_EQ(Chooser::GetCombatScene({Tag::CombatRandom, Tag::Honor, Tag::CombatRandom}, key, 3, 3), first);
    scenes.insert(first);
  }
  // One more victory changes the key, and over many keys more than one arena comes up.
  EXPECT_GT(scenes.size(), 1u);
}

TEST(ArenaSceneChoiceTest, TheAdventureFlowAsksWithTheCurrentQuality) {
  const std::vector<Adventure::Tag> random{Adventure::Tag::CombatRandom};
  EXPECT_EQ(AdventureManager::GetCombatScene({Adventure::Tag::CombatCampsite}, 3), "Arena-Campsite");
  // The expected value is computed with the quality in force at the moment and 1 as the last
  // argument, so the check holds at whatever quality the tests run.
  EXPECT_EQ(AdventureManager::GetCombatScene(random, 99),
            ArenaSceneChooser::GetCombatScene(random, 99, QualityMenu::QualityLevel(), 1));
}

}  // namespace
}  // namespace kelvard
