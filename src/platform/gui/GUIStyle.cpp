/*
 * Measures, wraps and places text on a fixed glyph grid, and reads and writes styles as JSON. Text
 * is cut into paragraphs at newlines, wrapped by glyph count, and then LineOrigins gives each line
 * its corner. CalcSize and CalcHeight strip markup first, while WrapLines takes its text as it is,
 * so callers pass it plain text. The JSON readers accept several spellings of a value and throw a
 * JsonError naming the key when none fits.
 */
#include "platform/gui/GUIStyle.h"

#include "platform/gui/RichText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

namespace platform {

namespace text {
// Counts the bytes that do not continue a UTF-8 sequence (those not of the form 10xxxxxx). "é" is
// the two bytes C3 A9 and counts once; a combining mark counts as a glyph of its own.
int GlyphCount(std::string_view s) {
  int n = 0;
  for (const char c : s) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}
}  // namespace text

namespace {

// Byte offset after the first `glyphs` code points of s.
std::size_t PrefixBytes(std::string_view s, int glyphs) {
  std::size_t i = 0;
  int seen = 0;
  while (i < s.size()) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      // Stops at the first byte of the next glyph, so the continuation bytes of the last one stay
      // with it: two glyphs of "aéb" take 3 bytes. A shorter text gives its full size.
      if (seen == glyphs) break;
      ++seen;
    }
    ++i;
  }
  return i;
}

// Gives one piece more than there are newlines, so empty text is one empty paragraph and "a\n" is
// "a" and "". The pieces are views into s, which must outlive them.
std::vector<std::string_view> SplitParagraphs(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t nl = s.find('\n', start);
    if (nl == std::string_view::npos) {
      out.push_back(s.substr(start));
      break;
    }
    out.push_back(s.substr(start, nl - start));
    start = nl + 1;
  }
  for (auto& p : out) {
    // Lets text with "\r\n" line ends measure the same as text with "\n".
    if (!p.empty() && p.back() == '\r') p.remove_suffix(1);
  }
  return out;
}

// Fills lines greedily, word by word, and appends them to lines. At 10 glyphs "hello big world"
// becomes "hello big" (5 + 1 + 3 = 9) and "world", which would have needed 15. Runs of spaces
// shrink to one, and spaces at either end are dropped. maxGlyphs must be at least 1, or breaking a
// long word would never end.
void WrapParagraph(std::string_view paragraph, int maxGlyphs, std::vector<std::string>& lines) {
  std::string line;
  int lineGlyphs = 0;
  std::size_t i = 0;
  bool any = false;
  while (i < paragraph.size()) {
    while (i < paragraph.size() && paragraph[i] == ' ') ++i;
    if (i >= paragraph.size()) break;
    std::size_t end = paragraph.find(' ', i);
    if (end == std::string_view::npos) end = paragraph.size();
    std::string_view word = paragraph.substr(i, end - i);
    i = end;
    any = true;
    int wordGlyphs = text::GlyphCount(word);
    // The joining space is counted just when the line already holds a word.
    const int needed = lineGlyphs == 0 ? wordGlyphs : lineGlyphs + 1 + wordGlyphs;
    if (needed <= maxGlyphs) {
      if (lineGlyphs > 0) line += ' ';
      line.append(word);
      lineGlyphs = needed;
      continue;
    }
    if (lineGlyphs > 0) {
      lines.push_back(std::move(line));
      // A moved-from string has an unspecified value, so it is cleared before reuse.
      line.clear();
      lineGlyphs = 0;
    }
    // A word wider than the whole line is broken between characters.
    while (wordGlyphs > maxGlyphs) {
      // At 3 glyphs "abcdefgh" gives the lines "abc" and "def"; the rest, "gh", starts a new line
      // that later words can join.
      const std::size_t cut = PrefixBytes(word, maxGlyphs);
      lines.emplace_back(word.substr(0, cut));
      word.remove_prefix(cut);
      wordGlyphs -= maxGlyphs;
    }
    line.assign(word);
    lineGlyphs = wordGlyphs;
  }
  // A paragraph that is empty or all spaces still yields one empty line, so blank lines keep their
  // height.
  if (lineGlyphs > 0 || !any) lines.push_back(std::move(line));
}

// Array parts are taken as written, while hex parts are divided by 255: "#ff8000" gives 1, about
// 0.502 and 0, with alpha 1. An array of three leaves alpha at Color's default.
Color ReadColor(const Json& v, const char* key) {
  if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
    Color c;
    std::array<float*, 4> parts{&c.r, &c.g, &c.b, &c.a};
    for (std::size_t k = 0; k < v.size(); ++k) {
      if (!v[k].is_number()) throw JsonError(std::string("\"") + key + "\": colour parts must be numbers");
      try {
        json::ReadValue(v[k], *parts[k]);
      } catch (const JsonError& e) {
        throw JsonError(std::string("\"") + key + "\": " + e.what());
      }
    }
    return c;
  }
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      char* end = nullptr;
      const unsigned long value = std::strtoul(s.c_str() + 1, &end, 16);
      // Parsing must have reached the end of the string; "#12345g" stops at the g and falls
      // through to the error.
      if (end && *end == '\0') {
        const bool alpha = s.size() == 9;
        const auto part = [&](int shift) { return static_cast<float>((value >> shift) & 0xFF) / 255.0f; };
        // With alpha the red byte sits at bit 24, without it at bit 16, because the two digits for
        // alpha come last.
        return alpha ? Color{part(24), part(16), part(8), part(0)} : Color{part(16), part(8), part(0), 1.0f};
      }
    }
  }
  throw JsonError(std::string("\"") + key + "\": a colour is [r, g, b(, a)] or \"#rrggbb(aa)\"");
}

