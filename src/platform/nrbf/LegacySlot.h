#pragma once

// The slot record of the older saves: five typed dictionaries and a checksum,
// stored as the runtime's binary object graph of the class
// "SaveManager+GameSaveData" of the game's library, each dictionary as the
// runtime writes a generic Dictionary (members Version, Comparer, HashSize
// and, when it ever held entries, KeyValuePairs). Positions are a class of
// three single-precision axes x, y and z.

#include "platform/engine/Math.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform::nrbf {

// A dictionary in the order its entries were added; keys are unique.
template <class T>
class LegacyDictionary {
 public:
  using Entry = std::pair<std::string, T>;

  LegacyDictionary() = default;
  LegacyDictionary(std::initializer_list<Entry> entries) {
    for (const auto& e : entries) Set(e.first, e.second);
  }

  const std::vector<Entry>& entries() const { return entries_; }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  const T* Find(std::string_view key) const {
    auto it = index_.find(std::string(key));
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }

  // Changes the value of a key in place, or adds the key at the end.
  void Set(std::string key, T value) {
    auto it = index_.find(key);
    if (it != index_.end()) {
      entries_[it->second].second = std::move(value);
      return;
    }
    index_.emplace(key, entries_.size());
    entries_.emplace_back(std::move(key), std::move(value));
  }
  // Adds a key that is not there yet; false (and nothing changed) when it is.
  bool Add(std::string key, T value) {
    if (index_.contains(key)) return false;
    index_.emplace(key, entries_.size());
    entries_.emplace_back(std::move(key), std::move(value));
    return true;
  }

  bool operator==(const LegacyDictionary& other) const { return entries_ == other.entries_; }

 private:
  std::vector<Entry> entries_;
  std::unordered_map<std::string, size_t> index_;
};

// A dictionary that the file holds as null is absent (nullopt). A new record
// has five empty dictionaries and an empty checksum.
struct LegacySlot {
  std::optional<LegacyDictionary<bool>> booleans = LegacyDictionary<bool>{};
  std::optional<LegacyDictionary<int32_t>> integers = LegacyDictionary<int32_t>{};
  std::optional<LegacyDictionary<float>> floats = LegacyDictionary<float>{};
  std::optional<LegacyDictionary<Vector3>> vector3s = LegacyDictionary<Vector3>{};
  std::optional<LegacyDictionary<std::optional<std::string>>> strings = LegacyDictionary<std::optional<std::string>>{};
  std::string checksum;  // a null checksum reads as ""

  bool operator==(const LegacySlot&) const = default;
};

// The same record always gives the same bytes.
std::vector<uint8_t> WriteLegacySlot(const LegacySlot& slot);

// Our writer records the class in the library "Kelvard" and positions as
// "Kelvard.Vector3"; the reader goes by the shape, since the older versions'
// names are their own: the root class "SaveManager+GameSaveData" (in any
// namespace) from any library but the runtime's, the runtime's dictionaries
// from string with the default comparer, and as positions whichever class
// the positions dictionary names, when its pairs and every value name the
// same class, from one library, with exactly the single-precision members
// x, y and z. nullopt and a one-line reason for anything else: another class
// or library, unexpected members or member types, another comparer, a
// duplicate or null key, a dictionary that says it has no buckets but holds
// entries.
std::optional<LegacySlot> ReadLegacySlot(std::span<const uint8_t> bytes, std::string* error = nullptr);
std::optional<LegacySlot> ReadLegacySlot(std::string_view bytes, std::string* error = nullptr);

// Base64 of the SHA-1 of the ASCII text: the booleans ("True"/"False", or
// "False" when empty), the floats (the older runtime's default text: seven
// significant digits, "1E-05", "NaN", "Infinity"; or "0"), the non-null
// strings, the positions ("(x, y, z)" with two decimals each, or the zero
// position's), the integers (decimal, or "0"), then the salt. Characters outside ASCII
// count as '?'. A missing booleans dictionary is logged as "null savedata.booleans".
std::string LegacySlotChecksum(const LegacySlot& slot, std::string_view salt);
// The salt is the setting "legacySaveChecksumSalt".
std::string LegacySlotChecksum(const LegacySlot& slot);

}  // namespace platform::nrbf
