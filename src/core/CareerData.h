#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "career/Adventure.h"
#include "career/RegionId.h"
#include "core/Clan.h"
#include "core/CombatStats.h"
#include "core/LifeTitle.h"
#include "core/Religion.h"
#include "platform/engine/Math.h"
#include "platform/json/Json.h"

namespace kelvard {

class LegacySaveReader;

// A small dictionary that enumerates in insertion order, so that its saved
// lists (and thus the save text) come out the same every time.
template <class K, class V>
class OrderedDictionary {
 public:
  using Entry = std::pair<K, V>;

  V* Find(const K& key) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == key; });
    return it == entries_.end() ? nullptr : &it->second;
  }
  const V* Find(const K& key) const { return const_cast<OrderedDictionary*>(this)->Find(key); }
  bool Contains(const K& key) const { return Find(key) != nullptr; }
  // Stores or replaces; a replaced key keeps its place.
  void Set(const K& key, V value) {
    if (V* existing = Find(key)) {
      *existing = std::move(value);
    } else {
      entries_.emplace_back(key, std::move(value));
    }
  }
  // Adds a new key; a known key keeps its value (false).
  bool Add(const K& key, V value) {
    if (Contains(key)) return false;
    entries_.emplace_back(key, std::move(value));
    return true;
  }
  void Clear() { entries_.clear(); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

  bool operator==(const OrderedDictionary&) const = default;

 private:
  std::vector<Entry> entries_;
};

// The avatar's offset from each region's spawn point.
class PlayerPositionData {
 public:
  OrderedDictionary<RegionId, platform::Vector3> data;

  void FillSavedLists();
  void RebuildFromSavedLists();

  bool operator==(const PlayerPositionData& o) const { return data == o.data; }

 private:
  friend void to_json(platform::Json& j, const PlayerPositionData& p);
  friend void from_json(const platform::Json& j, PlayerPositionData& p);
  std::vector<RegionId> keys;
  std::vector<platform::Vector3> values;
};

// How often each hunt was run, by hunt id name.
class HuntingData {
 public:
  OrderedDictionary<std::string, int> data;

  void FillSavedLists();
  void RebuildFromSavedLists();

  bool operator==(const HuntingData& o) const { return data == o.data; }

 private:
  friend void to_json(platform::Json& j, const HuntingData& h);
  friend void from_json(const platform::Json& j, HuntingData& h);
  std::vector<std::string> keys;
  std::vector<int> values;
};

// The record of one life.
class CareerData {
 public:
  std::vector<Adventure::Tag> tags;
  std::vector<std::string> memories;
  std::vector<int> choices;
  std::vector<int> adventures;
  // Not saved.
  LifeTitle title;
  RegionId lastRegion = RegionId::Home;
  PlayerPositionData positions;
  HuntingData huntCounts;
  int version = 3;
  std::vector<int> defeatedClans = std::vector<int>(kClanCount, 0);
  std::vector<int> defeatedReligions = std::vector<int>(kReligionCount, 0);
  // Not saved.
  std::shared_ptr<CombatStats> combatStats = CombatStats::Get(CombatStats::Level::Character);
  bool gameStarted = false;
  int victories = 0;
  int glory = 0;
  int experience = 0;
  int money = 50;
  int ageAdjustment = 0;

  void AddGlory(int amount) { glory += amount; }
  int GetHuntCount(const std::string& huntId) const;
  void AddHunt(const std::string& huntId);
  platform::Vector3 GetRegionPosition(RegionId region) const;
  void SetRegionPosition(RegionId region, platform::Vector3 position);
  void SetRegion(RegionId region);
  // Fills the saved lists and returns the record itself.
  CareerData& GetSerializable();
  int CountTagInstances(Adventure::Tag tag) const;

  // The current saved game's career (the very object), dictionaries rebuilt.
  static std::shared_ptr<CareerData> LoadSyncV2();
  static std::shared_ptr<CareerData> LoadSyncV1();
  static std::shared_ptr<CareerData> GetLegacy(const LegacySaveReader& reader);
};

void to_json(platform::Json& j, const PlayerPositionData& p);
void from_json(const platform::Json& j, PlayerPositionData& p);
void to_json(platform::Json& j, const HuntingData& h);
void from_json(const platform::Json& j, HuntingData& h);
void to_json(platform::Json& j, const CareerData& c);
void from_json(const platform::Json& j, CareerData& c);

}  // namespace kelvard
