#pragma once

#include <string_view>

#include "platform/json/Json.h"

namespace kelvard::text {

// True when no array or object in the JSON text is nested deeper than
// maxDepth; counted without parsing, so a file of a million brackets costs
// nothing before it is refused.
inline bool JsonNestingWithin(std::string_view text, int maxDepth) {
  return platform::json::NestingWithin(text, maxDepth);
}

}  // namespace kelvard::text
