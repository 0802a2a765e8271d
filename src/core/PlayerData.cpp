/*
 * Reads and writes the account record in its JSON form, builds it from older saves and picks the
 * default name for a religion and gender. NameSlot alone decides which of the six name fields
 * applies, so getting and setting a name agree. The two loaders start from a record with built-in
 * defaults and replace what they find stored. The key names in to_json and from_json must stay the
 * same, or existing saves lose those values.
 */
#include "core/PlayerData.h"

#include "core/LegacySaveReader.h"
#include "core/SaveManager.h"

namespace kelvard {

// Returns the field itself, so SetDefaultName can write through it. Religion::None has no field of
// its own and shares the worldly one.
std::string& PlayerData::NameSlot(Religion religion, Gender gender) {
  if (gender == Gender::Female) {
    if (religion == Religion::Christian) return defaultNameChristianFemale;
    if (religion == Religion::Pagan) return defaultNamePaganFemale;
    return defaultNameWorldlyFemale;
  }
  if (religion == Religion::Christian) return defaultNameChristianMale;
  if (religion == Religion::Pagan) return defaultNamePaganMale;
  return defaultNameWorldlyMale;
}

const std::string& PlayerData::GetDefaultName(Religion religion, Gender gender) const {
  // The cast lets the reading side use the same choice of field. NameSlot changes nothing itself,
  // and the result is handed out as const again.
  return const_cast<PlayerData*>(this)->NameSlot(religion, gender);
}

void PlayerData::SetDefaultName(const std::string& name, Religion religion, Gender gender) {
  NameSlot(religion, gender) = name;
}

std::shared_ptr<PlayerData> PlayerData::LoadSyncV1() {
  auto data = SaveManager::GetSerializable<PlayerData>("PlayerData");
  // Without a stored record the caller gets a new one with default values, so the result is not
  // null.
  return data ? std::make_shared<PlayerData>(std::move(*data)) : std::make_shared<PlayerData>();
}

std::shared_ptr<PlayerData> PlayerData::GetLegacy(const LegacySaveReader& reader) {
  auto p = std::make_shared<PlayerData>();
  p->epicPoints = reader.GetInt("player_epicpoints");
  // An empty or missing name keeps the built-in default instead of replacing it with nothing.
  const auto nameIfSet = [&](const char* key, std::string& field) {
    if (auto name = reader.GetString(key); !name.empty()) field = std::move(name);
  };
  nameIfSet("player_defaultnamechristian", p->defaultNameChristianMale);
  nameIfSet("player_defaultnamepagan", p->defaultNamePaganMale);
  nameIfSet("player_defaultnameworldly", p->defaultNameWorldlyMale);
  nameIfSet("player_defaultnamechristianfemale", p->defaultNameChristianFemale);
  nameIfSet("player_defaultnamepaganfemale", p->defaultNamePaganFemale);
  nameIfSet("player_defaultnameworldlyfemale", p->defaultNameWorldlyFemale);
  // The old save holds the state as a number, so the values of State must keep their meaning.
  p->playerState = static_cast<State>(reader.GetInt("player_state"));
  p->lastChoice = reader.GetInt("player_lastchoice");
  p->lastScreen = reader.GetInt("player_lastscreen");
  p->lastAdventureId = reader.GetInt("player_lastadventure");
  // Without the key the default gender stays. With it, 2 means female and any other number means
  // male.
  if (reader.HasInt("preferred_gender")) {
    p->preferredGender = reader.GetInt("preferred_gender") == 2 ? Gender::Female : Gender::Male;
  }
  return p;
}

void to_json(platform::Json& j, const PlayerData& p) {
  j = platform::Json::object();
  j["epicPoints"] = p.epicPoints;
  j["defaultNameChristianMale"] = p.defaultNameChristianMale;
  j["defaultNamePaganMale"] = p.defaultNamePaganMale;
  j["defaultNameWorldlyMale"] = p.defaultNameWorldlyMale;
  j["defaultNameChristianFemale"] = p.defaultNameChristianFemale;
  j["defaultNamePaganFemale"] = p.defaultNamePaganFemale;
  j["defaultNameWorldlyFemale"] = p.defaultNameWorldlyFemale;
  j["lastScreen"] = p.lastScreen;
  j["lastChoice"] = p.lastChoice;
  j["lastAdventureId"] = p.lastAdventureId;
  j["enableCombatInfo"] = p.enableCombatInfo;
  j["userName"] = p.userName;
  // Enums are written as numbers, so renaming a value is harmless but renumbering one changes old
  // saves.
  j["playerState"] = static_cast<int>(p.playerState);
  j["customLeaderboardId"] = p.customLeaderboardId;
  j["preferredGender"] = static_cast<int>(p.preferredGender);
}

void from_json(const platform::Json& j, PlayerData& p) {
  using platform::json::Read;
  Read(j, "epicPoints", p.epicPoints);
  Read(j, "defaultNameChristianMale", p.defaultNameChristianMale);
  Read(j, "defaultNamePaganMale", p.defaultNamePaganMale);
  Read(j, "defaultNameWorldlyMale", p.defaultNameWorldlyMale);
  Read(j, "defaultNameChristianFemale", p.defaultNameChristianFemale);
  Read(j, "defaultNamePaganFemale", p.defaultNamePaganFemale);
  Read(j, "defaultNameWorldlyFemale", p.defaultNameWorldlyFemale);
  Read(j, "lastScreen", p.lastScreen);
  Read(j, "lastChoice", p.lastChoice);
  Read(j, "lastAdventureId", p.lastAdventureId);
  Read(j, "enableCombatInfo", p.enableCombatInfo);
  Read(j, "userName", p.userName);
  Read(j, "playerState", p.playerState);
  Read(j, "customLeaderboardId", p.customLeaderboardId);
  Read(j, "preferredGender", p.preferredGender);
}

}  // namespace kelvard
