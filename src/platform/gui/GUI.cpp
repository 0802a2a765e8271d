/*
 * Turns immediate-mode calls into draw commands recorded in the current GuiContext, which also
 * decides whether a button was clicked. Overloads without a style take theirs from the current
 * skin. Groups and scroll views push a clip and an origin that later rectangles are placed by, so
 * each Begin needs its End.
 */
#include "platform/gui/GUI.h"

#include <algorithm>

namespace platform {

GUISkin& GUI::CurrentSkin() { return skin ? *skin : GuiContext::Current().DefaultSkin(); }

void GUI::Label(const Rect& position, std::string_view text) { Label(position, text, CurrentSkin().label); }

void GUI::Label(const Rect& position, std::string_view text, const GUIStyle& style) {
  GuiContext::Current().Record(GuiCommandKind::Label, position, text, style);
}

bool GUI::Button(const Rect& position, std::string_view text) { return Button(position, text, CurrentSkin().button); }

bool GUI::Button(const Rect& position, std::string_view text, const GUIStyle& style) {
  auto& context = GuiContext::Current();
  return context.ButtonClicked(context.Record(GuiCommandKind::Button, position, text, style));
}

bool GUI::InvisibleButton(const Rect& position, std::string_view name) {
  static const GUIStyle kNone("none");
  auto& context = GuiContext::Current();
  // The name is recorded as the caption, which is what ButtonClicked matches presses against.
  auto& c = context.Record(GuiCommandKind::Button, position, name, kNone);
  c.invisible = true;
  c.backgroundColor.a = 0;
  return context.ButtonClicked(c);
}

void GUI::Box(const Rect& position, std::string_view text) { Box(position, text, CurrentSkin().box); }

void GUI::Box(const Rect& position, std::string_view text, const GUIStyle& style) {
  GuiContext::Current().Record(GuiCommandKind::Box, position, text, style);
}

void GUI::DrawTexture(const Rect& position, std::string_view texture, ScaleMode mode) {
  static const GUIStyle kNone("none");
  auto& c = GuiContext::Current().Record(GuiCommandKind::Texture, position, {}, kNone);
  c.texture = std::string(texture);
  c.scaleMode = mode;
  // The style-based colours from Record are replaced, so backgroundColor and contentColor do not
  // affect pictures; the fading for disabled drawing then has to be applied again.
  c.color = GUI::color;
  c.backgroundColor = GUI::color;
  c.tint = GUI::color;
  if (!c.enabled) {
    c.color.a *= 0.5f;
    c.tint.a *= 0.5f;
  }
}

void GUI::DrawTexture(const Rect& position, const std::shared_ptr<const Texture>& texture, ScaleMode mode) {
  if (texture) DrawTexture(position, texture->path(), mode);
}

void GUI::BeginGroup(const Rect& position) {
  auto& context = GuiContext::Current();
  const Rect r = context.ToScreen(position);
  context.PushClip(r, {r.x, r.y});
}

void GUI::EndGroup() { GuiContext::Current().PopClip(); }

Vector2 GUI::BeginScrollView(const Rect& position, Vector2 scrollPosition, const Rect& viewRect) {
  auto& context = GuiContext::Current();
  const Rect r = context.ToScreen(position);
  float wheel = 0.0f;
  if (context.TakeWheel(r, wheel)) scrollPosition.y += wheel;
  // Content smaller than the view cannot scroll. Content 300 high in a view of 100 stops at 200.
  const float maxX = std::max(0.0f, viewRect.width - position.width);
  const float maxY = std::max(0.0f, viewRect.height - position.height);
  scrollPosition.x = std::clamp(scrollPosition.x, 0.0f, maxX);
  scrollPosition.y = std::clamp(scrollPosition.y, 0.0f, maxY);
  // With the view at y 50, viewRect.y 0 and a scroll of 30, the origin is 20, so content at y 30
  // lands on the view's top edge.
  context.PushClip(r, {r.x - viewRect.x - scrollPosition.x, r.y - viewRect.y - scrollPosition.y});
  return scrollPosition;
}

void GUI::EndScrollView() { GuiContext::Current().PopClip(); }

}  // namespace platform
