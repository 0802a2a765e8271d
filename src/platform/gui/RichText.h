#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace platform {

// Texts may colour and embolden parts of themselves with tags:
// <color=#RRGGBB>..</color> (or #RRGGBBAA), <b>..</b>; tags nest. The tags
// are never drawn: a well-formed tag is markup, anything else (a lone "<",
// "<color=red>", an unmatched "</b>") is shown as written.
struct RichRun {
  std::string text;
  std::optional<Color> color;  // none: the text's own colour
  bool bold = false;
};

class RichText {
 public:
  // The runs of a tagged text, in order; neighbours with the same look are merged.
  static std::vector<RichRun> Parse(std::string_view tagged);
  // What a player reads: the text without its tags.
  static std::string Strip(std::string_view tagged);
  // Whether the text holds any tag at all (most texts do not).
  static bool HasTags(std::string_view tagged);
  // "#RRGGBB" or "#RRGGBBAA"; none otherwise.
  static std::optional<Color> ParseHexColor(std::string_view hex);
};

}  // namespace platform
