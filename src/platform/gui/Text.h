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

  Text() { color = Color::black(); }

  // The style a renderer draws this text with.
  GUIStyle ToStyle() const;

  void ApplyFields(const SceneFields& fields) override;
};

}  // namespace platform
