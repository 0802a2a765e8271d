#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace kelvard::Adventure {

// Behaviour, motivation and fighting-place tags. Their numbers are stored in
// saved careers and content, so they never change; 35 and 36 are unused.
enum class Tag : int {
  Nothing = 0,
  Honor = 1,
  Impulsive = 2,
  Altruist = 3,
  Selfish = 4,
  Family = 5,
  Traitor = 6,
  Thief = 7,
  OutOfGodsGrace = 8,
  GoodChristian = 9,
  Liar = 10,
  Unbeliever = 11,
  GoodPagan = 12,
  Heroic = 13,
  Chieftain = 14,
  Travel = 15,
  FarTravel = 16,
  CombatEmpty = 17,
  CombatForest = 18,
  CombatHillfort = 19,
  CombatHill = 20,
  CombatVillage = 21,
  CombatHuntingCabin = 22,
  CombatRandom = 23,
  Soft = 24,
  Largesse = 25,
  Married = 26,
  Brave = 27,
  Cruel = 28,
  Violent = 29,
  Wealth = 30,
  Sensible = 31,
  Friendly = 32,
  Timid = 33,
  EternalTournament = 34,
  Hunting = 37,
  Smith = 38,
  Conservative = 39,
  Arrogant = 40,
  Trading = 41,
  MotivationWealth = 42,
  MotivationHonor = 43,
  MotivationPride = 44,
  MotivationFamily = 45,
  MotivationCompassion = 46,
  MotivationSpite = 47,
  MotivationGlory = 48,
  MotivationSurvival = 49,
  MotivationPower = 50,
  MotivationRomance = 51,
  MotivationClanElk = 52,
  MotivationClanEagle = 53,
  MotivationClanBear = 54,
  MotivationClanless = 55,
  MotivationChristian = 56,
  MotivationPagan = 57,
  MotivationWorldly = 58,
  CombatHome = 59,
  CombatThickwoodBridge = 60,
  CombatThickwoodPit = 61,
  CombatThickwoodClearing = 62,
  CombatThickwoodHill = 63,
  CombatThickwoodLoneCabin = 64,
  CombatThickwoodHuntingCabin = 65,
  CombatForeignPlatform = 66,
  CombatForeignWild = 67,
  CombatForeignSacredStones = 68,
  CombatForeignChieftainsHall = 69,
  CombatRuinsEastRuins = 70,
  CombatRuinsEastShelter = 71,
  CombatRuinsHarbor = 72,
  CombatRuinsEastForest = 73,
  CombatRuinsWestRuins = 74,
  CombatRuinsWestShelter = 75,
  CombatRuinsWestForest = 76,
  CombatRuinsCabin = 77,
  CombatNight = 78,
  CombatDarkForest = 79,
  CombatKantele = 80,
  Darkness = 81,
  CombatCliffside = 82,
  CombatCampsite = 83,
  CombatSmallVillage = 84,
  CombatCursedForest = 85,
  CombatGathering = 86,
  CombatBroadhouse = 87,
  CombatDarkTree = 88,
  CombatHillNight = 89,
  CombatHillDawn = 90,
  CombatDevilChurch = 91,
};

inline constexpr int kTagCount = 90;

// Every tag in number order.
const std::vector<Tag>& AllTags();

// The tag's name; "Unknown" for a number that names no tag.
std::string_view ToString(Tag tag);
// A tag by its name (letter case ignored) or by its number; none otherwise.
std::optional<Tag> ParseTag(std::string_view text);

bool IsFightingPlace(Tag tag);
bool IsMotivation(Tag tag);

}  // namespace kelvard::Adventure
