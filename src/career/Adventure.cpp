/*
 * Translates adventure tags between their numbers and their names, and sorts them into kinds by
 * name prefix. A single table, built on first use, feeds it all: AllTags copies its tags, ToString
 * and ParseTag scan it in either direction, and the two kind tests look at the name ToString
 * returns. A tag added to the enum therefore needs a row here too. Without one it is absent from
 * AllTags, prints as "Unknown", cannot be parsed by name and counts as neither a fighting place
 * nor a motivation.
 */
#include "career/Adventure.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

#include "core/StringSplit.h"

namespace kelvard::Adventure {
namespace {

// Row order is what AllTags hands out, so rows must stay in number order. The names are more than
// labels: ParseTag matches them, and their "Combat" and "Motivation" prefixes decide the kind of a
// tag, so renaming a row can change how its tag is classified.
const std::vector<std::pair<Tag, std::string_view>>& Names() {
  static const std::vector<std::pair<Tag, std::string_view>> kNames{
      {Tag::Nothing, "Nothing"},
      {Tag::Honor, "Honor"},
      {Tag::Impulsive, "Impulsive"},
      {Tag::Altruist, "Altruist"},
      {Tag::Selfish, "Selfish"},
      {Tag::Family, "Family"},
      {Tag::Traitor, "Traitor"},
      {Tag::Thief, "Thief"},
      {Tag::OutOfGodsGrace, "OutOfGodsGrace"},
      {Tag::GoodChristian, "GoodChristian"},
      {Tag::Liar, "Liar"},
      {Tag::Unbeliever, "Unbeliever"},
      {Tag::GoodPagan, "GoodPagan"},
      {Tag::Heroic, "Heroic"},
      {Tag::Chieftain, "Chieftain"},
      {Tag::Travel, "Travel"},
      {Tag::FarTravel, "FarTravel"},
      {Tag::CombatEmpty, "CombatEmpty"},
      {Tag::CombatForest, "CombatForest"},
      {Tag::CombatHillfort, "CombatHillfort"},
      {Tag::CombatHill, "CombatHill"},
      {Tag::CombatVillage, "CombatVillage"},
      {Tag::CombatHuntingCabin, "CombatHuntingCabin"},
      {Tag::CombatRandom, "CombatRandom"},
      {Tag::Soft, "Soft"},
      {Tag::Largesse, "Largesse"},
      {Tag::Married, "Married"},
      {Tag::Brave, "Brave"},
      {Tag::Cruel, "Cruel"},
      {Tag::Violent, "Violent"},
      {Tag::Wealth, "Wealth"},
      {Tag::Sensible, "Sensible"},
      {Tag::Friendly, "Friendly"},
      {Tag::Timid, "Timid"},
      {Tag::EternalTournament, "EternalTournament"},
      {Tag::Hunting, "Hunting"},
      {Tag::Smith, "Smith"},
      {Tag::Conservative, "Conservative"},
      {Tag::Arrogant, "Arrogant"},
      {Tag::Trading, "Trading"},
      {Tag::MotivationWealth, "MotivationWealth"},
      {Tag::MotivationHonor, "MotivationHonor"},
      {Tag::MotivationPride, "MotivationPride"},
      {Tag::MotivationFamily, "MotivationFamily"},
      {Tag::MotivationCompassion, "MotivationCompassion"},
      {Tag::MotivationSpite, "MotivationSpite"},
      {Tag::MotivationGlory, "MotivationGlory"},
      {Tag::MotivationSurvival, "MotivationSurvival"},
      {Tag::MotivationPower, "MotivationPower"},
      {Tag::MotivationRomance, "MotivationRomance"},
      {Tag::MotivationClanElk, "MotivationClanElk"},
      {Tag::MotivationClanEagle, "MotivationClanEagle"},
      {Tag::MotivationClanBear, "MotivationClanBear"},
      {Tag::MotivationClanless, "MotivationClanless"},
      {Tag::MotivationChristian, "MotivationChristian"},
      {Tag::MotivationPagan, "MotivationPagan"},
      {Tag::MotivationWorldly, "MotivationWorldly"},
      {Tag::CombatHome, "CombatHome"},
      {Tag::CombatThickwoodBridge, "CombatThickwoodBridge"},
      {Tag::CombatThickwoodPit, "CombatThickwoodPit"},
      {Tag::CombatThickwoodClearing, "CombatThickwoodClearing"},
      {Tag::CombatThickwoodHill, "CombatThickwoodHill"},
      {Tag::CombatThickwoodLoneCabin, "CombatThickwoodLoneCabin"},
      {Tag::CombatThickwoodHuntingCabin, "CombatThickwoodHuntingCabin"},
      {Tag::CombatForeignPlatform, "CombatForeignPlatform"},
      {Tag::CombatForeignWild, "CombatForeignWild"},
      {Tag::CombatForeignSacredStones, "CombatForeignSacredStones"},
      {Tag::CombatForeignChieftainsHall, "CombatForeignChieftainsHall"},
      {Tag::CombatRuinsEastRuins, "CombatRuinsEastRuins"},
      {Tag::CombatRuinsEastShelter, "CombatRuinsEastShelter"},
      {Tag::CombatRuinsHarbor, "CombatRuinsHarbor"},
      {Tag::CombatRuinsEastForest, "CombatRuinsEastForest"},
      {Tag::CombatRuinsWestRuins, "CombatRuinsWestRuins"},
      {Tag::CombatRuinsWestShelter, "CombatRuinsWestShelter"},
      {Tag::CombatRuinsWestForest, "CombatRuinsWestForest"},
      {Tag::CombatRuinsCabin, "CombatRuinsCabin"},
      {Tag::CombatNight, "CombatNight"},
      {Tag::CombatDarkForest, "CombatDarkForest"},
      {Tag::CombatKantele, "CombatKantele"},
      {Tag::Darkness, "Darkness"},
      {Tag::CombatCliffside, "CombatCliffside"},
      {Tag::CombatCampsite, "CombatCampsite"},
      {Tag::CombatSmallVillage, "CombatSmallVillage"},
      {Tag::CombatCursedForest, "CombatCursedForest"},
      {Tag::CombatGathering, "CombatGathering"},
      {Tag::CombatBroadhouse, "CombatBroadhouse"},
      {Tag::CombatDarkTree, "CombatDarkTree"},
      {Tag::CombatHillNight, "CombatHillNight"},
      {Tag::CombatHillDawn, "CombatHillDawn"},
      {Tag::CombatDevilChurch, "CombatDevilChurch"},
  };
  return kNames;
}

// Sizes are compared first because std::equal with three iterators reads as many characters from b
// as a holds. The casts to unsigned char are needed since std::tolower is undefined for negative
// values other than EOF, which a plain char can hold.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

// Built from the table once and then shared, so callers may hold the reference for the whole run.
const std::vector<Tag>& AllTags() {
  static const std::vector<Tag> kTags = [] {
    std::vector<Tag> tags;
    for (const auto& [tag, name] : Names()) tags.push_back(tag);
    return tags;
  }();
  return kTags;
}

// The returned view points at a string literal, so it stays valid after the call.
std::string_view ToString(Tag tag) {
  for (const auto& [value, name] : Names()) {
    if (value == tag) return name;
  }
  return "Unknown";
}

// Surrounding space is trimmed, then a number is tried before the names. " 17 " and "combatempty"
// both give Tag::CombatEmpty. No name in the table is made of digits, so the two forms cannot
// clash.
std::optional<Tag> ParseTag(std::string_view text) {
  const std::string trimmed = text::Trim(text);
  if (const auto number = text::ParseInt(trimmed)) return static_cast<Tag>(*number);
  for (const auto& [value, name] : Names()) {
    if (EqualsIgnoreCase(name, trimmed)) return value;
  }
  return std::nullopt;
}

// Goes by the name and not by a number range, because the fighting places are not contiguous: 17
// to 23 qualify, then 59 onwards, but 81 (Darkness) lies among them and does not. The "Unknown"
// given for an unnamed number fails the test too.
bool IsFightingPlace(Tag tag) { return ToString(tag).starts_with("Combat"); }

// The prefix separates pairs such as MotivationWealth (42), which passes, from the plain behaviour
// tag Wealth (30), which does not.
bool IsMotivation(Tag tag) { return ToString(tag).starts_with("Motivation"); }

}  // namespace kelvard::Adventure