Json WriteColor(const Color& c) { return Json::array({c.r, c.g, c.b, c.a}); }

// Indexed by the TextAnchor value, so the order has to follow the enum; the same table serves
// reading and writing.
constexpr std::array<const char*, 9> kAnchorNames{"UpperLeft",  "UpperCenter",  "UpperRight",
                                                  "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                  "LowerLeft",  "LowerCenter",  "LowerRight"};
// Must keep the order of the FontStyle enum, for the same reason.
constexpr std::array<const char*, 4> kFontStyleNames{"Normal", "Bold", "Italic", "BoldAndItalic"};

// Takes either the enum's number or its exact, case-sensitive name: for an alignment, 4 and
// "MiddleCenter" mean the same.
template <class E, std::size_t N>
E ReadNamedEnum(const Json& v, const std::array<const char*, N>& names, const char* key) {
  if (v.is_number_integer()) {
    // Compared as the widest integer: a number beyond int is no name either.
    const bool known = v.is_number_unsigned() ? v.get<std::uint64_t>() < N
                                              : v.get<std::int64_t>() >= 0 && v.get<std::int64_t>() < static_cast<std::int64_t>(N);
    if (known) return static_cast<E>(v.get<std::int64_t>());
  } else if (v.is_string()) {
    const std::string s = v.get<std::string>();
    for (std::size_t i = 0; i < N; ++i) {
      if (s == names[i]) return static_cast<E>(i);
    }
  }
  // Described, not dumped: the value may be a list nested thousands deep.
  throw JsonError(std::string("\"") + key + "\": unknown value " + json::Describe(v));
}

// One side of a padding: a whole number of pixels that fits an int.
int ReadPaddingPart(const Json& v) {
  int part = 0;
  try {
    json::ReadValue(v, part);
  } catch (const JsonError& e) {
    throw JsonError(std::string("\"padding\": ") + e.what());
  }
  return part;
}

// One number sets all four sides. The array order is left, right, top, bottom, as in RectOffset
// and as ToJson writes it.
RectOffset ReadPadding(const Json& v) {
  RectOffset p;
  if (v.is_number()) {
    const int all = ReadPaddingPart(v);
    return {all, all, all, all};
  }
  if (v.is_array() && v.size() == 4) {
    for (const auto& part : v) {
      if (!part.is_number()) throw JsonError("\"padding\": parts must be numbers");
    }
    return {ReadPaddingPart(v[0]), ReadPaddingPart(v[1]), ReadPaddingPart(v[2]), ReadPaddingPart(v[3])};
  }
  // Sides the object leaves out become 0; they do not keep the padding of the style being
  // extended.
  if (v.is_object()) {
    json::Read(v, "left", p.left);
    json::Read(v, "right", p.right);
    json::Read(v, "top", p.top);
    json::Read(v, "bottom", p.bottom);
    return p;
  }
  throw JsonError("\"padding\": a number, [left, right, top, bottom] or an object");
}

}  // namespace

std::optional<TextAnchor> ParseTextAnchor(std::string_view n) {
  for (std::size_t i = 0; i < kAnchorNames.size(); ++i) {
    if (n == kAnchorNames[i]) return static_cast<TextAnchor>(i);
  }
  return std::nullopt;
}

std::optional<FontStyle> ParseFontStyle(std::string_view n) {
  for (std::size_t i = 0; i < kFontStyleNames.size(); ++i) {
    if (n == kFontStyleNames[i]) return static_cast<FontStyle>(i);
  }
  return std::nullopt;
}

// A value outside the enum makes at() throw std::out_of_range instead of reading past the table.
std::string_view ToString(TextAnchor anchor) { return kAnchorNames.at(static_cast<std::size_t>(anchor)); }
std::string_view ToString(FontStyle style) { return kFontStyleNames.at(static_cast<std::size_t>(style)); }

std::vector<std::string> GUIStyle::WrapLines(std::string_view textIn, float contentWidth) const {
  std::vector<std::string> lines;
  const auto paragraphs = SplitParagraphs(textIn);
  if (!wordWrap) {
    for (const auto p : paragraphs) lines.emplace_back(p);
    return lines;
  }
  // The small addend keeps a quotient such as 9.99999, rounded down from an exact fit, from losing
  // a glyph. The minimum of 1 covers a content width that is tiny or negative after padding, and
  // WrapParagraph depends on it.
  const int maxGlyphs = std::max(1, static_cast<int>(contentWidth / GlyphWidth() + 1e-4f));
  for (const auto p : paragraphs) WrapParagraph(p, maxGlyphs, lines);
  return lines;
}

