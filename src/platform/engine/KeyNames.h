#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Input.h"

namespace platform {

// Key codes by name, as scene files, input scripts and tests write them:
// the enumerator's name ("Escape", "A", "Alpha1", "KeypadPlus"), any case.
class KeyNames {
 public:
  static std::optional<KeyCode> Parse(std::string_view name);
  static std::string Name(KeyCode key);
};

}  // namespace platform
