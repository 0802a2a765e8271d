#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/gui/GUIStyle.h"
#include "platform/gui/Image.h"

namespace platform {
class GameObject;
class Graphic;
class Selectable;
class TextMesh;
}  // namespace platform

namespace platform::ui {

enum class ElementKind { Text, Image };

// One drawable retained-UI element as a renderer or a test sees it.
struct UiElement {
  ElementKind kind = ElementKind::Text;
  Ref<GameObject> object;
  Ref<Graphic> graphic;
  Rect rect;  // screen pixels, origin top left
  Rect clip;  // the part of the screen it may draw in
  std::string text;        // as a player reads it (no markup tags)
  std::string taggedText;  // as written, tags included (what a renderer colours from)
  int caretByte = -1;      // a focused field's caret: byte offset into text, -1 for none
  std::string texture;
  Color color;          // the graphic's colour, alpha multiplied by its canvas groups
  float alpha = 1.0f;   // the alpha it is drawn with (color.a)
  int sortingOrder = 0;
  int order = 0;        // drawing order: later draws over earlier
  float rotation = 0;   // degrees about the screen's normal
  // Text
  int fontSize = 0;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wordWrap = true;
  // Image
  Image::Type imageType = Image::Type::Simple;
  Image::FillMethod fillMethod = Image::FillMethod::Radial360;
  float fillAmount = 1.0f;
  // Raycasting
  bool raycastTarget = false;
};

// Every element of the enabled canvases of active objects that shows on
// screen (some area inside its clip, alpha above 0), back to front.
std::vector<UiElement> CollectVisible();

// The raycast targets under a screen point, front first (invisible but
// raycast-blocking elements included, as a finger would meet them).
std::vector<UiElement> Raycast(Vector2 screenPoint);

// The control a screen point would work: the Selectable owning the front
// raycast target, or nullptr.
Selectable* SelectableAt(Vector2 screenPoint);

// Clicks the first visible, interactable button (or toggle) whose caption is
// exactly `caption`, front-most first, provided nothing covers it. False when
// there is none.
bool PressButton(std::string_view caption);

// The shown 3D texts: active, enabled, non-empty and not fully transparent.
std::vector<TextMesh*> VisibleTextMeshes();

}  // namespace platform::ui
