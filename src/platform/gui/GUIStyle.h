#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/json/Json.h"

namespace platform {

// Where text sits inside its rectangle (immediate GUI, retained texts, 3D text).
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

// Names as data files write them ("MiddleCenter", "Bold"); nullopt for unknown names.
std::optional<TextAnchor> ParseTextAnchor(std::string_view name);
std::optional<FontStyle> ParseFontStyle(std::string_view name);
std::string_view ToString(TextAnchor anchor);
std::string_view ToString(FontStyle style);

// Space kept free between a rectangle's edges and its content, in pixels.
struct RectOffset {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;

  constexpr int horizontal() const { return left + right; }
  constexpr int vertical() const { return top + bottom; }
  constexpr bool operator==(const RectOffset&) const = default;
  Rect Remove(const Rect& r) const {
    return {r.x + static_cast<float>(left), r.y + static_cast<float>(top),
            r.width - static_cast<float>(horizontal()), r.height - static_cast<float>(vertical())};
  }
};

// How one kind of immediate-mode element looks. Text is measured with a fixed
// metric (every glyph half the font size wide, lines 1.2 font sizes apart) so a
// headless run lays screens out exactly as the desktop does.
class GUIStyle {
 public:
  static constexpr int kDefaultFontSize = 16;
  static constexpr float kGlyphWidth = 0.5f;
  static constexpr float kLineHeight = 1.2f;

  std::string name;
  int fontSize = 0;  // 0: kDefaultFontSize
  FontStyle fontStyle = FontStyle::Normal;
  std::string font;  // font name for the renderer; empty: the default font
  TextAnchor alignment = TextAnchor::UpperLeft;
  Color textColor = Color::black();
  std::string background;  // texture name; empty: no background picture
  Color backgroundColor = Color::clear();  // flat fill under the picture
  bool wordWrap = false;
  RectOffset padding;

  GUIStyle() = default;
  explicit GUIStyle(std::string styleName) : name(std::move(styleName)) {}

  int EffectiveFontSize() const { return fontSize > 0 ? fontSize : kDefaultFontSize; }
  float GlyphWidth() const { return kGlyphWidth * static_cast<float>(EffectiveFontSize()); }
  float LineHeight() const { return kLineHeight * static_cast<float>(EffectiveFontSize()); }

  // Size the text needs without wrapping, padding included.
  Vector2 CalcSize(std::string_view text) const;
  // Height the text needs in a rectangle of the given width, padding included.
  float CalcHeight(std::string_view text, float width) const;
  // The lines the text is drawn as inside a content width (after padding); the
  // renderers draw exactly these lines.
  std::vector<std::string> WrapLines(std::string_view text, float contentWidth) const;
  // Top-left corner of each drawn line inside rect, following alignment and padding.
  std::vector<Vector2> LineOrigins(const std::vector<std::string>& lines, const Rect& rect) const;

  // Reads a style written as in data/GuiSkins/*.json on top of base: missing
  // keys keep base's values; bad values throw JsonError.
  static GUIStyle FromJson(const Json& j, GUIStyle base);
  static GUIStyle FromJson(const Json& j);
  Json ToJson() const;
};

namespace text {
// Number of characters (UTF-8 code points) of a text, the unit of the metric.
int GlyphCount(std::string_view text);
}  // namespace text

}  // namespace platform
