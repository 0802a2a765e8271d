/*
 * Converts the saved-game record to and from JSON text. Saving goes through ToJson and the
 * streaming WriteJson, while to_json builds the same content as a tree; loading goes from FromJson
 * through from_json. The two writers and the reader must agree on keys and nesting, so a new
 * member has to be added to all three. A null record is written as a default one, and a key that
 * is absent or null on reading leaves the member's default in place.
 */
#include "core/GameSaveState.h"

namespace kelvard {
namespace {

// Only the unlock's id and kind are saved.
platform::Json UnlocksToJson(const UnlockedItemsContainer& c) {
  // The list is built apart and moved into an outer object, giving
  // {"unlocks":[{"id":...,"type":...}]}. As the record's own key is also "unlocks", the name
  // appears twice in the saved text.
  platform::Json list = platform::Json::array();
  for (const auto& unlock : c.unlocks) {
    platform::Json u = platform::Json::object();
    u["id"] = unlock.id;
    u["type"] = static_cast<int>(unlock.type);
    list.push_back(std::move(u));
  }
  platform::Json j = platform::Json::object();
  j["unlocks"] = std::move(list);
  return j;
}

void UnlocksFromJson(const platform::Json& j, UnlockedItemsContainer& c) {
  if (!j.is_object()) throw platform::JsonError("\"unlocks\": not an object");
  auto it = j.find("unlocks");
  if (it == j.end() || it->is_null()) return;
  if (!it->is_array()) throw platform::JsonError("\"unlocks\": not an array");
  // Entries gather in a local vector, so a bad entry that throws halfway leaves the container as
  // it was.
  std::vector<UnlockManager::Unlockable> unlocks;
  for (const auto& u : *it) {
    UnlockManager::Unlockable unlock;
    platform::json::Read(u, "id", unlock.id);
    platform::json::Read(u, "type", unlock.type);
    unlocks.push_back(std::move(unlock));
  }
  c.unlocks = std::move(unlocks);
}

// Wraps a list in an object with one key: "equipment" with the values a and b gives
// {"equipment":["a","b"]}. ReadListContainer takes the same two levels apart again, with outerKey
// naming the object and key the list.
platform::Json ListContainer(const char* key, const std::vector<std::string>& values) {
  platform::Json j = platform::Json::object();
  j[key] = values;
  return j;
}

void ReadListContainer(const platform::Json& j, const char* outerKey, const char* key, std::vector<std::string>& values) {
  auto it = j.find(outerKey);
  if (it == j.end() || it->is_null()) return;
  if (!it->is_object()) throw platform::JsonError(std::string("\"") + outerKey + "\": not an object");
  platform::json::Read(*it, key, values);
}

// Fills a new object and swaps it in at the end, so a failed read leaves the old pointer
// untouched. Anyone who already holds the old record keeps that one and does not see the loaded
// values.
template <class T>
void ReadShared(const platform::Json& j, const char* key, std::shared_ptr<T>& out) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return;
  if (!it->is_object()) throw platform::JsonError(std::string("\"") + key + "\": not an object");
  auto value = std::make_shared<T>();
  try {
    from_json(*it, *value);
  } catch (const platform::JsonError& e) {
    // The key is put in front so the message shows which record failed; a fault inside careerData
    // starts with "careerData": and then the inner text.
    throw platform::JsonError(std::string("\"") + key + "\": " + e.what());
  } catch (const nlohmann::json::exception& e) {
    // Library exceptions are turned into JsonError too, so both kinds of failure reach the caller
    // as one type with the key named.
    throw platform::JsonError(std::string("\"") + key + "\": " + e.what());
  }
  out = std::move(value);
}

}  // namespace

void to_json(platform::Json& j, const GameSaveState& s) {
  j = platform::Json::object();
  j["guid"] = s.guid;
  // A null pointer is written as a default record, so the key holds an object, which is what
  // ReadShared demands for any value but null.
  j["careerData"] = s.careerData ? platform::Json(*s.careerData) : platform::Json(CareerData{});
  j["playerData"] = s.playerData ? platform::Json(*s.playerData) : platform::Json(PlayerData{});
  j["totalStats"] = s.totalStats ? platform::Json(*s.totalStats) : platform::Json(TotalStats{});
  j["characterData"] = s.characterData ? platform::Json(*s.characterData) : platform::Json(CharacterData{});
  j["unlocks"] = UnlocksToJson(s.unlocks);
  j["persistentEquipment"] = ListContainer("equipment", s.persistentEquipment.equipment);
  j["readMessages"] = ListContainer("read", s.readMessages.read);
  j["consumedMessageActions"] = ListContainer("consumed", s.consumedMessageActions.consumed);
  j["consumedPromoCodes"] = ListContainer("consumed", s.consumedPromoCodes.consumed);
  j["opponents"] = s.opponents;
  j["lastDevice"] = s.lastDevice;
  j["completedAchievements"] = s.completedAchievements;
  j["completedAchievementParts"] = s.completedAchievementParts;
  j["creditedPurchases"] = s.creditedPurchases;
  j["versionInfo"] = s.versionInfo ? platform::Json(*s.versionInfo) : platform::Json(VersionInfo{});
}

