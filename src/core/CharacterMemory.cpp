/*
 * Turns one past life into a flat JSON object whose values are texts, and back again. A new entry
 * shares the character and career records it is given, while a parsed one fills fresh records
 * through Read. While reading, original_ holds the source value. It is dropped once the whole
 * entry was read and stayed valid, and as long as it is there ToFileValue returns it instead of a
 * newly built text.
 */
#include "core/CharacterMemory.h"

#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/GameVersion.h"
#include "core/Gender.h"
#include "core/JsonNesting.h"
#include "core/Religion.h"
#include "core/StringSplit.h"
#include "platform/engine/Log.h"

namespace kelvard {
namespace {

// More items or memories than any life gathers: a larger count is damage.
constexpr int kMaxListEntries = 10000;
// An entry is a flat object of texts; anything nested deeper is not one.
constexpr int kMaxEntryDepth = 8;

// A value of the entry as text: a JSON text, or a number written without quotes.
std::optional<std::string> TextOf(const platform::Json& entry, const std::string& key) {
  // The entry must be an object. A missing key and a value of another kind, such as a fraction or
  // a list, both give nullopt, so callers cannot tell them apart.
  const auto it = entry.find(key);
  if (it == entry.end()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return platform::json::Dump(*it);
  return std::nullopt;
}

// Going through TextOf makes 12 and "12" read alike.
std::optional<int> IntOf(const platform::Json& entry, const std::string& key) {
  const auto text = TextOf(entry, key);
  return text ? text::ParseInt(*text) : std::nullopt;
}

// An enumeration value by its name, or by its number when that names a value.
template <class E>
std::optional<E> EnumOf(const std::string& text, int count) {
  // The values must run from 0 to count - 1 without gaps. For Clan, both "Elk" and "1" give
  // Clan::Elk, and "9" gives nullopt because the count is 9.
  for (int value = 0; value < count; ++value) {
    if (ToString(static_cast<E>(value)) == text) return static_cast<E>(value);
  }
  if (const auto number = text::ParseInt(text); number && *number >= 0 && *number < count) {
    return static_cast<E>(*number);
  }
  return std::nullopt;
}

bool DevelopmentBuild() { return platform::Debug::isDebugBuild(); }

}  // namespace

CharacterMemory::CharacterMemory() = default;

CharacterMemory::CharacterMemory(std::shared_ptr<CharacterData> character, std::shared_ptr<CareerData> career)
    : characterData(std::move(character)), careerData(std::move(career)) {
  TimeOfDeath = datetime::LocalNow();
  // Glory is copied here, so a later change to careerData->glory does not reach this entry.
  if (careerData) Glory = careerData->glory;
  // The entry is still built when a record is missing. Name, Clan and ToJson each check for a null
  // record, so they work on it.
  if (!characterData || !careerData) {
    isValid = false;
    if (DevelopmentBuild()) platform::Debug::LogError("Invalid CharacterMemory");
  }
}

CharacterMemory::CharacterMemory(const std::string& raw) {
  characterData = std::make_shared<CharacterData>();
  careerData = std::make_shared<CareerData>();
  // Replaces the default of kCurrentVersion: an entry whose reading stops before "memory_version"
  // stays at 1.
  version = 1;
  // Stored before any parsing, as one JSON string, so each failure below leaves the exact text to
  // be written back.
  original_ = platform::Json(raw);
  std::optional<platform::Json> entry;
  // The depth is checked first, so a text nested too deeply never reaches the parser and ends up
  // in the same branch as one that does not parse.
  if (text::JsonNestingWithin(raw, kMaxEntryDepth)) entry = platform::json::TryParse(raw);
  if (!entry || !entry->is_object()) {
    Invalidate("not an object of texts");
    return;
  }
  // Both tests are needed: Read returns true for an entry whose time of death is bad, but clears
  // isValid, and such an entry must keep its original.
  if (Read(*entry) && isValid) original_.reset();
}

// Empty records are supplied so that the entry has the same shape as one that failed while being
// read from text.
CharacterMemory CharacterMemory::Unreadable(platform::Json original) {
  CharacterMemory memory;
  memory.characterData = std::make_shared<CharacterData>();
  memory.careerData = std::make_shared<CareerData>();
  memory.version = 1;
  memory.original_ = std::move(original);
  memory.Invalidate("not a text");
  return memory;
}

// Leaves original_ alone, since ToFileValue needs it for an invalid entry.
void CharacterMemory::Invalidate(const std::string& why) {
  isValid = false;
  if (GameVersion::ShouldDebug()) platform::Debug::LogWarning("Unreadable graveyard entry: " + why);
}

// Fills the records key by key and stops at the first required one that fails, so the fields read
// before it keep their new values. Name, model, skin and title may be absent, and the entry still
// counts as read.
bool CharacterMemory::Read(const platform::Json& entry) {
  const auto fail = [this](const std::string& key) {
    Invalidate("\"" + key + "\" is missing or not readable");
    return false;
  };
  CharacterData& character = *characterData;
  CareerData& career = *careerData;

  const auto glory = IntOf(entry, "glory");
  if (!glory) return fail("glory");
  Glory = *glory;

  if (const auto name = TextOf(entry, "name")) character.name = *name;
  const auto age = IntOf(entry, "age");
  if (!age) return fail("age");
  character.aging = *age;
  const auto clanText = TextOf(entry, "clan");
  const auto clan = clanText ? EnumOf<kelvard::Clan>(*clanText, kClanCount) : std::nullopt;
  if (!clan) return fail("clan");
  character.clan = *clan;

  const auto count = IntOf(entry, "equipment_count");
  // The count is checked before the loop relies on it. A count of 2 requires both "equipment_0"
  // and "equipment_1"; a gap fails the entry.
  if (!count || *count < 0 || *count > kMaxListEntries) return fail("equipment_count");
  std::vector<std::string> items;
  for (int n = 0; n < *count; ++n) {
    auto item = TextOf(entry, "equipment_" + std::to_string(n));
    if (!item) return fail("equipment_" + std::to_string(n));
    items.push_back(std::move(*item));
  }
  // This replaces the default shield and sword. The saved list holds the selected items alone, so
  // it serves as both lists, and the copy has to come before the move.
  character.equipment = items;
  character.selectedEquipment = std::move(items);

  const auto id = IntOf(entry, "id");
  if (!id) return fail("id");
  character.id = *id;
  const auto level = IntOf(entry, "level");
  if (!level) return fail("level");
  character.level = *level;
  character.model = TextOf(entry, "model").value_or("");
  const auto religionText = TextOf(entry, "religion");
  const auto religion = religionText ? EnumOf<kelvard::Religion>(*religionText, kReligionCount) : std::nullopt;
  if (!religion) return fail("religion");
  character.religion = *religion;
  character.SetTexture(TextOf(entry, "skin").value_or(""));

  // LifeTitle takes Glory, so "glory" has to be read before this point.
  career.title = LifeTitle(TextOf(entry, "title").value_or(""), Glory);
  const auto victories = IntOf(entry, "victories");
  if (!victories) return fail("victories");
  career.victories = *victories;

  const auto timeText = TextOf(entry, "timeofdeath");
  // A bad time does not stop the reading: the entry becomes invalid and TimeOfDeath keeps its zero
  // value, but the remaining fields are still filled.
  if (const auto time = timeText ? datetime::ParseLocal(*timeText) : std::nullopt) {
    TimeOfDeath = *time;
  } else {
    if (DevelopmentBuild()) platform::Debug::LogError("Invalid datetime");
    isValid = false;
  }

  // Two separate versions are stored: "version" belongs to the career and "memory_version" to this
  // entry. Each counts as 1 when absent.
  career.version = IntOf(entry, "version").value_or(1);
  // Without this key the career keeps the memories it was created with. With it, the count and
  // every numbered memory must be readable.
  if (entry.contains("memory_count")) {
    const auto memories = IntOf(entry, "memory_count");
    if (!memories || *memories < 0 || *memories > kMaxListEntries) return fail("memory_count");
    career.memories.clear();
    for (int n = 0; n < *memories; ++n) {
      auto memory = TextOf(entry, "memory_" + std::to_string(n));
      if (!memory) return fail("memory_" + std::to_string(n));
      career.memories.push_back(std::move(*memory));
    }
  }
  if (entry.contains("money")) {
    const auto money = IntOf(entry, "money");
    if (!money) return fail("money");
    career.money = *money;
  }
  version = IntOf(entry, "memory_version").value_or(1);
  if (const auto genderText = TextOf(entry, "gender")) {
    // The 3 is the count EnumOf searches, so numbers 0 to 2 are accepted. An unknown gender leaves
    // the record's default and does not invalidate the entry.
    if (const auto gender = EnumOf<kelvard::Gender>(*genderText, 3)) {
      character.gender = *gender;
    } else if (GameVersion::ShouldDebug()) {
      platform::Debug::LogError("Could not parse gender from " + *genderText);
    }
  }
  return true;
}

std::string CharacterMemory::Name() const {
  const std::string name = characterData ? characterData->name : std::string();
  const std::string title = careerData ? careerData->title.title : std::string();
  // Trimming removes the joining space when the name or the title is empty.
  return text::Trim(name + " " + title);
}

// The enum is written with its namespace because inside this class the plain name Clan means this
// method.
kelvard::Clan CharacterMemory::Clan() const { return characterData ? characterData->clan : kelvard::Clan::None; }

std::string CharacterMemory::ToJson() const {
  // Works on copies, with a default record in place of a missing one, so the code below needs no
  // null checks.
  const CharacterData character = characterData ? *characterData : CharacterData{};
  const CareerData career = careerData ? *careerData : CareerData{};
  platform::Json j = platform::Json::object();
  j["id"] = std::to_string(character.id);
  j["name"] = character.name;
  j["title"] = career.title.title;
  j["level"] = std::to_string(character.level);
  j["glory"] = std::to_string(Glory);
  j["victories"] = std::to_string(career.victories);
  j["timeofdeath"] = datetime::ToGeneralText(TimeOfDeath);
  j["clan"] = std::string(ToString(character.clan));
  // The count and the numbered keys come from the same list, which gives Read the unbroken run
  // from 0 that it requires.
  j["equipment_count"] = std::to_string(character.selectedEquipment.size());
  for (std::size_t n = 0; n < character.selectedEquipment.size(); ++n) {
    j["equipment_" + std::to_string(n)] = character.selectedEquipment[n];
  }
  j["model"] = character.model;
  j["skin"] = character.Texture();
  j["age"] = std::to_string(character.aging);
  j["religion"] = std::string(ToString(character.religion));
  j["version"] = std::to_string(career.version);
  j["memory_count"] = std::to_string(career.memories.size());
  for (std::size_t n = 0; n < career.memories.size(); ++n) j["memory_" + std::to_string(n)] = career.memories[n];
  j["money"] = std::to_string(career.money);
  j["gender"] = std::string(ToString(character.gender));
  j["memory_version"] = std::to_string(version);
  return platform::json::Dump(j);
}

platform::Json CharacterMemory::ToFileValue() const { return original_ ? *original_ : platform::Json(ToJson()); }

}  // namespace kelvard
