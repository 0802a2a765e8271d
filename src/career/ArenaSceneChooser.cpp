/*
 * Maps a fight's tags to the name of the scene it is loaded in. GetCombatScene starts from the
 * default scene and walks the tags in order, and each tag that names a scene replaces the one
 * before. Fixed place tags are looked up in one table; CombatRandom turns the key into a number
 * with DrawRandomRow, and GetRandomScene finds the row whose range holds it. An empty string from
 * either lookup means that the current scene stays. Nothing is stored between calls.
 */
#include "career/ArenaSceneChooser.h"

#include <array>
#include <cstdint>
#include <utility>

#include "core/CharacterData.h"
#include "core/Player.h"
#include "platform/engine/Random.h"
#include "presentation/QualityMenu.h"

namespace kelvard {

namespace {

using Adventure::Tag;

struct PlaceScene {
  Tag tag;
  const char* scene;
};

// Several tags may share one scene, as the Thickwood tags do, but a tag should have one row only,
// since the lookup stops at the first match.
constexpr PlaceScene kPlaceScenes[] = {
    {Tag::CombatEmpty, "Arena"},
    {Tag::CombatForest, "Arena-Forest"},
    {Tag::CombatHill, "Arena-Hill"},
    {Tag::CombatHillNight, "Arena-Hill-Night"},
    {Tag::CombatHillDawn, "Arena-Hill-Dawn"},
    {Tag::CombatHillfort, "Arena-Hillfort"},
    {Tag::CombatVillage, "Arena-Village"},
    {Tag::CombatSmallVillage, "Arena-SmallVillage"},
    {Tag::CombatHuntingCabin, "Arena-HuntingCabin"},
    {Tag::CombatHome, "Arena-Home"},
    {Tag::CombatCliffside, "Arena-Cliffside"},
    {Tag::CombatCampsite, "Arena-Campsite"},
    {Tag::CombatNight, "Arena-Night"},
    {Tag::CombatDevilChurch, "Arena-DevilChurch"},
    {Tag::CombatDarkForest, "Arena-DarkForest"},
    {Tag::CombatCursedForest, "Arena-CursedForest"},
    {Tag::CombatDarkTree, "Arena-DarkTree"},
    {Tag::CombatKantele, "Arena-Kantele"},
    {Tag::CombatGathering, "Arena-Gathering"},
    {Tag::CombatBroadhouse, "Arena-Broadhouse"},
    {Tag::CombatThickwoodBridge, "Arena-Thickwood"},
    {Tag::CombatThickwoodPit, "Arena-Thickwood"},
    {Tag::CombatThickwoodClearing, "Arena-Thickwood"},
    {Tag::CombatThickwoodHill, "Arena-Thickwood"},
    {Tag::CombatThickwoodLoneCabin, "Arena-Thickwood"},
    {Tag::CombatThickwoodHuntingCabin, "Arena-Thickwood"},
    {Tag::CombatForeignPlatform, "Arena-ForeignStronghold"},
    {Tag::CombatForeignWild, "Arena-ForeignStronghold"},
    {Tag::CombatForeignSacredStones, "Arena-ForeignStronghold"},
    {Tag::CombatForeignChieftainsHall, "Arena-ForeignStronghold"},
    {Tag::CombatRuinsEastRuins, "Arena-RuinedVillage"},
    {Tag::CombatRuinsEastShelter, "Arena-RuinedVillage"},
    {Tag::CombatRuinsHarbor, "Arena-RuinedVillage"},
    {Tag::CombatRuinsEastForest, "Arena-RuinedVillage"},
    {Tag::CombatRuinsWestRuins, "Arena-RuinedVillage"},
    {Tag::CombatRuinsWestShelter, "Arena-RuinedVillage"},
    {Tag::CombatRuinsWestForest, "Arena-RuinedVillage"},
    {Tag::CombatRuinsCabin, "Arena-RuinedVillage"},
};

// One row of the random table: the draws that name the scene at quality 1,
// 2 and 3 or more ({-1, -1} where the scene is not offered).
struct RandomRow {
  const char* scene;
  std::array<std::pair<int, int>, 3> ranges;
};

constexpr std::pair<int, int> kNone{-1, -1};

// Both ends of a range are inclusive, and in each column the ranges follow one another from 0
// without gap or overlap: up to 39 at quality 1, 48 at quality 2 and 52 at quality 3 or more.
// Widening one range means shifting those after it in that column, because the first matching row
// wins.
constexpr std::array<RandomRow, 18> kRandomRows{{
    {"Arena-Kantele", {{{0, 1}, {0, 1}, {0, 1}}}},
    {"Arena-Forest", {{{2, 3}, {2, 3}, {2, 3}}}},
    {"Arena-Village", {{{4, 6}, {4, 6}, {4, 6}}}},
    {"Arena-HuntingCabin", {{{7, 8}, {7, 8}, {7, 8}}}},
    {"Arena-Hill", {{{9, 10}, {9, 10}, {9, 10}}}},
    {"Arena-Hillfort", {{{11, 11}, {11, 11}, {11, 11}}}},
    {"Arena-Home", {{{12, 13}, {12, 13}, {12, 13}}}},
    {"Arena-Thickwood", {{{14, 14}, {14, 15}, {14, 17}}}},
    {"Arena-ForeignStronghold", {{{15, 15}, {16, 17}, {18, 21}}}},
    {"Arena-RuinedVillage", {{{16, 16}, {18, 19}, {22, 25}}}},
    {"Arena-Night", {{{17, 30}, {20, 25}, {26, 27}}}},
    {"Arena-DarkForest", {{{31, 31}, {26, 27}, {28, 30}}}},
    {"Arena-Cliffside", {{kNone, {28, 31}, {31, 35}}}},
    {"Arena-Campsite", {{{32, 35}, {32, 40}, {36, 40}}}},
    {"Arena-SmallVillage", {{kNone, {41, 43}, {41, 45}}}},
    {"Arena-CursedForest", {{{36, 36}, {44, 45}, {46, 47}}}},
    {"Arena-Gathering", {{{37, 39}, {46, 48}, {48, 50}}}},
    {"Arena-Broadhouse", {{kNone, kNone, {51, 52}}}},
}};

// Exclusive upper bounds of the draw, one per quality column. They reach beyond the last range on
// purpose of the empty result: 64 of 104 draws match no row at quality 1, 24 of 73 at quality 2
// and 10 of 63 from quality 3, and these leave the scene unchanged.
constexpr std::array<int, 3> kDrawBounds{104, 73, 63};

// Quality 1, 2 and 3 become columns 0, 1 and 2, and higher levels share column 2. Callers rule out
// levels below 1 first, as 0 would give index -1.
int QualityColumn(int qualityLevel) { return qualityLevel >= 3 ? 2 : qualityLevel - 1; }

}  // namespace

std::string ArenaSceneChooser::GetPlaceScene(Adventure::Tag tag) {
  for (const auto& row : kPlaceScenes) {
    if (row.tag == tag) return row.scene;
  }
  return {};
}

int ArenaSceneChooser::DrawRandomRow(int randomKey, int qualityLevel) {
  if (qualityLevel <= 0) return -1;
  // The key is reinterpreted as unsigned so a negative XOR result seeds as well.
  platform::Random generator(static_cast<std::uint64_t>(static_cast<std::uint32_t>(randomKey)));
  return generator.Range(0, kDrawBounds[static_cast<std::size_t>(QualityColumn(qualityLevel))]);
}

std::string ArenaSceneChooser::GetRandomScene(int draw, int qualityLevel, int characterTier) {
  if (qualityLevel <= 0 || draw < 0) return {};
  const auto column = static_cast<std::size_t>(QualityColumn(qualityLevel));
  for (std::size_t i = 0; i < kRandomRows.size(); ++i) {
    const auto [lo, hi] = kRandomRows[i].ranges[column];
    // The test for a negative start skips rows not offered at this quality. For example, draw 31
    // is Arena-DarkForest at quality 1, but Arena-Cliffside at quality 2 and above.
    if (lo < 0 || draw < lo || draw > hi) continue;
    // The first row is kept for seasoned characters.
    if (i == 0 && characterTier < 2) return "Arena-Forest";
    return kRandomRows[i].scene;
  }
  return {};
}

std::string ArenaSceneChooser::GetCombatScene(const std::vector<Adventure::Tag>& tags, int randomKey,
                                              int qualityLevel, int characterTier) {
  std::string scene = kDefaultScene;
  for (const Tag tag : tags) {
    if (tag == Tag::CombatRandom) {
      // The generator is seeded anew from the same key, so a second CombatRandom in the list draws
      // the same scene again.
      const std::string drawn = GetRandomScene(DrawRandomRow(randomKey, qualityLevel), qualityLevel, characterTier);
      if (!drawn.empty()) scene = drawn;
      continue;
    }
    // A later place overrides an earlier one: CombatForest followed by CombatNight gives
    // Arena-Night. Tags without a scene pass through without effect.
    if (std::string place = GetPlaceScene(tag); !place.empty()) scene = std::move(place);
  }
  return scene;
}

std::string ArenaSceneChooser::GetCombatScene(const std::vector<Adventure::Tag>& tags, int randomKey) {
  const auto character = Player::GetCharacterData();
  const int tier = character ? character->Tier() : 1;
  return GetCombatScene(tags, randomKey, QualityMenu::QualityLevel(), tier);
}

}  // namespace kelvard
