/*
 * Pins down the JSON form of a saved game: what a new record holds, the order in which its text
 * lists the members, and how parsing treats complete, partial, empty and malformed text. The tests
 * fill a GameSaveState in memory, write it with ToJson, then either inspect the parsed tree or
 * read the text back with FromJson. They share no state beyond the fresh run that CoreTest sets
 * up.
 */
#include <gtest/gtest.h>

#include "CoreTestSupport.h"

namespace kelvard::test {
namespace {

// Names come out in the order the Json value iterates them, so comparing the result with a vector
// checks order as well as presence.
std::vector<std::string> Keys(const platform::Json& j) {
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  return keys;
}

class GameSaveStateTest : public CoreTest {};

TEST_F(GameSaveStateTest, NewRecordHasNewRecordsAndEmptyContainers) {
  GameSaveState s;
  EXPECT_TRUE(s.guid.empty());
  // Asserted rather than expected, because the next line dereferences one of these pointers.
  ASSERT_TRUE(s.careerData && s.playerData && s.totalStats && s.characterData && s.versionInfo);
  EXPECT_EQ(s.playerData->epicPoints, 200);
  EXPECT_TRUE(s.unlocks.unlocks.empty());
  EXPECT_TRUE(s.opponents.opponents.empty());
  EXPECT_TRUE(s.completedAchievements.empty());
}

TEST_F(GameSaveStateTest, TextFollowsTheFieldOrder) {
  GameSaveState s;
  s.unlocks.unlocks.push_back(UnlockManager::Unlockable(UnlockManager::ItemType::Hunt, "Bear", 500));
  s.persistentEquipment.equipment = {"axe_crude"};
  s.consumedPromoCodes.consumed = {"SKALD"};
  s.opponents.opponents.emplace_back(45, "_bandit", std::make_shared<CharacterData>());
  const platform::Json j = platform::json::Parse(s.ToJson());
  EXPECT_EQ(Keys(j), (std::vector<std::string>{"guid", "careerData", "playerData", "totalStats", "characterData",
                                               "unlocks", "persistentEquipment", "readMessages",
                                               "consumedMessageActions", "consumedPromoCodes", "opponents",
                                               "lastDevice", "completedAchievements", "completedAchievementParts",
                                               "creditedPurchases", "versionInfo"}));
  // Only id and type are stored: the 500 passed to the constructor does not reach the text, and
  // Hunt is written as the number 2. Reordering the enumerators would therefore change the meaning
  // of stored saves.
  EXPECT_EQ(platform::json::Dump(j["unlocks"]), R"({"unlocks":[{"id":"Bear","type":2}]})");
  EXPECT_EQ(platform::json::Dump(j["persistentEquipment"]), R"({"equipment":["axe_crude"]})");
  // An empty container is still written, with its list as [], not left out.
  EXPECT_EQ(platform::json::Dump(j["readMessages"]), R"({"read":[]})");
  EXPECT_EQ(platform::json::Dump(j["consumedPromoCodes"]), R"({"consumed":["SKALD"]})");
  EXPECT_EQ(Keys(j["opponents"]["opponents"][0]), (std::vector<std::string>{"baseName", "adventureId", "data"}));
  EXPECT_EQ(Keys(j["versionInfo"]), (std::vector<std::string>{"versionCode", "firstVersionCode", "versionType",
                                                              "platform", "minCompatibleVersion"}));
}

TEST_F(GameSaveStateTest, RoundTripGivesTheSameText) {
  GameSaveState s;
  s.guid = "2b1f0c52-6f57-4d3a-9f1e-0d0f4a3b9c11";
  s.careerData->tags = {Adventure::Tag::Heroic};
  s.careerData->AddHunt("Bear");
  s.characterData->name = "Ulf";
  s.totalStats->deaths = 4;
  s.completedAchievements = "1;28";
  s.versionInfo->versionCode = "1.5.0";
  s.versionInfo->versionType = GameVersion::VersionType::Release;
  const std::string text = s.ToJson();
  const auto back = GameSaveState::FromJson(text);
  ASSERT_NE(back, nullptr);
  // Equal text covers each member ToJson writes, but it would also pass if both writes left a
  // value out; the two checks below guard against that for the hunts and the version type.
  EXPECT_EQ(back->ToJson(), text);
  EXPECT_EQ(back->careerData->GetHuntCount("Bear"), 1);
  EXPECT_EQ(back->versionInfo->versionType, GameVersion::VersionType::Release);
}

TEST_F(GameSaveStateTest, EmptyTextIsNoRecordAndBadTextFails) {
  // Empty text yields null without an exception, so callers must tell "no save" (null) from
  // "damaged save" (JsonError).
  EXPECT_EQ(GameSaveState::FromJson(""), nullptr);
  EXPECT_THROW(GameSaveState::FromJson("{\"guid\":"), platform::JsonError);
  // Well-formed JSON of the wrong shape fails too: an array as the root, a number or string where
  // an object belongs, and an enum given by name instead of by number.
  EXPECT_THROW(GameSaveState::FromJson("[1,2,3]"), platform::JsonError);
  EXPECT_THROW(GameSaveState::FromJson(R"({"careerData":5})"), platform::JsonError);
  EXPECT_THROW(GameSaveState::FromJson(R"({"opponents":{"opponents":[{"data":"x"}]}})"), platform::JsonError);
  EXPECT_THROW(GameSaveState::FromJson(R"({"unlocks":{"unlocks":[{"type":"Perk"}]}})"), platform::JsonError);
}

TEST_F(GameSaveStateTest, MissingPartsKeepNewRecords) {
  // Three kinds of gap: careerData is null, other members are absent, and playerData is present
  // but holds a single value. Each gap keeps the new record's default, so money stays 50, while
  // epicPoints changes from 200 to 5.
  const auto s = GameSaveState::FromJson(R"({"guid":"g","careerData":null,"playerData":{"epicPoints":5}})");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->guid, "g");
  ASSERT_NE(s->careerData, nullptr);
  EXPECT_EQ(s->careerData->money, 50);
  EXPECT_EQ(s->playerData->epicPoints, 5);
  EXPECT_EQ(s->playerData->defaultNamePaganMale, "Morningthaw");
}

}  // namespace
}  // namespace kelvard::test
