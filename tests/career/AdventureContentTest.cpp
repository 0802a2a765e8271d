/*
 * Checks how adventure content is read from JSON and how it behaves once loaded: choices and
 * screens, entry points, unique opponents, id counters and pictures. Most tests parse a short JSON
 * text, pass it to an asset's FromAsset with a path, and compare the fields and the logged lines.
 * A bad field is refused and named by file and key while the rest of its record survives; an entry
 * point file without its record gives no asset. The picture test writes real files under the
 * test's data root and refreshes Resources before loading them.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "AdventureTestSupport.h"
#include "career/AdventureAsset.h"
#include "career/AdventureEntrypointAsset.h"
#include "career/AdventureMetaDataAsset.h"
#include "career/CharacterDataAsset.h"
#include "career/ContentReader.h"

namespace kelvard::test {
namespace {

using Tag = Adventure::Tag;
using platform::Json;

class AdventureContentTest : public AdventureTest {};

// The three Nothing entries are placeholders that part one passes over.
TEST_F(AdventureContentTest, AFreshChoiceHasThreeEmptyTagsAndAddsNone) {
  // The choice is const, so part one can write to the career but not to the choice's own fields.
  const AdventureChoice fresh;
  EXPECT_EQ(fresh.tags, (std::vector<Tag>{Tag::Nothing, Tag::Nothing, Tag::Nothing}));
  EXPECT_FALSE(fresh.isFight());
  fresh.ApplyPartOne();
  EXPECT_TRUE(career().tags.empty());
}

TEST_F(AdventureContentTest, ASlipInOneFieldKeepsTheRestOfTheRecordAndNamesFileAndKey) {
  // Good and bad values are mixed: text is a number, tags holds an unknown name, nextScreenId is a
  // word, one entry is no object, and isGlorious is a word. Each must be refused without harming
  // its neighbours.
  const Json json = Json::parse(R"({"screens": [{"id": 7, "title": "Fine", "text": 12,
      "choices": [{"id": 70, "text": "Go", "tags": ["Honor", 13, "Bogus"], "requirementTags": ["brave", 1],
                   "nextScreenId": "eight", "genderSpecific": "Female", "exclusionTag": 8, "costMoney": 5},
                  "not a choice",
                  {"id": 71, "text": "Stay", "isGlorious": "yes", "gloryCombat": 0.5}]}]})");
  LogCapture log;
  // The path is given without an ending; the logged lines below add .json to it.
  const auto asset = AdventureAsset::FromAsset(json, "Adventures/Adventures/Adventure_7");
  ASSERT_NE(asset, nullptr);
  const AdventureScreen* screen = asset->GetScreen(7);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->title, "Fine");
  EXPECT_EQ(screen->text, "") << "a refused field keeps its default";
  ASSERT_EQ(screen->choices.size(), 2u);
  const AdventureChoice& go = screen->choices[0];
  // The log blames tags[2] alone, yet Honor and 13 in front of it are dropped too and the three
  // default entries remain.
  EXPECT_EQ(go.tags, (std::vector<Tag>{Tag::Nothing, Tag::Nothing, Tag::Nothing})) << "a list with a bad tag is refused whole";
  EXPECT_EQ(go.requirementTags, (std::vector<Tag>{Tag::Brave, Tag::Honor})) << "names in any letter case, and numbers";
  EXPECT_EQ(go.nextScreenId, 0);
  EXPECT_EQ(go.genderSpecific, Gender::Female);
  EXPECT_EQ(go.exclusionTag, Tag::OutOfGodsGrace);
  EXPECT_EQ(go.costMoney, 5);
  // Choice 71 moves up to position 1, because the entry that was no object is left out. The log
  // still calls it choices[2], its position in the JSON, so that an author can find it.
  EXPECT_FALSE(screen->choices[1].isGlorious);
  EXPECT_FLOAT_EQ(screen->choices[1].gloryCombat, 0.5f);
  // The line for nextScreenId is matched up to its colon, which leaves the wording behind it free
  // to change.
  for (const char* expected : {"Adventures/Adventures/Adventure_7.json: screens[0].text: not a text",
                               "Adventures/Adventures/Adventure_7.json: screens[0].choices[0].tags[2]: not a tag",
                               "Adventures/Adventures/Adventure_7.json: screens[0].choices[0].nextScreenId:",
                               "Adventures/Adventures/Adventure_7.json: screens[0].choices[1]: not a choice object",
                               "Adventures/Adventures/Adventure_7.json: screens[0].choices[2].isGlorious: not true or false"}) {
    EXPECT_TRUE(log.Contains(expected)) << expected;
  }
}

TEST_F(AdventureContentTest, UnassignedTagNumbersAndUnknownNamesAreRefused) {
  // 91 is accepted further down and 92 is not, which marks the upper end. "Combat" is just the
  // beginning of some names, and a number in quotes is not read as a number.
  for (const Json& bad : {Json(35), Json(36), Json(92), Json(-1), Json("Combat"), Json("35"), Json(true)}) {
    EXPECT_FALSE(TagFromJson(bad).has_value()) << bad.dump();
  }
  EXPECT_EQ(TagFromJson(Json("combatforest")), Tag::CombatForest);
  EXPECT_EQ(TagFromJson(Json(91)), Tag::CombatDevilChurch);
  EXPECT_EQ(GenderFromJson(Json("female")), Gender::Female);
  EXPECT_EQ(GenderFromJson(Json(3)), std::nullopt);
  EXPECT_EQ(ReligionFromJson(Json("Pagan")), Religion::Pagan);
  EXPECT_EQ(PersonalityFromJson(Json("OpenMinded")), Personality::OpenMinded);
}

// The record must stand under the key entrypoint; under another key there is nothing to build, and
// the result is null with a logged reason.
TEST_F(AdventureContentTest, AnEntryPointFileWithoutItsRecordIsRefused) {
  LogCapture log;
  EXPECT_EQ(AdventureEntrypointAsset::FromAsset(Json::parse(R"({"entry": {}})"), "Adventures/Entrypoints/Entrypoint_5"), nullptr);
  EXPECT_TRUE(log.Contains("Adventures/Entrypoints/Entrypoint_5.json: entrypoint: missing or not an object"));
  // 2.0 has no fraction and is taken as the whole number 2. Fields left out keep their defaults.
  const auto asset = AdventureEntrypointAsset::FromAsset(Json::parse(R"({"entrypoint": {"id": 5, "weight": 2.0}})"), "x");
  ASSERT_NE(asset, nullptr);
  EXPECT_EQ(asset->entrypoint.weight, 2);
  EXPECT_EQ(asset->entrypoint.requirementTag, Tag::Nothing);
  EXPECT_FALSE(asset->entrypoint.repeatable);
}

// Each case changes one field of an entry point and tells whether the same character, a man of
// level 5 with a smithy, is offered it. Both level limits are tried just outside, and the lower
// one also exactly at 5.
TEST_F(AdventureContentTest, EntryPointRequirementsInOrder) {
  CharacterData who;
  who.level = 5;
  who.gender = Gender::Male;
  who.AddHomeUpgrade(Perk("home_smithy", Perk::Category::Home, "Smithy", 1, Perk::EffectType::Money, Perk::Condition::NonCombat, ""));
  CareerData life;
  // Adventure 20 counts as played; the cases about repeating refer to it.
  life.adventures = {20};
  struct Case {
    const char* name;
    std::function<void(AdventureEntryPoint&)> set;
    bool offered;
  };
  const std::vector<Case> cases{
      {"below the lowest level", [](auto& e) { e.minLevel = 6; }, false},
      {"at the lowest level", [](auto& e) { e.minLevel = 5; }, true},
      {"above the highest level", [](auto& e) { e.maxLevel = 4; }, false},
      {"for women", [](auto& e) { e.genderSpecific = Gender::Female; }, false},
      {"a building counts as held", [](auto& e) { e.requirementPerk = "home_smithy"; }, true},
      {"excluded by a building", [](auto& e) { e.exclusionPerk = "home_smithy"; }, false},
      {"silver", [](auto& e) { e.requirementMoney = 51; }, false},
      {"played, not repeatable", [](auto& e) { e.id = 20; }, false},
      {"played, repeatable", [](auto& e) {
         e.id = 20;
         e.repeatable = true;
       }, true},
      {"a count of 0 asks nothing", [](auto& e) { e.requirementMemory = "THICKWOOD_MAP_COUNT_0"; }, true},
      {"an unreadable count asks nothing", [](auto& e) { e.exclusionMemory = "THICKWOOD_MAP_COUNT_x"; }, true},
  };
  for (const auto& c : cases) {
    AdventureEntryPoint e;
    // An id that has not been played, set before the case runs so that a case may replace it with
    // 20.
    e.id = 21;
    c.set(e);
    EXPECT_EQ(e.RequirementsMet(who, life), c.offered) << c.name;
  }

  // The number at the end of the memory name is compared with how many THICKWOOD_MAP_ADD entries
  // the career holds. As a requirement it asks for at least that many; as an exclusion it shuts
  // the entry point from that many on. With 2 pieces beforeThree is offered and needsThree is not;
  // with 3 it is the other way round.
  AdventureEntryPoint needsThree, beforeThree;
  needsThree.requirementMemory = "THICKWOOD_MAP_COUNT_3";
  beforeThree.exclusionMemory = "THICKWOOD_MAP_COUNT_3";
  for (int pieces = 0; pieces <= 4; ++pieces) {
    CareerData mapper;
    mapper.memories.assign(static_cast<size_t>(pieces), "THICKWOOD_MAP_ADD");
    mapper.memories.push_back("THICKWOOD_MAP_COUNT_3");  // the text itself is no piece
    EXPECT_EQ(needsThree.RequirementsMet(who, mapper), pieces >= 3) << pieces;
    EXPECT_EQ(beforeThree.RequirementsMet(who, mapper), pieces < 3) << pieces;
  }
  // Two digits show that the whole number is read, not just its first digit. A memory without the
  // map prefix has no count.
  EXPECT_EQ(AdventureEntryPoint::MapCount("THICKWOOD_MAP_COUNT_12"), 12);
  EXPECT_EQ(AdventureEntryPoint::MapCount("SAUNA"), std::nullopt);
}

TEST_F(AdventureContentTest, AUniqueOpponentIsPreparedAsACopyAndItsAssetStaysAsLoaded) {
  // Clan and level are unusable, the building is unknown and the model is missing, while religion
  // is given by number. The prepared character must cope with all of it at once.
  const Json json = Json::parse(R"({"character": {"id": 9120, "name": "Orm", "gender": "Female", "clan": "Wolf",
      "religion": 2, "level": "high", "selectedEquipment": ["axe_crude"], "equipment": ["axe_crude"]},
      "homeUpgradeIds": ["no_such_building"]})");
  LogCapture log;
  const auto asset = CharacterDataAsset::FromAsset(json, "Adventures/Characters/Character_9120");
  ASSERT_NE(asset, nullptr);
  EXPECT_TRUE(log.Contains("Character_9120.json: character.clan: not a clan"));
  EXPECT_TRUE(log.Contains("Character_9120.json: character.level:"));
  // Returned by value: the model for a woman is filled in on this copy.
  const CharacterData prepared = asset->GetCharacter();
  EXPECT_EQ(prepared.name, "Orm");
  EXPECT_EQ(prepared.religion, Religion::Pagan);
  EXPECT_EQ(prepared.clan, Clan::None);
  EXPECT_EQ(prepared.level, 0);
  EXPECT_EQ(prepared.model, CharacterDataAsset::kFemaleModel);
  EXPECT_TRUE(prepared.homeUpgrades.empty()) << "an unknown building is left out";
  // Had the model been written into the asset, it would show up here and in whatever is prepared
  // from the asset later.
  EXPECT_EQ(asset->character.model, "") << "the shared asset is not changed";
}

TEST_F(AdventureContentTest, MetadataHandsOutIdsFrom10002) {
  // Dereferencing makes a copy of the asset, which the calls below may change, since GetNextId
  // moves the counters.
  auto asset = *AdventureMetaDataAsset::FromAsset(Json::parse(R"({"counterKeys": ["Screen", "Screen"], "counterValues": [20, 90]})"), "m");
  EXPECT_EQ(asset.countersByType.at("Screen"), 20) << "the first value of a type";
  // A counter holds the last id handed out, and an unknown type starts so that its first id is
  // 10002. Screen stood at 20 and therefore gives 21.
  EXPECT_EQ(asset.GetNextId("kelvard.CharacterData"), 10002);
  EXPECT_EQ(asset.GetNextId("kelvard.CharacterData"), 10003);
  EXPECT_EQ(asset.GetNextId("Screen"), 21);
  // The new type is appended at the end. Of the two Screen entries the first takes the new value
  // 21, and the second keeps its 90, so no entry of the file is lost.
  EXPECT_EQ(asset.ToJson().dump(), R"({"counterKeys":["Screen","Screen","kelvard.CharacterData"],"counterValues":[21,90,10003]})");
  const auto shipped = platform::Resources::LoadAsset<AdventureMetaDataAsset>("Adventures/Metadata");
  EXPECT_EQ(shipped, nullptr) << "the fixture has none";
  // Moves all lookups from the test's own data root to the shipped one.
  platform::Resources::SetRoot(ShippedDataRoot());
  ASSERT_NE(platform::Resources::LoadAsset<AdventureMetaDataAsset>("Adventures/Metadata"), nullptr);
}

TEST_F(AdventureContentTest, AScreensPictureLoadsOnDemandAndIsReleased) {
  AdventureScreen none;
  none.LoadImage();
  EXPECT_EQ(none.image, nullptr);
  // The count proves that no load took place; a null image alone could also come from a failed
  // load.
  EXPECT_EQ(platform::Resources::LoadedAssetCount(), 0u) << "an empty picture id never looks for one";

  // The loading picture of the shipped data stands in for a screen picture.
  namespace fs = std::filesystem;
  fs::create_directories(dataRoot() / "Textures" / "AdventureScreens");
  fs::copy_file(ShippedDataRoot() / "Textures" / "loading_screen.png", dataRoot() / "Textures" / "AdventureScreens" / "Hall.png");
  // A JSON file of the same name beside the picture carries its settings, here the wrap mode
  // checked below.
  std::ofstream(dataRoot() / "Textures" / "AdventureScreens" / "Hall.json") << R"({"wrapMode": "Clamp"})";
  std::ofstream(dataRoot() / "Textures" / "AdventureScreens" / "Fake.png") << "not a picture at all, only words";
  // The files were just written straight to disk, so Resources is told to look again before the
  // first load.
  platform::Resources::Refresh();
  AdventureScreen hall;
  hall.imageId = "Hall";
  hall.LoadImage();
  ASSERT_NE(hall.image, nullptr);
  EXPECT_EQ(hall.image->wrapMode(), platform::TextureWrapMode::Clamp);
  EXPECT_GT(hall.image->width(), 0);
  const auto same = hall.image;
  // Loading again must keep the texture that is already there.
  hall.LoadImage();
  EXPECT_EQ(hall.image, same);
  AdventureScreen fake;
  fake.imageId = "Fake";
  fake.LoadImage();
  EXPECT_EQ(fake.image, nullptr) << "not a texture";
  hall.ReleaseImage();
  EXPECT_EQ(hall.image, nullptr);
}

}  // namespace
}  // namespace kelvard::test
