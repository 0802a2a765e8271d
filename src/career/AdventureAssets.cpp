// The adventure content's data assets: how each file reads.
#include <algorithm>

#include "career/AdventureAsset.h"
#include "career/AdventureEntrypointAsset.h"
#include "career/AdventureFactory.h"
#include "career/AdventureMetaDataAsset.h"
#include "career/CharacterDataAsset.h"
#include "career/ContentReader.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "rules/Perk.h"

namespace kelvard {
namespace {

// Gives the file name used in error messages: "a/b" becomes "a/b.json", while a path that already
// ends in ".json" is left alone.
std::string FileOf(std::string_view path) {
  std::string file(path);
  if (!file.ends_with(".json")) file += ".json";
  return file;
}

// Wraps a typed enum parser so that parsers of different enums share one function type and can sit
// together in ReadCharacter's table. An empty result passes through as empty.
template <class E, std::optional<E> (*Parse)(const platform::Json&)>
std::optional<int> AsNumber(const platform::Json& value) {
  const auto parsed = Parse(value);
  if (!parsed) return std::nullopt;
  return static_cast<int>(*parsed);
}

}  // namespace

std::shared_ptr<const AdventureEntrypointAsset> AdventureEntrypointAsset::FromAsset(const platform::Json& json,
                                                                                    std::string_view path) {
  const std::string file = FileOf(path);
  const auto it = json.is_object() ? json.find("entrypoint") : json.end();
  // The order of the tests matters: the iterator is dereferenced only once it is known to point at
  // an entry.
  if (!json.is_object() || it == json.end() || !it->is_object()) {
    platform::Debug::LogError(file + ": entrypoint: missing or not an object");
    return nullptr;
  }
  auto asset = std::make_shared<AdventureEntrypointAsset>();
  ContentReader reader(*it, file, "entrypoint");
  asset->entrypoint.ReadContent(reader);
  return asset;
}

// The pointer leads into the screens vector, so it lasts only as long as this asset and its
// unchanged list.
const AdventureScreen* AdventureAsset::GetScreen(int screenId) const {
  const auto it = std::find_if(screens.begin(), screens.end(), [&](const AdventureScreen& s) { return s.id == screenId; });
  return it == screens.end() ? nullptr : &*it;
}

std::shared_ptr<const AdventureAsset> AdventureAsset::FromAsset(const platform::Json& json, std::string_view path) {
  const std::string file = FileOf(path);
  auto asset = std::make_shared<AdventureAsset>();
  ContentReader top(json, file, "");
  if (!top.isObject()) {
    platform::Debug::LogError(file + ": not an adventure object");
    return nullptr;
  }
  const platform::Json* list = top.Find("screens");
  // A missing list is a valid adventure with no screens, and a list of the wrong type is reported
  // but gives the same empty asset. Only a top level that is not an object yields null.
  if (!list) return asset;
  if (!list->is_array()) {
    top.Refuse("screens", "not a list of screens");
    return asset;
  }
  for (size_t i = 0; i < list->size(); ++i) {
    const std::string where = "screens[" + std::to_string(i) + "]";
    if (!(*list)[i].is_object()) {
      top.Refuse(where, "not a screen object");
      // One bad entry costs only itself, and later ones move up: if entry 1 is refused, entry 2
      // lands at index 1 of the asset. Messages keep the index from the file, and lookups go by
      // screen id, not position.
      continue;
    }
    ContentReader reader((*list)[i], file, where);
    AdventureScreen screen;
    screen.ReadContent(reader);
    asset->screens.push_back(std::move(screen));
  }
  return asset;
}

// Works on a copy, so the shared asset stays as it was read. The home upgrades are rebuilt from
// homeUpgradeIds, replacing whatever the stored record held; an id that Perk::Get does not find is
// logged and left out.
CharacterData CharacterDataAsset::GetCharacter() const {
  CharacterData prepared = character;
  prepared.ClearHomeUpgrades();
  for (const std::string& buildingId : homeUpgradeIds) {
    if (const auto building = Perk::Get(buildingId)) {
      prepared.AddHomeUpgrade(*building);
    } else {
      platform::Debug::LogError("Building " + buildingId + " of character " + std::to_string(character.id) +
                                " is not in the catalogue");
    }
  }
  prepared.SetEquipmentPerks();
  // Fills in a default only; a model already set on the record is kept.
  if (prepared.gender == Gender::Female && prepared.model.empty()) prepared.model = kFemaleModel;
  return prepared;
}

// Only the record's id is used, to find the resource path; the result is the asset's data, not the
// record passed in.
std::shared_ptr<const CharacterDataAsset> CharacterDataAsset::Get(const CharacterData& record) {
  return platform::Resources::LoadAsset<CharacterDataAsset>(AdventureFactory::GetCharacterResourcePath(record.id));
}

// The ids are copied out beside the record because GetCharacter clears the record's own upgrades
// and restores them from this list.
std::shared_ptr<CharacterDataAsset> CharacterDataAsset::Create(const CharacterData& record) {
  auto asset = std::make_shared<CharacterDataAsset>();
  asset->character = record;
  asset->homeUpgradeIds = record.homeUpgradesIds();
  return asset;
}

// Feeds the record one key at a time, each wrapped in an object of its own, so a bad value is
// logged and loses that field alone. This relies on from_json leaving the fields of absent keys
// untouched; otherwise each pass would wipe the ones before it.
void CharacterDataAsset::ReadCharacter(const platform::Json& object, const std::string& file, CharacterData& record) {
  // Named enumerations become their numbers, the form the saved game's reader takes.
  using EnumReader = std::optional<int> (*)(const platform::Json&);
  static const std::map<std::string, EnumReader> kEnums{{"gender", &AsNumber<Gender, GenderFromJson>},
                                                        {"clan", &AsNumber<Clan, ClanFromJson>},
                                                        {"religion", &AsNumber<Religion, ReligionFromJson>},
                                                        {"personality", &AsNumber<Personality, PersonalityFromJson>}};
  for (const auto& [key, value] : object.items()) {
    platform::Json single = platform::Json::object();
    single[key] = value;
    // A null skips the name conversion and reaches from_json as it is.
    if (const auto e = kEnums.find(key); e != kEnums.end() && !value.is_null()) {
      const auto number = e->second(value);
      if (!number) {
        platform::Debug::LogError(file + ": character." + key + ": not a " + key + " (" +
                                  platform::json::Describe(value) + ")");
        continue;
      }
      single[key] = *number;
    }
    try {
      from_json(single, record);
    } catch (const std::exception& error) {
      platform::Debug::LogError(file + ": character." + key + ": " + error.what());
    }
  }
}

std::shared_ptr<const CharacterDataAsset> CharacterDataAsset::FromAsset(const platform::Json& json, std::string_view path) {
  const std::string file = FileOf(path);
  const auto it = json.is_object() ? json.find("character") : json.end();
  if (!json.is_object() || it == json.end() || !it->is_object()) {
    platform::Debug::LogError(file + ": character: missing or not an object");
    return nullptr;
  }
  auto asset = std::make_shared<CharacterDataAsset>();
  ReadCharacter(*it, file, asset->character);
  // The upgrade ids are read from the top level of the file, beside "character" and not inside it.
  ContentReader top(json, file, "");
  top.Read("homeUpgradeIds", asset->homeUpgradeIds);
  return asset;
}

// Builds the lookup map from the two parallel lists, where index i of one belongs to index i of
// the other. Empty keys are skipped but keep their place, so the pairing holds.
void AdventureMetaDataAsset::Init() {
  countersByType.clear();
  for (size_t i = 0; i < counterKeys.size(); ++i) {
    if (counterKeys[i].empty()) continue;
    // A key without its value starts where a new type starts.
    if (i >= counterValues.size()) counterValues.resize(i + 1, kFirstCounterValue);
    // With a repeated key, emplace keeps the first value, which agrees with the std::find in
    // GetNextId that also settles on the first occurrence.
    countersByType.emplace(counterKeys[i], counterValues[i]);
  }
  mapBuilt = true;
}

// Raises the type's counter and returns the new value: a stored 7 gives 8, and 8 is then stored. A
// type not seen before starts at kFirstCounterValue, so its first id is one above that.
int AdventureMetaDataAsset::GetNextId(const std::string& typeName) {
  // The map is rebuilt when it has not been built yet or holds fewer entries than there are
  // non-empty keys, as happens after keys are added to the list directly.
  if (!mapBuilt || countersByType.size() < static_cast<size_t>(std::count_if(counterKeys.begin(), counterKeys.end(),
                                                                               [](const std::string& k) { return !k.empty(); }))) {
    Init();
  }
  auto it = countersByType.find(typeName);
  if (it == countersByType.end()) {
    counterKeys.push_back(typeName);
    counterValues.resize(counterKeys.size(), kFirstCounterValue);
    // Needed when the values list was longer than the keys: with keys A, B and values 3, 7, 9,
    // adding C resizes to three and leaves the stray 9 in C's place until this line resets it.
    counterValues.back() = kFirstCounterValue;
    it = countersByType.emplace(typeName, kFirstCounterValue).first;
  }
  const int next = ++it->second;
  const auto at = std::find(counterKeys.begin(), counterKeys.end(), typeName) - counterKeys.begin();
  // The list must follow the map, since ToJson writes the lists and Init rebuilds the map from
  // them; a stale value here would hand out the same id again.
  counterValues[static_cast<size_t>(at)] = next;
  return next;
}

platform::Json AdventureMetaDataAsset::ToJson() const {
  platform::Json j = platform::Json::object();
  j["counterKeys"] = counterKeys;
  j["counterValues"] = counterValues;
  return j;
}

std::shared_ptr<const AdventureMetaDataAsset> AdventureMetaDataAsset::FromAsset(const platform::Json& json,
                                                                                std::string_view path) {
  auto asset = std::make_shared<AdventureMetaDataAsset>();
  ContentReader reader(json, FileOf(path), "");
  reader.Read("counterKeys", asset->counterKeys);
  reader.Read("counterValues", asset->counterValues);
  // Done while the asset can still be changed, as callers receive it as const; it also pads
  // counterValues to cover every non-empty key.
  asset->Init();
  return asset;
}

}  // namespace kelvard
