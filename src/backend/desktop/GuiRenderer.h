#pragma once

#include <string_view>

#include <imgui.h>

#include "backend/desktop/FontLibrary.h"
#include "backend/desktop/TextureCache.h"
#include "platform/gui/GuiContext.h"
#include "platform/gui/UiQuery.h"

namespace platform {

// Puts what the GUI layer decided to show into a Dear ImGui draw list: the
// retained UI (canvases, by sorting order) and over it the immediate GUI's
// recorded commands, back to front. Layout and hit tests belong to the
// platform GUI; this only paints its rectangles, texts and pictures.
class GuiRenderer {
 public:
  GuiRenderer(FontLibrary& fonts, TextureCache& textures) : fonts_(fonts), textures_(textures) {}

  // Asks the font library for every face and size the frame will draw.
  void RequireFonts(const std::vector<ui::UiElement>& elements, const std::vector<GuiDrawCommand>& commands);
  void Draw(ImDrawList& list, const std::vector<ui::UiElement>& elements, const std::vector<GuiDrawCommand>& commands);

  // The tint of a style's picture: the GUI colours the command was recorded
  // with, recovered from its flat fill or, without one, from its text colour.
  static Color PictureTint(const GuiDrawCommand& command);
  // Real glyphs are wider than the layout's metric; text is drawn this much
  // smaller than its nominal size so lines fit where the layout put them.
  static constexpr float kGlyphScale = 0.92f;

 private:
  void DrawElement(ImDrawList& list, const ui::UiElement& element);
  void DrawCommand(ImDrawList& list, const GuiDrawCommand& command);
  // text as read; tagged, when not empty, the same text with its colour and
  // bold tags; caretByte >= 0 draws a text field's caret before that byte.
  void DrawText(ImDrawList& list, const GUIStyle& style, const Rect& rect, std::string_view text, Color color,
                std::string_view tagged = {}, int caretByte = -1);
  // Most texts: no tags, no caret, drawn a line at a time.
  void DrawPlainText(ImDrawList& list, const GUIStyle& style, const Rect& rect, std::string_view text, Color color);
  void DrawPicture(ImDrawList& list, std::string_view texture, const Rect& rect, ScaleMode mode, Color tint,
                   bool flatWhenMissing);
  void DrawImage(ImDrawList& list, const ui::UiElement& element);

  FontLibrary& fonts_;
  TextureCache& textures_;
};

}  // namespace platform
