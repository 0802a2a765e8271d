/*
 * Wraps the opponents in a JSON object under one key and leaves each element to
 * OpponentContainer's converters.
 */
#include "career/OpponentContainerList.h"

namespace kelvard {

void to_json(platform::Json& j, const OpponentContainerList& list) {
  j = platform::Json::object();
  j["opponents"] = list.opponents;
}

void from_json(const platform::Json& j, OpponentContainerList& list) {
  platform::json::Read(j, "opponents", list.opponents);
}

}  // namespace kelvard
