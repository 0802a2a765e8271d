#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/gui/GUISkin.h"
#include "platform/gui/GUIStyle.h"

namespace platform {

// What a backend tells the immediate GUI about one frame. Coordinates are GUI
// pixels, origin at the top left.
struct GuiInput {
  Vector2 screenSize{1280, 720};
  Vector2 pointer;
  bool pointerDown = false;      // primary button or touch held
  bool pointerPressed = false;   // went down this frame
  bool pointerReleased = false;  // went up this frame
  float scrollDelta = 0.0f;      // wheel, pixels; positive scrolls content up
};

enum class GuiCommandKind { Label, Button, Box, Texture };

enum class ScaleMode { StretchToFill, ScaleAndCrop, ScaleToFit };

// One element drawn in a pass, in screen pixels after groups and scroll views.
struct GuiDrawCommand {
  GuiCommandKind kind = GuiCommandKind::Label;
  Rect rect;
  std::string text;        // as a player reads it (no markup tags)
  std::string taggedText;  // as written when it holds tags (RichText), else empty
  std::string styleName;
  int fontSize = GUIStyle::kDefaultFontSize;
  Color color = Color::white();            // text colour (or texture tint), GUI::color applied
  Color backgroundColor = Color::white();  // tint of the style's background, GUI::color applied
  // The picture (DrawTexture) or the style's background; an empty or unknown
  // name draws a flat rectangle in color (backgroundColor for styles).
  std::string texture;
  ScaleMode scaleMode = ScaleMode::StretchToFill;
  GUIStyle style;  // alignment, wrapping, padding and font for the renderer
  int depth = 0;
  Rect clip;
  bool enabled = true;
  bool hover = false;   // pointer over a button
  bool active = false;  // a button held down
  bool invisible = false;  // a button that takes taps and draws nothing
  // The picture's tint (DrawTexture): GUI::color when it was drawn.
  Color tint = Color::white();
  int order = 0;        // call order within the pass

  // Any part of it lies inside its clip rectangle.
  bool Visible() const;
};

// The immediate GUI's per-frame state. The engine runs one pass per frame:
// BeginPass, every component's OnGUI (calling GUI::...), EndPass; backends and
// tests then read Commands(), ordered back to front (higher depth first, so a
// lower depth draws on top; equal depths keep call order).
class GuiContext {
 public:
  static GuiContext& Current();

  void BeginPass(const GuiInput& input);
  void EndPass();
  bool InPass() const { return inPass_; }

  // The last finished pass, back to front.
  const std::vector<GuiDrawCommand>& Commands() const { return finished_; }
  const GuiInput& Input() const { return input_; }
  Vector2 ScreenSize() const { return input_.screenSize; }

  // The next pass's first visible, enabled button with exactly this caption
  // reports a click. PendingPress tells whether a queued press is still waiting;
  // LastQueuedPressHit whether the last pass used one.
  void QueuePress(std::string caption);
  const std::optional<std::string>& PendingPress() const { return queuedPress_; }
  bool LastQueuedPressHit() const { return lastQueuedPressHit_; }

  // Restores the GUI state (colours, depth, enabled) a component's OnGUI
  // starts from; the engine calls it before each component's OnGUI.
  void ResetScriptState();

  // Forgets everything: commands, press state, queued presses, the skin.
  void Reset();

  // Used by GUI:: — not by game code.
  GUISkin& DefaultSkin() { return *defaultSkin_; }
  Rect ToScreen(const Rect& local) const;
  Rect CurrentClip() const;
  void PushClip(const Rect& screenRect, Vector2 contentOrigin);
  bool PopClip();
  GuiDrawCommand& Record(GuiCommandKind kind, const Rect& local, std::string_view textIn, const GUIStyle& style);
  bool ButtonClicked(GuiDrawCommand& button);
  // The wheel's movement for the first scroll view under the pointer in a pass.
  bool TakeWheel(const Rect& screenRect, float& delta);

 private:
  GuiContext();

  struct ClipFrame {
    Rect clip;
    Vector2 origin;
  };
  // What the pointer went down on: a button (by caption), nothing, or not yet
  // known (the press came in a pass whose predecessor drew nothing there).
  struct PressTarget {
    enum class Kind { Unknown, Button, Nothing };
    Vector2 position;
    Kind kind = Kind::Unknown;
    std::string caption;
  };

  std::optional<PressTarget> TopmostButtonAt(const std::vector<GuiDrawCommand>& commands, Vector2 p) const;

  GuiInput input_;
  bool inPass_ = false;
  bool warnedOutsidePass_ = false;
  std::vector<ClipFrame> clips_;
  std::vector<GuiDrawCommand> recording_;
  std::vector<GuiDrawCommand> finished_;
  std::optional<PressTarget> press_;
  bool releaseUsed_ = false;
  bool wheelUsed_ = false;
  std::optional<std::string> queuedPress_;
  bool queuedPressActive_ = false;
  bool queuedPressUsed_ = false;
  bool lastQueuedPressHit_ = false;
  std::unique_ptr<GUISkin> defaultSkin_;
};

}  // namespace platform
