#pragma once

#include <string>

#include "platform/gui/GUIStyle.h"
#include "platform/gui/Graphic.h"

namespace platform {

// A retained-UI text, laid out with the same metric as the immediate GUI.
class Text : public Graphic {
 public:
  std::string text;
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  FontStyle fontStyle = FontStyle::Normal;
  std::string font;
  bool wordWrap = true;
  // <color=#RRGGBB> and <b> tags are markup (RichText), never drawn.
  bool supportRichText = true;
  // Where a focused text field draws its caret: a byte offset into the shown
  // text, -1 for none.
  int caretByte = -1;

  Text() { color = Color::black(); }

  // The text a player reads: without its tags when they are markup.
  std::string ShownText() const;

  // The style a renderer draws this text with.
  GUIStyle ToStyle() const;

  void ApplyFields(const SceneFields& fields) override;
};

}  // namespace platform
