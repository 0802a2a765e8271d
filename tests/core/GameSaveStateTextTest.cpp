/*
 * Compares the text from GameSaveState::ToJson with a dump of the Json tree built from the same
 * record, using records that strain escaping, number formatting, null parts and empty lists. The
 * builders fill the records, and each parameterised case names one builder, which runs inside the
 * test after the fixture has reset the run state. A last test sends the richest text through
 * FromJson to see that it settles.
 */
#include <gtest/gtest.h>

#include <limits>

#include "CoreTestSupport.h"

// The saved game's text is written without a value tree; it must stay the
// very text the tree gives, or a save would look changed (and differ from
// what older builds stored) although nothing in it changed.

namespace kelvard::test {
namespace {

// The strings carry quotes, a tab and a non-ASCII letter to exercise escaping, and the level is
// negative to exercise the sign. Even ids are alive and odd ones are not, so 900 gives true and
// 901 gives false.
std::shared_ptr<CharacterData> Fighter(int id, const std::string& name, int perks) {
  auto c = std::make_shared<CharacterData>();
  c->id = id;
  c->name = name;
  c->genericKey = "_warrior_veteran";
  c->level = -3;
  for (int i = 0; i < perks; ++i) c->perks.push_back("perk_" + std::to_string(i));
  c->equipment = {"axe_bearded", "shield \"round\"", "tab\there"};
  c->availableSkins = {};
  c->SetTexture("skin_\xC3\xA6");
  c->isAlive = id % 2 == 0;
  return c;
}

GameSaveState RichRecord() {
  GameSaveState s;
  s.guid = "0f8a2c44-7d1e-4b7a-9c55-11aa22bb33cc";
  auto& career = *s.careerData;
  // Cycles through the enum values 0 to 34 twenty times.
  for (int i = 0; i < 700; ++i) career.tags.push_back(static_cast<Adventure::Tag>(i % 35));
  for (int i = 0; i < 300; ++i) career.memories.push_back("MEMORY_" + std::to_string(i));
  career.memories.push_back("Hr\xC3\xB3\xC3\xB0ny \xE2\x80\x94 \xF0\x9F\x90\xBB");  // two-, three- and four-byte letters
  // JSON requires escapes for the newline, the backslash and control characters below 0x20, such
  // as 0x01 and 0x1F; 0x7F lies just outside that range.
  career.memories.push_back("line\nbreak\\slash\x01\x1F\x7F");
  // A lead byte followed by a space, two bytes that never occur in UTF-8, and a three-byte
  // sequence cut off by the end of the string. Both writers must replace them in the same way.
  career.memories.push_back("broken \xC3 tail \xFF\xFE and \xE2\x82");  // not UTF-8
  career.memories.push_back("");
  // Alternates signs and lengths: i = 3 gives -3, i = 4 gives 4000012. The largest product, 398 *
  // 1000003 = 398001194, still fits an int.
  for (int i = 0; i < 400; ++i) career.choices.push_back(i % 2 ? -i : i * 1000003);
  // The magnitude of the smallest int does not fit an int, so a writer that simply negates before
  // printing digits would overflow here.
  career.choices.push_back(std::numeric_limits<int>::min());
  career.choices.push_back(std::numeric_limits<int>::max());
  // Float edge cases: a value with no exact binary form, negative zero, and one below the smallest
  // normal float. The next line adds one close to the largest float and a repeating fraction.
  career.SetRegionPosition(RegionId::Home, {0.1f, -0.0f, 1e-38f});
  career.SetRegionPosition(RegionId::Thickwood, {3.4e38f, 1.0f / 3.0f, -2.5f});
  for (const char* hunt : {"Bear", "Stag", "\xC3\x86lfr"}) career.AddHunt(hunt);
  career.gameStarted = true;
  career.glory = -17;
  career.money = 2147483647;
  s.characterData = Fighter(88, "Hallbj\xC3\xB6rn \"the Unbending\"", 200);
  s.totalStats->purchases = {"epic_points_c_3", "\xE2\x82\xAC"};
  for (int i = 0; i < 150; ++i) {
    s.unlocks.unlocks.push_back(UnlockManager::Unlockable(UnlockManager::ItemType::Equipment, "item_" + std::to_string(i), i));
  }
  s.unlocks.unlocks.push_back(UnlockManager::Unlockable(UnlockManager::ItemType::Hunt, "B\xC3\xA6r\n", 0));
  for (int i = 0; i < 120; ++i) s.persistentEquipment.equipment.push_back("unlocked_item_" + std::to_string(i));
  s.readMessages.read = {"welcome", "\xE5\x86\xAC"};
  s.consumedPromoCodes.consumed = {"SKALD", "code/with\\slash"};
  for (int i = 0; i < 6; ++i) {
    s.opponents.opponents.emplace_back(100 + i, "_warrior_veteran", Fighter(900 + i, "Foe \xC3\x98rn " + std::to_string(i), 20));
  }
  s.lastDevice = "Desktop \xE2\x84\xA2";
  s.completedAchievements = "1;2;5;6;7";
  s.completedAchievementParts = "";
  return s;
}

// Holds a function, not a finished record, because parameters are created before any SetUp runs.
// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct TextCase {
  const char* name;
  GameSaveState (*make)();
};

class GameSaveStateTextTest : public CoreTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(GameSaveStateTextTest, WrittenTextIsTheTreesText) {
  const GameSaveState s = GetParam().make();
  EXPECT_EQ(s.ToJson(), platform::json::Dump(platform::Json(s)));
}

INSTANTIATE_TEST_SUITE_P(
    Records, GameSaveStateTextTest,
    ::testing::Values(TextCase{"New", [] { return GameSaveState{}; }},  //
                      TextCase{"Rich", RichRecord},
                      TextCase{"AbsentRecords",
                               [] {
                                 // Starts from the rich record so that the null members stand
                                 // between filled ones, where a misplaced comma or a skipped key
                                 // would show.
                                 GameSaveState s = RichRecord();
                                 s.careerData.reset();
                                 s.playerData.reset();
                                 s.totalStats.reset();
                                 s.characterData.reset();
                                 s.versionInfo.reset();
                                 return s;
                               }},
                      TextCase{"EmptyLists",
                               [] {
                                 GameSaveState s;
                                 s.careerData->defeatedClans.clear();
                                 s.careerData->defeatedReligions.clear();
                                 // The lists hold one element each whose own strings and lists are
                                 // mostly defaults, unlike the New case, where both lists are
                                 // empty.
                                 s.opponents.opponents.emplace_back(1, "", std::make_shared<CharacterData>());
                                 s.unlocks.unlocks.push_back(UnlockManager::Unlockable{});
                                 return s;
                               }}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

class SavedTextTest : public CoreTest {};

TEST_F(SavedTextTest, RichRecordTextReadsBackToTheSameText) {
  // This first text is not compared with the later ones; stability is required only from the text
  // written after one reading.
  const std::string text = RichRecord().ToJson();
  const auto back = GameSaveState::FromJson(text);
  ASSERT_TRUE(back);
  // Invalid bytes were replaced once; from then on the text is stable.
  const std::string again = back->ToJson();
  EXPECT_EQ(GameSaveState::FromJson(again)->ToJson(), again);
  // These three bytes are U+FFFD, the replacement character, in UTF-8: damaged input is replaced,
  // not silently dropped.
  EXPECT_NE(again.find("\xEF\xBF\xBD"), std::string::npos);
}

}  // namespace
}  // namespace kelvard::test
