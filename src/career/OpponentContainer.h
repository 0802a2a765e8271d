#pragma once

#include <memory>
#include <string>

#include "platform/json/Json.h"

namespace kelvard {

class CharacterData;

// One cached generated opponent: who it was made from and in which adventure.
class OpponentContainer {
 public:
  std::string baseName;
  int adventureId = -1;
  // Compared by identity: the cache removes the very record it handed out.
  std::shared_ptr<CharacterData> data;

  OpponentContainer() = default;
  OpponentContainer(int adventureId_, std::string baseName_, std::shared_ptr<CharacterData> data_)
      : baseName(std::move(baseName_)), adventureId(adventureId_), data(std::move(data_)) {}
};

void to_json(platform::Json& j, const OpponentContainer& c);
void from_json(const platform::Json& j, OpponentContainer& c);

}  // namespace kelvard