// Ignores wordWrap and breaks at newlines alone. At font size 16 "Hello\nWorld!" is 6 glyphs of 8
// wide and 2 lines of 19.2 high, so 48 by 38.4 plus padding. Empty text is still one line high.
Vector2 GUIStyle::CalcSize(std::string_view tagged) const {
  // Markup tags take no room.
  const std::string textIn = RichText::Strip(tagged);
  int widest = 0;
  const auto paragraphs = SplitParagraphs(textIn);
  for (const auto p : paragraphs) widest = std::max(widest, text::GlyphCount(p));
  return {static_cast<float>(widest) * GlyphWidth() + static_cast<float>(padding.horizontal()),
          static_cast<float>(paragraphs.size()) * LineHeight() + static_cast<float>(padding.vertical())};
}

float GUIStyle::CalcHeight(std::string_view tagged, float width) const {
  // Padding comes off before wrapping: a width of 100 with 10 on each side leaves 80, which is 10
  // glyphs at font size 16.
  const auto lines = WrapLines(RichText::Strip(tagged), width - static_cast<float>(padding.horizontal()));
  return static_cast<float>(lines.size()) * LineHeight() + static_cast<float>(padding.vertical());
}

std::vector<Vector2> GUIStyle::LineOrigins(const std::vector<std::string>& lines, const Rect& rect) const {
  const Rect content = padding.Remove(rect);
  const float blockHeight = static_cast<float>(lines.size()) * LineHeight();
  const int anchor = static_cast<int>(alignment);
  // Relies on TextAnchor listing its rows top to bottom with three columns each: LowerCenter is 7,
  // so row 2 and column 1.
  const int row = anchor / 3;
  const int column = anchor % 3;
  float y = content.y;
  // The block of lines is placed as a whole. Nothing is clamped, so a block taller than the
  // content sticks out above and below when centred, and above when aligned to the bottom.
  if (row == 1) y = content.y + (content.height - blockHeight) / 2;
  if (row == 2) y = content.yMax() - blockHeight;
  std::vector<Vector2> origins;
  origins.reserve(lines.size());
  for (const auto& line : lines) {
    // Each line is aligned by its own width, so centred lines of different lengths start at
    // different x.
    const float w = static_cast<float>(text::GlyphCount(line)) * GlyphWidth();
    float x = content.x;
    if (column == 1) x = content.x + (content.width - w) / 2;
    if (column == 2) x = content.xMax() - w;
    origins.push_back({x, y});
    y += LineHeight();
  }
  return origins;
}

GUIStyle GUIStyle::FromJson(const Json& j, GUIStyle base) {
  if (!j.is_object()) throw JsonError("a style is an object");
  GUIStyle s = std::move(base);
  json::Read(j, "name", s.name);
  json::Read(j, "fontSize", s.fontSize);
  // Zero passes, as it stands for the default size.
  if (s.fontSize < 0) throw JsonError("\"fontSize\": must not be negative");
  json::Read(j, "font", s.font);
  json::Read(j, "background", s.background);
  json::Read(j, "wordWrap", s.wordWrap);
  if (auto it = j.find("fontStyle"); it != j.end()) s.fontStyle = ReadNamedEnum<FontStyle>(*it, kFontStyleNames, "fontStyle");
  if (auto it = j.find("alignment"); it != j.end()) s.alignment = ReadNamedEnum<TextAnchor>(*it, kAnchorNames, "alignment");
  if (auto it = j.find("textColor"); it != j.end()) s.textColor = ReadColor(*it, "textColor");
  if (auto it = j.find("backgroundColor"); it != j.end()) s.backgroundColor = ReadColor(*it, "backgroundColor");
  // Replaces the base's padding as a whole, unlike the separate keys above.
  if (auto it = j.find("padding"); it != j.end()) s.padding = ReadPadding(*it);
  return s;
}

GUIStyle GUIStyle::FromJson(const Json& j) { return FromJson(j, GUIStyle{}); }

// Writes each field in a form FromJson accepts. The font size is the stored one, so a 0 stays "use
// the default" and is not turned into 16.
Json GUIStyle::ToJson() const {
  Json j = Json::object();
  j["name"] = name;
  j["fontSize"] = fontSize;
  j["fontStyle"] = kFontStyleNames[static_cast<std::size_t>(fontStyle)];
  j["font"] = font;
  j["alignment"] = kAnchorNames[static_cast<std::size_t>(alignment)];
  j["textColor"] = WriteColor(textColor);
  j["background"] = background;
  j["backgroundColor"] = WriteColor(backgroundColor);
  j["wordWrap"] = wordWrap;
  j["padding"] = Json::array({padding.left, padding.right, padding.top, padding.bottom});
  return j;
}

}  // namespace platform