// Members are filled one after another, so a throw leaves the earlier ones already changed.
// FromJson therefore reads into a fresh state that is dropped on failure.
void from_json(const platform::Json& j, GameSaveState& s) {
  if (!j.is_object()) throw platform::JsonError("a saved game must be an object");
  using platform::json::Read;
  Read(j, "guid", s.guid);
  ReadShared(j, "careerData", s.careerData);
  ReadShared(j, "playerData", s.playerData);
  ReadShared(j, "totalStats", s.totalStats);
  ReadShared(j, "characterData", s.characterData);
  if (auto it = j.find("unlocks"); it != j.end() && !it->is_null()) UnlocksFromJson(*it, s.unlocks);
  ReadListContainer(j, "persistentEquipment", "equipment", s.persistentEquipment.equipment);
  ReadListContainer(j, "readMessages", "read", s.readMessages.read);
  ReadListContainer(j, "consumedMessageActions", "consumed", s.consumedMessageActions.consumed);
  ReadListContainer(j, "consumedPromoCodes", "consumed", s.consumedPromoCodes.consumed);
  Read(j, "opponents", s.opponents);
  Read(j, "lastDevice", s.lastDevice);
  Read(j, "completedAchievements", s.completedAchievements);
  Read(j, "completedAchievementParts", s.completedAchievementParts);
  Read(j, "creditedPurchases", s.creditedPurchases);
  ReadShared(j, "versionInfo", s.versionInfo);
}

namespace {

void WriteList(platform::json::JsonWriter& w, const char* key, const std::vector<std::string>& values) {
  w.BeginObject();
  w.Field(key, values);
  w.EndObject();
}

// Streams the record through its own WriteJson overload. The default T{} stands in for null just
// as in to_json, which keeps the two texts equal.
template <class T>
void WriteRecord(platform::json::JsonWriter& w, const std::shared_ptr<T>& record) {
  if (record) {
    WriteJson(w, *record);
  } else {
    WriteJson(w, T{});
  }
}

// For records streamed by way of their to_json: a small tree is built for this one record and
// handed to the writer.
template <class T>
void WriteTree(platform::json::JsonWriter& w, const std::shared_ptr<T>& record) {
  w.Dom(record ? platform::Json(*record) : platform::Json(T{}));
}

}  // namespace

// Mirrors to_json member by member. Each Key call must be followed by exactly one value, and each
// Begin needs its End, or the text is no longer valid JSON.
void WriteJson(platform::json::JsonWriter& w, const GameSaveState& s) {
  w.BeginObject();
  w.Field("guid", s.guid);
  w.Key("careerData");
  WriteRecord(w, s.careerData);
  w.Key("playerData");
  WriteTree(w, s.playerData);
  w.Key("totalStats");
  WriteTree(w, s.totalStats);
  w.Key("characterData");
  WriteRecord(w, s.characterData);
  w.Key("unlocks");
  w.BeginObject();
  w.Key("unlocks");
  w.BeginArray();
  for (const auto& unlock : s.unlocks.unlocks) {
    w.BeginObject();
    w.Field("id", unlock.id);
    w.Field("type", static_cast<int>(unlock.type));
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
  w.Key("persistentEquipment");
  WriteList(w, "equipment", s.persistentEquipment.equipment);
  w.Key("readMessages");
  WriteList(w, "read", s.readMessages.read);
  w.Key("consumedMessageActions");
  WriteList(w, "consumed", s.consumedMessageActions.consumed);
  w.Key("consumedPromoCodes");
  WriteList(w, "consumed", s.consumedPromoCodes.consumed);
  w.Key("opponents");
  // An object holding a list under the same name, as with the unlocks above.
  w.BeginObject();
  w.Key("opponents");
  w.BeginArray();
  for (const auto& opponent : s.opponents.opponents) {
    w.BeginObject();
    w.Field("baseName", opponent.baseName);
    w.Field("adventureId", opponent.adventureId);
    w.Key("data");
    if (opponent.data) {
      WriteJson(w, *opponent.data);
    } else {
      // An opponent without data keeps its entry, with null as the value, so its name and
      // adventure id are still saved.
      w.Null();
    }
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
  w.Field("lastDevice", s.lastDevice);
  w.Field("completedAchievements", s.completedAchievements);
  w.Field("completedAchievementParts", s.completedAchievementParts);
  w.Key("creditedPurchases");
  w.BeginArray();
  for (const auto& id : s.creditedPurchases) w.String(id);
  w.EndArray();
  w.Key("versionInfo");
  WriteTree(w, s.versionInfo);
  w.EndObject();
}

std::string GameSaveState::ToJson() const {
  // Without the tree, which cost more than the rest of a save together.
  platform::json::JsonWriter w(64 * 1024);
  WriteJson(w, *this);
  return w.Take();
}

std::shared_ptr<GameSaveState> GameSaveState::FromJson(const std::string& text) {
  if (text.empty()) return nullptr;
  const platform::Json j = platform::json::Parse(text);
  auto state = std::make_shared<GameSaveState>();
  // Covers library exceptions from members read outside ReadShared, such as the opponents, so that
  // callers need to catch JsonError alone.
  try {
    from_json(j, *state);
  } catch (const nlohmann::json::exception& e) {
    throw platform::JsonError(e.what());
  }
  return state;
}

}  // namespace kelvard
