/*
 * Gives a text's readable string, its drawing style and its scene fields. Control captions and UI
 * queries read ShownText, so they compare and report what is left once markup is removed.
 */
#include "platform/gui/Text.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/gui/RichText.h"
#include "platform/gui/UiFields.h"

namespace platform {

KELVARD_COMPONENT(Text);

// With supportRichText off, tags are ordinary characters and stay in.
std::string Text::ShownText() const { return supportRichText ? RichText::Strip(text) : text; }

GUIStyle Text::ToStyle() const {
  GUIStyle s("Text");
  s.fontSize = fontSize;
  s.alignment = alignment;
  s.fontStyle = fontStyle;
  s.font = font;
  s.wordWrap = wordWrap;
  s.textColor = color;
  return s;
}

void Text::ApplyFields(const SceneFields& fields) {
  Graphic::ApplyFields(fields);
  fields.Get("text", text);
  fields.Get("fontSize", fontSize);
  fields.Get("font", font);
  fields.Get("wordWrap", wordWrap);
  fields.Get("supportRichText", supportRichText);
  ui::GetAnchor(fields, "alignment", alignment);
  ui::GetFontStyle(fields, "fontStyle", fontStyle);
}

}  // namespace platform
