#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/Json.h"

namespace kelvard {

// Counters that hand out content ids to the content tools, one per record
// type (by the type's full name). The game itself never asks for one.
struct AdventureMetaDataAsset {
  static constexpr int kFirstCounterValue = 10001;

  std::vector<std::string> counterKeys;
  std::vector<int> counterValues;
  // Rebuilt from the two lists: the first value of each type.
  std::map<std::string, int> countersByType;
  bool mapBuilt = false;

  void Init();
  // The next id for the type; the first one handed out is 10002.
  int GetNextId(const std::string& typeName);

  platform::Json ToJson() const;
  static std::shared_ptr<const AdventureMetaDataAsset> FromAsset(const platform::Json& json, std::string_view path);
};

}  // namespace kelvard
