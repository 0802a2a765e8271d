/*
 * Splits text with bold and colour tags into runs of uniform style, and strips the tags for plain
 * reading. Parse finds tags with ReadTag, tracks the open ones and hands each finished stretch to
 * Append; Strip joins the text of the runs. Whatever is not a recognised tag stays in the text as
 * written.
 */
#include "platform/gui/RichText.h"

#include <cstdint>

namespace platform {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

enum class TagKind { None, ColorOpen, ColorClose, BoldOpen, BoldClose };

struct Tag {
  TagKind kind = TagKind::None;
  std::size_t length = 0;
  Color color;
};

// The tag at the start of s, if s begins with one.
Tag ReadTag(std::string_view s) {
  Tag tag;
  if (s.empty() || s.front() != '<') return tag;
  const std::size_t close = s.find('>');
  if (close == std::string_view::npos) return tag;
  const std::string_view inside = s.substr(1, close - 1);
  // Set even when the kind stays None, so callers must check the kind before using it.
  tag.length = close + 1;
  if (inside == "b") {
    tag.kind = TagKind::BoldOpen;
  } else if (inside == "/b") {
    tag.kind = TagKind::BoldClose;
  } else if (inside == "/color") {
    tag.kind = TagKind::ColorClose;
  } else if (inside.starts_with("color=")) {
    // A malformed colour leaves the kind None, and the tag then shows as text.
    if (const auto c = RichText::ParseHexColor(inside.substr(6))) {
      tag.kind = TagKind::ColorOpen;
      tag.color = *c;
    }
  }
  return tag;
}

void Append(std::vector<RichRun>& runs, std::string_view text, const std::optional<Color>& color, bool bold) {
  if (text.empty()) return;
  if (!runs.empty()) {
    RichRun& last = runs.back();
    // Equal neighbours merge: "a", an empty bold pair and "b" give the single run "ab".
    if (last.color == color && last.bold == bold) {
      last.text.append(text);
      return;
    }
  }
  runs.push_back({std::string(text), color, bold});
}

}  // namespace

std::optional<Color> RichText::ParseHexColor(std::string_view hex) {
  // The two accepted lengths also keep hex[i + 1] and channels[c] within bounds below.
  if (hex.empty() || hex.front() != '#' || (hex.size() != 7 && hex.size() != 9)) return std::nullopt;
  // Alpha stays 1 for the six-digit form: "#ff8000" gives 1, about 0.502, 0 and 1.
  float channels[4] = {1, 1, 1, 1};
  for (std::size_t i = 1, c = 0; i < hex.size(); i += 2, ++c) {
    const int hi = HexDigit(hex[i]);
    const int lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    channels[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return Color{channels[0], channels[1], channels[2], channels[3]};
}

bool RichText::HasTags(std::string_view tagged) {
  for (std::size_t i = tagged.find('<'); i != std::string_view::npos; i = tagged.find('<', i + 1)) {
    // Tags are not paired here: a lone closing tag counts, though Parse shows it as written.
    if (ReadTag(tagged.substr(i)).kind != TagKind::None) return true;
  }
  return false;
}

std::vector<RichRun> RichText::Parse(std::string_view tagged) {
  std::vector<RichRun> runs;
  std::vector<Color> colors;  // open colour tags, innermost last
  // A count, so the first closing tag inside nested bold does not end the outer one.
  int boldDepth = 0;
  std::size_t plainStart = 0;
  const auto current = [&]() -> std::optional<Color> {
    if (colors.empty()) return std::nullopt;
    return colors.back();
  };
  for (std::size_t i = 0; i < tagged.size();) {
    const Tag tag = tagged[i] == '<' ? ReadTag(tagged.substr(i)) : Tag{};
    // A closing tag with nothing open is shown as written.
    const bool unmatched = (tag.kind == TagKind::ColorClose && colors.empty()) ||
                           (tag.kind == TagKind::BoldClose && boldDepth == 0);
    if (tag.kind == TagKind::None || unmatched) {
      // Moves on by one character only, since a real tag may begin right after a stray "<".
      ++i;
      continue;
    }
    // The stretch before the tag takes the style in force until then, so it is added before the
    // switch changes that style.
    Append(runs, tagged.substr(plainStart, i - plainStart), current(), boldDepth > 0);
    switch (tag.kind) {
      case TagKind::ColorOpen: colors.push_back(tag.color); break;
      case TagKind::ColorClose: colors.pop_back(); break;
      case TagKind::BoldOpen: ++boldDepth; break;
      case TagKind::BoldClose: --boldDepth; break;
      case TagKind::None: break;
    }
    i += tag.length;
    plainStart = i;
  }
  // Tags left open hold to the end of the text.
  Append(runs, tagged.substr(plainStart), current(), boldDepth > 0);
  return runs;
}

std::string RichText::Strip(std::string_view tagged) {
  if (tagged.find('<') == std::string_view::npos) return std::string(tagged);
  std::string out;
  // Going through Parse keeps unmatched and unknown tags in the result.
  for (const RichRun& run : Parse(tagged)) out += run.text;
  return out;
}

}  // namespace platform
