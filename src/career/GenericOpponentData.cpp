/*
 * Turns opponent templates into JSON and back, and into the token name by which the generator
 * knows them. Reading goes through ReadEnum and ReadWords, which give a default for an absent or
 * null field and throw for a bad one. Writing uses the same name tables through ToString, so what
 * to_json writes from_json can read. GetDummyName joins the fields that differ from their neutral
 * value into one lower-case name, and GetBaseCharacter puts that name on a fresh record.
 */
#include "career/GenericOpponentData.h"

#include <array>
#include <cctype>

#include "core/CharacterData.h"
#include "core/EnumName.h"

namespace kelvard {
namespace {

// In each of these tables a name's position is the number of its enumerator, used both for reading
// and for writing. A new enumerator needs its name at the same index, or every later name shifts
// to the wrong value.
constexpr std::array<std::string_view, 5> kDifficultyNames{"Undefined", "Random", "Easy", "Medium", "Hard"};
constexpr std::array<std::string_view, 2> kDifferenceNames{"Undefined", "Different"};
constexpr std::array<std::string_view, 3> kAgeNames{"Undefined", "Young", "Old"};
constexpr std::array<std::string_view, 2> kFactionNames{"None", "Wildling"};
constexpr std::array<std::string_view, 3> kAlignmentNames{"None", "Good", "Evil"};
constexpr std::array<std::string_view, 9> kClanNames{"None",     "Elk",      "Bear",       "Eagle", "Clanless",
                                                     "Foreigner", "Darkness", "Brightness", "Evil"};
constexpr std::array<std::string_view, 4> kReligionNames{"None", "Christian", "Pagan", "Worldly"};
constexpr std::array<std::string_view, 3> kGenderNames{"Undefined", "Male", "Female"};
constexpr std::array<std::string_view, 11> kPersonalityNames{"None",   "OpenMinded", "Conservative", "Organized",
                                                             "Impulsive", "Social",  "Loner",        "Friendly",
                                                             "Selfish", "Stable",    "Moody"};

std::string Lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
  // plain char above 127 can be.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A value by name (letter case ignored) or by number; the field's name in the error.
template <class E, std::size_t N>
E ReadEnum(const platform::Json& j, const char* key, const std::array<std::string_view, N>& names, E fallback) {
  const auto it = j.find(key);
  if (it == j.end() || it->is_null()) return fallback;
  if (it->is_number_integer()) {
    const auto number = it->get<long long>();
    // Checked before the cast, so a number outside the table cannot become an enumerator. With the
    // five difficulties 4 reads as Hard, while 5 and -1 throw.
    if (number >= 0 && static_cast<std::size_t>(number) < N) return static_cast<E>(number);
    throw platform::JsonError(std::string(key) + ": no value numbered " + std::to_string(number));
  }
  if (it->is_string()) {
    const std::string wanted = Lower(it->get<std::string>());
    for (std::size_t i = 0; i < N; ++i) {
      // Both sides are lowered, so "hard", "Hard" and "HARD" all give index 4 of the difficulties.
      if (Lower(names[i]) == wanted) return static_cast<E>(i);
    }
    throw platform::JsonError(std::string(key) + ": unknown value \"" + it->get<std::string>() + "\"");
  }
  throw platform::JsonError(std::string(key) + ": expected a name or a number");
}

std::vector<std::string> ReadWords(const platform::Json& j, const char* key) {
  std::vector<std::string> words;
  const auto it = j.find(key);
  // Absent and null both mean no words; an empty list gives the same result.
  if (it == j.end() || it->is_null()) return words;
  if (!it->is_array()) throw platform::JsonError(std::string(key) + ": expected a list of words");
  for (const auto& word : *it) {
    // One entry of another kind rejects the whole list instead of being dropped.
    if (!word.is_string()) throw platform::JsonError(std::string(key) + ": expected a list of words");
    words.push_back(word.get<std::string>());
  }
  return words;
}

}  // namespace

std::string_view ToString(GenericOpponentData::Difficulty value) {
  return detail::EnumName(kDifficultyNames, static_cast<int>(value));
}
std::string_view ToString(GenericOpponentData::DifferenceToPlayer value) {
  return detail::EnumName(kDifferenceNames, static_cast<int>(value));
}
std::string_view ToString(GenericOpponentData::AgeModifier value) {
  return detail::EnumName(kAgeNames, static_cast<int>(value));
}
std::string_view ToString(GenericOpponentData::Faction value) {
  return detail::EnumName(kFactionNames, static_cast<int>(value));
}
std::string_view ToString(GenericOpponentData::Alignment value) {
  return detail::EnumName(kAlignmentNames, static_cast<int>(value));
}

// The generator applies the words from left to right, so their order here carries meaning: the
// difficulty comes first, and a later word can override an earlier one. A hard pagan woman of the
// Bear clan gives "_hard_pagan_bear_female", and a template with all defaults gives just
// "_medium".
std::string GenericOpponentData::GetDummyName() const {
  std::string name = "_";
  // An undefined difficulty is written as medium because the generator has no word "undefined" and
  // would set no level for it.
  name += difficulty == Difficulty::Undefined ? "medium" : std::string(ToString(difficulty));
  if (ageModifier != AgeModifier::Undefined) name += "_" + std::string(ToString(ageModifier));
  if (religion != Religion::None) name += "_" + std::string(ToString(religion));
  if (clan != Clan::None) name += "_" + std::string(ToString(clan));
  // Comes after the difficulty, so the generator's new choice of band replaces the level that word
  // gave.
  if (difference == DifferenceToPlayer::Different) name += "_randomdiff";
  if (faction != Faction::None) name += "_" + std::string(ToString(faction));
  if (alignment == Alignment::Good) name += "_goodguy";
  if (alignment == Alignment::Evil) name += "_badguy";
  if (gender == Gender::Female) name += "_female";
  // A male template adds no word; only the other two genders show in the name.
  if (gender == Gender::Undefined) name += "_randomgender";
  if (personality != Personality::None) name += "_" + std::string(ToString(personality));
  for (const auto& word : special) name += "_" + word;
  for (const auto& perk : forcedPerks) name += "_" + perk;
  // Lowered at the end, since the enumerator names are capitalised and the generator compares
  // words exactly.
  return Lower(name);
}

std::shared_ptr<CharacterData> GenericOpponentData::GetBaseCharacter() const {
  auto base = std::make_shared<CharacterData>();
  base->id = id;
  base->name = GetDummyName();
  return base;
}

void from_json(const platform::Json& j, GenericOpponentData& data) {
  if (!j.is_object()) throw platform::JsonError("a template must be an object");
  // Read into a fresh object and moved over at the end, so an exception leaves the caller's object
  // untouched and absent fields take the class defaults, not the caller's old values.
  GenericOpponentData read;
  if (const auto it = j.find("id"); it != j.end()) {
    if (!it->is_number_integer()) throw platform::JsonError("id: expected a whole number");
    read.id = it->get<int>();
  }
  using T = GenericOpponentData;
  read.difficulty = ReadEnum(j, "difficulty", kDifficultyNames, read.difficulty);
  read.difference = ReadEnum(j, "difference", kDifferenceNames, read.difference);
  read.clan = ReadEnum(j, "clan", kClanNames, read.clan);
  read.religion = ReadEnum(j, "religion", kReligionNames, read.religion);
  read.ageModifier = ReadEnum(j, "ageModifier", kAgeNames, read.ageModifier);
  read.forcedPerks = ReadWords(j, "forcedPerks");
  read.faction = ReadEnum<T::Faction>(j, "faction", kFactionNames, read.faction);
  read.alignment = ReadEnum<T::Alignment>(j, "alignment", kAlignmentNames, read.alignment);
  read.special = ReadWords(j, "special");
  read.gender = ReadEnum(j, "gender", kGenderNames, read.gender);
  read.personality = ReadEnum(j, "personality", kPersonalityNames, read.personality);
  data = std::move(read);
}

// Every field is written, defaults included, and enumerations go out as names, so renumbering an
// enumeration does not change the meaning of the written content.
void to_json(platform::Json& j, const GenericOpponentData& data) {
  j = platform::Json::object();
  j["id"] = data.id;
  j["difficulty"] = ToString(data.difficulty);
  j["difference"] = ToString(data.difference);
  j["clan"] = ToString(data.clan);
  j["religion"] = ToString(data.religion);
  j["ageModifier"] = ToString(data.ageModifier);
  j["forcedPerks"] = data.forcedPerks;
  j["faction"] = ToString(data.faction);
  j["alignment"] = ToString(data.alignment);
  j["special"] = data.special;
  j["gender"] = ToString(data.gender);
  j["personality"] = ToString(data.personality);
}

}  // namespace kelvard
