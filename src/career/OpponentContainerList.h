#pragma once

#include <vector>

#include "career/OpponentContainer.h"
#include "platform/json/Json.h"

namespace kelvard {

// The saved form of the opponent cache, newest first.
class OpponentContainerList {
 public:
  std::vector<OpponentContainer> opponents;
};

void to_json(platform::Json& j, const OpponentContainerList& list);
void from_json(const platform::Json& j, OpponentContainerList& list);

}  // namespace kelvard
