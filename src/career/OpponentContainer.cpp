/*
 * Converts one cached opponent to JSON and back, writing an opponent without character data as an
 * explicit null.
 */
#include "career/OpponentContainer.h"

#include "core/CharacterData.h"

namespace kelvard {

void to_json(platform::Json& j, const OpponentContainer& c) {
  j = platform::Json::object();
  j["baseName"] = c.baseName;
  j["adventureId"] = c.adventureId;
  if (c.data) {
    j["data"] = *c.data;
  } else {
    j["data"] = nullptr;
  }
}

void from_json(const platform::Json& j, OpponentContainer& c) {
  platform::json::Read(j, "baseName", c.baseName);
  platform::json::Read(j, "adventureId", c.adventureId);
  // A missing or null entry leaves c.data untouched.
  if (auto it = j.find("data"); it != j.end() && !it->is_null()) {
    if (!it->is_object()) throw platform::JsonError("\"data\": not an object");
    // Loading makes a new record, so pointers held from before never match it.
    c.data = std::make_shared<CharacterData>(it->get<CharacterData>());
  }
}

}  // namespace kelvard
