/*
 * Measures a block of world text from its line count and longest line, and loads its fields from
 * scene data.
 */
#include "platform/gui/TextMesh.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/engine/ComponentRegistry.h"
#include "platform/gui/UiFields.h"

namespace platform {

KELVARD_COMPONENT(TextMesh);

Vector2 TextMesh::LocalSize() const {
  const float size = static_cast<float>(fontSize > 0 ? fontSize : kDefaultFontSize) * characterSize * 0.1f;
  int widest = 0;
  int lines = 1;
  std::size_t start = 0;
  while (true) {
    const std::size_t nl = text.find('\n', start);
    const std::string_view line = std::string_view(text).substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    widest = std::max(widest, text::GlyphCount(line));
    if (nl == std::string::npos) break;
    ++lines;
    start = nl + 1;
  }
  return {static_cast<float>(widest) * GUIStyle::kGlyphWidth * size,
          static_cast<float>(lines) * GUIStyle::kLineHeight * lineSpacing * size};
}

void TextMesh::ApplyFields(const SceneFields& fields) {
  fields.Get("text", text);
  fields.Get("fontSize", fontSize);
  fields.Get("characterSize", characterSize);
  fields.Get("lineSpacing", lineSpacing);
  fields.Get("color", color);
  fields.Get("font", font);
  ui::GetAnchor(fields, "anchor", anchor);
  ui::GetFontStyle(fields, "fontStyle", fontStyle);
  // The order must match Alignment, because the index of the matching name is cast to the enum.
  static constexpr std::array<std::string_view, 3> kAlignments{"Left", "Center", "Right"};
  ui::GetNamedEnum(fields, "alignment", kAlignments, alignment);
}

}  // namespace platform
