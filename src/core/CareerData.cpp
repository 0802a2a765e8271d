#include "core/CareerData.h"

#include <cctype>

#include "career/Region.h"
#include "core/GameSaveState.h"
#include "core/GameVersion.h"
#include "core/LegacySaveReader.h"
#include "core/SaveManager.h"
#include "core/StringSplit.h"
#include "platform/engine/Log.h"

namespace kelvard {
namespace {

platform::Json VectorToJson(const platform::Vector3& v) {
  platform::Json j = platform::Json::object();
  j["x"] = v.x;
  j["y"] = v.y;
  j["z"] = v.z;
  return j;
}

platform::Vector3 VectorFromJson(const platform::Json& j) {
  platform::Vector3 v;
  platform::json::Read(j, "x", v.x);
  platform::json::Read(j, "y", v.y);
  platform::json::Read(j, "z", v.z);
  return v;
}

std::vector<int> ParsedInts(const std::vector<std::string>& pieces) {
  std::vector<int> values;
  for (const auto& piece : pieces) {
    if (auto value = text::ParseInt(piece)) values.push_back(*value);
  }
  return values;
}

// Entry i of the fixed-length counts, for i below both lengths; a bad piece reads 0.
void FillCounts(const std::string& textList, std::vector<int>& counts) {
  if (textList.empty()) return;
  const auto pieces = text::Split(textList, ";", /*dropEmpty=*/false);
  for (std::size_t i = 0; i < pieces.size() && i < counts.size(); ++i) {
    counts[i] = text::ParseInt(pieces[i]).value_or(0);
  }
}

void RebuildDictionaries(CareerData& career) {
  career.huntCounts.RebuildFromSavedLists();
  career.positions.RebuildFromSavedLists();
}

}  // namespace

// ---- PlayerPositionData / HuntingData ---------------------------------------

void PlayerPositionData::FillSavedLists() {
  keys.clear();
  values.clear();
  for (const auto& [region, position] : data) {
    keys.push_back(region);
    values.push_back(position);
  }
}

void PlayerPositionData::RebuildFromSavedLists() {
  data.Clear();
  for (std::size_t i = 0; i < keys.size() && i < values.size(); ++i) data.Set(keys[i], values[i]);
}

void HuntingData::FillSavedLists() {
  keys.clear();
  values.clear();
  for (const auto& [hunt, count] : data) {
    keys.push_back(hunt);
    values.push_back(count);
  }
}

void HuntingData::RebuildFromSavedLists() {
  data.Clear();
  for (std::size_t i = 0; i < keys.size() && i < values.size(); ++i) data.Set(keys[i], values[i]);
}

void to_json(platform::Json& j, const PlayerPositionData& p) {
  // Written from the dictionary itself: what FillSavedLists would store.
  platform::Json keys = platform::Json::array();
  platform::Json values = platform::Json::array();
  for (const auto& [region, position] : p.data) {
    keys.push_back(static_cast<int>(region));
    values.push_back(VectorToJson(position));
  }
  j = platform::Json::object();
  j["keys"] = std::move(keys);
  j["values"] = std::move(values);
}

void from_json(const platform::Json& j, PlayerPositionData& p) {
  platform::json::ReadEnumList(j, "keys", p.keys);
  if (auto it = j.find("values"); it != j.end() && !it->is_null()) {
    if (!it->is_array()) throw platform::JsonError("\"values\": not an array");
    p.values.clear();
    for (const auto& v : *it) {
      if (!v.is_object()) throw platform::JsonError("\"values\": not a position");
      p.values.push_back(VectorFromJson(v));
    }
  }
  p.RebuildFromSavedLists();
}

void to_json(platform::Json& j, const HuntingData& h) {
  platform::Json keys = platform::Json::array();
  platform::Json values = platform::Json::array();
  for (const auto& [hunt, count] : h.data) {
    keys.push_back(hunt);
    values.push_back(count);
  }
  j = platform::Json::object();
  j["keys"] = std::move(keys);
  j["values"] = std::move(values);
}

void from_json(const platform::Json& j, HuntingData& h) {
  platform::json::Read(j, "keys", h.keys);
  platform::json::Read(j, "values", h.values);
  h.RebuildFromSavedLists();
}

// ---- CareerData ---------------------------------------------------------------

int CareerData::GetHuntCount(const std::string& huntId) const {
  const int* count = huntCounts.data.Find(huntId);
  return count ? *count : 0;
}

void CareerData::AddHunt(const std::string& huntId) { huntCounts.data.Set(huntId, GetHuntCount(huntId) + 1); }

platform::Vector3 CareerData::GetRegionPosition(RegionId region) const {
  const platform::Vector3* position = positions.data.Find(region);
  return position ? *position : platform::Vector3::zero();
}

void CareerData::SetRegionPosition(RegionId region, platform::Vector3 position) {
  if (GameVersion::ShouldDebug()) {
    platform::Debug::Log("Setting region " + std::string(ToString(region)) + " position to " + position.ToString());
  }
  positions.data.Set(region, position);
}

void CareerData::SetRegion(RegionId region) {
  lastRegion = region;
  Region::current = region;
}

CareerData& CareerData::GetSerializable() {
  huntCounts.FillSavedLists();
  positions.FillSavedLists();
  return *this;
}

int CareerData::CountTagInstances(Adventure::Tag tag) const {
  return static_cast<int>(std::count(tags.begin(), tags.end(), tag));
}

std::shared_ptr<CareerData> CareerData::LoadSyncV2() {
  auto save = SaveManager::LocalSave();
  if (!save->careerData) save->careerData = std::make_shared<CareerData>();
  RebuildDictionaries(*save->careerData);
  return save->careerData;
}

std::shared_ptr<CareerData> CareerData::LoadSyncV1() {
  if (GameVersion::ShouldDebug()) platform::Debug::Log("Loading CareerData");
  auto data = SaveManager::GetSerializable<CareerData>("Career");
  auto career = data ? std::make_shared<CareerData>(std::move(*data)) : std::make_shared<CareerData>();
  RebuildDictionaries(*career);
  return career;
}

std::shared_ptr<CareerData> CareerData::GetLegacy(const LegacySaveReader& reader) {
  if (GameVersion::ShouldDebug()) platform::Debug::Log("Loading Legacy CareerData");
  auto c = std::make_shared<CareerData>();
  c->gameStarted = reader.GetBool("career_gamestarted");
  c->victories = reader.GetInt("career_victories");
  c->glory = reader.GetInt("career_glory");
  c->experience = reader.GetInt("career_experience");
  c->money = reader.GetInt("career_money");

  if (const auto tagText = reader.GetString("career_tags"); !tagText.empty()) {
    c->tags.clear();
    for (int value : ParsedInts(text::Split(tagText, ";", /*dropEmpty=*/false))) {
      c->tags.push_back(static_cast<Adventure::Tag>(value));
    }
  }
  if (const auto choiceText = reader.GetString("career_choices"); !choiceText.empty()) {
    c->choices = ParsedInts(text::Split(choiceText, ";", /*dropEmpty=*/true));
  }
  if (const auto adventureText = reader.GetString("career_adventures"); !adventureText.empty()) {
    c->adventures = ParsedInts(text::Split(adventureText, ";", /*dropEmpty=*/true));
  }
  c->memories = text::Split(reader.GetString("career_memories"), ";", /*dropEmpty=*/true);
  FillCounts(reader.GetString("career_defeatedclans"), c->defeatedClans);
  FillCounts(reader.GetString("career_defeatedreligions"), c->defeatedReligions);

  for (const auto& piece : text::Split(reader.GetString("career_huntcounts"), ";", /*dropEmpty=*/true)) {
    const auto parts = text::Split(piece, ":", /*dropEmpty=*/true);
    if (parts.size() != 2) continue;
    if (const auto count = text::ParseInt(parts[1])) c->huntCounts.data.Add(parts[0], *count);
  }

  c->title = LifeTitle(reader.GetString("career_title_text"), reader.GetInt("career_title_glory"));
  c->SetRegion(static_cast<RegionId>(reader.GetInt("career_lastregion")));

  for (const auto& piece : text::Split(reader.GetString("career_position_regions"), ";", /*dropEmpty=*/true)) {
    const auto region = ParseRegionId(piece);
    if (!region) continue;
    std::string key = "career_positions_" + piece;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    if (!reader.HasVector3(key) && GameVersion::ShouldDebug()) {
      platform::Debug::LogWarning("career_positions_" + piece + " not found!");
    }
    c->positions.data.Add(*region, reader.GetVector3(key));
  }

  c->version = reader.HasInt("career_version") ? reader.GetInt("career_version") : 1;
  c->combatStats = CombatStats::Get(CombatStats::Level::Character);
  return c;
}

void to_json(platform::Json& j, const CareerData& c) {
  j = platform::Json::object();
  j["tags"] = platform::json::EnumList(c.tags);
  j["memories"] = c.memories;
  j["choices"] = c.choices;
  j["adventures"] = c.adventures;
  j["lastRegion"] = static_cast<int>(c.lastRegion);
  j["positions"] = c.positions;
  j["huntCounts"] = c.huntCounts;
  j["version"] = c.version;
  j["defeatedClans"] = c.defeatedClans;
  j["defeatedReligions"] = c.defeatedReligions;
  j["gameStarted"] = c.gameStarted;
  j["victories"] = c.victories;
  j["glory"] = c.glory;
  j["experience"] = c.experience;
  j["money"] = c.money;
  j["ageAdjustment"] = c.ageAdjustment;
}

// The same text as Dump(Json(c)), written without the tree; keep the two in step.
void WriteJson(platform::json::JsonWriter& w, const CareerData& c) {
  w.BeginObject();
  w.Key("tags");
  w.BeginArray();
  for (const auto tag : c.tags) w.Value(static_cast<std::underlying_type_t<Adventure::Tag>>(tag));
  w.EndArray();
  w.Field("memories", c.memories);
  w.Field("choices", c.choices);
  w.Field("adventures", c.adventures);
  w.Field("lastRegion", static_cast<int>(c.lastRegion));
  w.Key("positions");
  w.Dom(platform::Json(c.positions));
  w.Key("huntCounts");
  w.Dom(platform::Json(c.huntCounts));
  w.Field("version", c.version);
  w.Field("defeatedClans", c.defeatedClans);
  w.Field("defeatedReligions", c.defeatedReligions);
  w.Field("gameStarted", c.gameStarted);
  w.Field("victories", c.victories);
  w.Field("glory", c.glory);
  w.Field("experience", c.experience);
  w.Field("money", c.money);
  w.Field("ageAdjustment", c.ageAdjustment);
  w.EndObject();
}

void from_json(const platform::Json& j, CareerData& c) {
  using platform::json::Read;
  platform::json::ReadEnumList(j, "tags", c.tags);
  Read(j, "memories", c.memories);
  Read(j, "choices", c.choices);
  Read(j, "adventures", c.adventures);
  Read(j, "lastRegion", c.lastRegion);
  Read(j, "positions", c.positions);
  Read(j, "huntCounts", c.huntCounts);
  Read(j, "version", c.version);
  Read(j, "defeatedClans", c.defeatedClans);
  Read(j, "defeatedReligions", c.defeatedReligions);
  Read(j, "gameStarted", c.gameStarted);
  Read(j, "victories", c.victories);
  Read(j, "glory", c.glory);
  Read(j, "experience", c.experience);
  Read(j, "money", c.money);
  Read(j, "ageAdjustment", c.ageAdjustment);
}

}  // namespace kelvard
