#pragma once

#include <memory>
#include <string_view>

#include "platform/engine/Math.h"
#include "platform/engine/Texture.h"
#include "platform/gui/GUISkin.h"
#include "platform/gui/GUIStyle.h"
#include "platform/gui/GuiContext.h"

namespace platform {

// The immediate-mode GUI that OnGUI hooks draw with. Rectangles are GUI
// pixels (origin top left) relative to the innermost group or scroll view.
class GUI {
 public:
  // Multiplies everything drawn (text, backgrounds, pictures).
  static inline Color color = Color::white();
  // Multiplies the backgrounds of buttons and boxes.
  static inline Color backgroundColor = Color::white();
  // Multiplies text.
  static inline Color contentColor = Color::white();
  // Lower depth draws on top.
  static inline int depth = 0;
  // Disabled buttons draw greyed and never report a click.
  static inline bool enabled = true;
  // The skin in use; none means the engine's plain default skin.
  static inline std::shared_ptr<GUISkin> skin;

  static GUISkin& CurrentSkin();

  static void Label(const Rect& position, std::string_view text);
  static void Label(const Rect& position, std::string_view text, const GUIStyle& style);
  static bool Button(const Rect& position, std::string_view text);
  static bool Button(const Rect& position, std::string_view text, const GUIStyle& style);
  // A button that draws nothing: a tap area over a picture or the world.
  static bool InvisibleButton(const Rect& position, std::string_view name = {});
  static void Box(const Rect& position, std::string_view text = {});
  static void Box(const Rect& position, std::string_view text, const GUIStyle& style);
  static void DrawTexture(const Rect& position, std::string_view texture, ScaleMode mode = ScaleMode::StretchToFill);
  // A loaded picture; none draws nothing.
  static void DrawTexture(const Rect& position, const std::shared_ptr<const Texture>& texture,
                          ScaleMode mode = ScaleMode::StretchToFill);

  // Later rectangles are relative to the group's corner and clipped to it.
  static void BeginGroup(const Rect& position);
  static void EndGroup();

  // Content drawn until EndScrollView is placed in viewRect's coordinates,
  // moved by the scroll position and clipped to position. Returns the scroll
  // position kept within the content (and moved by the wheel over the view).
  static Vector2 BeginScrollView(const Rect& position, Vector2 scrollPosition, const Rect& viewRect);
  static void EndScrollView();
};

}  // namespace platform
