#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/gui/GUIStyle.h"

namespace platform {

// Text placed in the 3D world on its object (boards, signs, 3D buttons).
// Sizes follow the GUI's text metric: a glyph is half the font size wide and
// a line 1.2 font sizes high, in units of characterSize / 10 world units.
class TextMesh : public Component {
 public:
  enum class Alignment { Left, Center, Right };

  static constexpr int kDefaultFontSize = 13;

  std::string text;
  int fontSize = 0;  // 0: kDefaultFontSize
  float characterSize = 1.0f;
  float lineSpacing = 1.0f;
  Color color = Color::white();
  TextAnchor anchor = TextAnchor::UpperLeft;
  Alignment alignment = Alignment::Left;
  FontStyle fontStyle = FontStyle::Normal;
  std::string font;

  // Width and height of the text block in the object's local units.
  Vector2 LocalSize() const;

  void ApplyFields(const SceneFields& fields) override;
};

}  // namespace platform
