#include "combat/CombatSceneNameRenderer.h"

#include <map>

namespace kelvard {

namespace {
using Tag = Adventure::Tag;

const std::map<Tag, std::string>& PlaceNames() {
  static const std::map<Tag, std::string> kNames{
      {Tag::CombatForest, "the Forest"},
      {Tag::CombatHillfort, "the Hillfort"},
      {Tag::CombatHill, "the Hill"},
      {Tag::CombatVillage, "the Village"},
      {Tag::CombatHuntingCabin, "the Hunting Cabin"},
      {Tag::CombatHome, "the Home Farm"},
      {Tag::CombatThickwoodBridge, "the Thickwood Bridge"},
      {Tag::CombatThickwoodPit, "the Wolf Pit of Thickwood"},
      {Tag::CombatThickwoodClearing, "the Thickwood Clearing"},
      {Tag::CombatThickwoodHill, "the Thickwood Hill"},
      {Tag::CombatThickwoodLoneCabin, "the Lone Cabin"},
      {Tag::CombatThickwoodHuntingCabin, "the Thickwood Hunting Cabin"},
      {Tag::CombatForeignPlatform, "the Foreign Platform"},
      {Tag::CombatForeignWild, "the Foreign Wilds"},
      {Tag::CombatForeignSacredStones, "the Sacred Stones"},
      {Tag::CombatForeignChieftainsHall, "the Chieftain's Hall"},
      {Tag::CombatRuinsEastRuins, "the Eastern Ruins"},
      {Tag::CombatRuinsEastShelter, "the Eastern Shelter"},
      {Tag::CombatRuinsHarbor, "the Ruined Harbour"},
      {Tag::CombatRuinsEastForest, "the Eastern Woods"},
      {Tag::CombatRuinsWestRuins, "the Western Ruins"},
      {Tag::CombatRuinsWestShelter, "the Western Shelter"},
      {Tag::CombatRuinsWestForest, "the Western Woods"},
      {Tag::CombatRuinsCabin, "the Ruined Cabin"},
      {Tag::CombatNight, "the Night Field"},
      {Tag::CombatDarkForest, "the Dark Forest"},
      {Tag::CombatKantele, "the Singing Stones"},
      {Tag::CombatCliffside, "the Cliffside"},
      {Tag::CombatCampsite, "the Campsite"},
      {Tag::CombatSmallVillage, "the Small Village"},
      {Tag::CombatCursedForest, "the Cursed Forest"},
      {Tag::CombatGathering, "the Gathering"},
      {Tag::CombatBroadhouse, "the Broadhouse"},
      {Tag::CombatDarkTree, "the Dark Tree"},
      {Tag::CombatHillNight, "the Hill by night"},
      {Tag::CombatHillDawn, "the Hill at dawn"},
      {Tag::CombatDevilChurch, "the Devil's Church"},
  };
  return kNames;
}
}  // namespace

std::optional<std::string> CombatSceneNameRenderer::GetSceneName(const std::vector<Adventure::Tag>& tags) {
  for (const Tag tag : tags) {
    if (const auto it = PlaceNames().find(tag); it != PlaceNames().end()) return it->second;
  }
  return std::nullopt;
}

}  // namespace kelvard
