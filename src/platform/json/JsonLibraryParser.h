#pragma once

// The JSON library's own parser alone, with the same limits and reasons as
// json::Parse. Parse hands it the texts its faster reader does not take (every
// faulty one among them, so the reasons are the library's); the tests compare
// the two readers on the same texts.

#include <optional>
#include <string>
#include <string_view>

#include "platform/json/Json.h"

namespace platform::json::detail {

std::optional<Json> ParseWithLibrary(std::string_view text, const ParseLimits& limits, std::string& error);

}  // namespace platform::json::detail
