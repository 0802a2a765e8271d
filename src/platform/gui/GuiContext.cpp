/*
 * Records one GUI pass as draw commands and works out which button a pointer or queued press hits.
 * BeginPass resets the shared GUI state, Record and ButtonClicked run while hooks draw, and
 * EndPass sorts the commands by depth and keeps them as the finished frame. That frame decides
 * which button a new press belongs to, because the current one is still being drawn. A press is
 * remembered by position and caption until its release.
 */
#include "platform/gui/GuiContext.h"

#include "platform/gui/RichText.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/gui/GUI.h"

namespace platform {

namespace {

Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x);
  const float y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.xMax(), b.xMax());
  const float y1 = std::min(a.yMax(), b.yMax());
  // Rectangles that do not meet give a size of zero, never a negative one: spans 0 to 10 and 20 to
  // 30 yield width 0.
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The clip counts as well, so the part of a button scrolled out of view takes no pointer.
bool Inside(const GuiDrawCommand& c, Vector2 p) { return c.rect.Contains(p) && c.clip.Contains(p); }

std::unique_ptr<GUISkin> MakeDefaultSkin() {
  auto skin = std::make_unique<GUISkin>("default");
  skin->label.textColor = {0.9f, 0.9f, 0.9f, 1};
  skin->label.wordWrap = true;
  skin->button.alignment = TextAnchor::MiddleCenter;
  skin->button.textColor = Color::white();
  skin->button.backgroundColor = {0.3f, 0.3f, 0.3f, 0.9f};
  skin->button.padding = {6, 6, 3, 3};
  skin->box.alignment = TextAnchor::UpperCenter;
  skin->box.textColor = Color::white();
  skin->box.backgroundColor = {0, 0, 0, 0.5f};
  skin->box.padding = {4, 4, 4, 4};
  return skin;
}

}  // namespace

bool GuiDrawCommand::Visible() const {
  const Rect r = Intersect(rect, clip);
  return r.width > 0 && r.height > 0;
}

GuiContext::GuiContext() : defaultSkin_(MakeDefaultSkin()) {
  // The bottom entry covers the whole screen and is never popped, so clips_.back() is valid
  // whenever rectangles are converted.
  clips_.push_back({{0, 0, input_.screenSize.x, input_.screenSize.y}, {}});
}

GuiContext& GuiContext::Current() {
  static GuiContext context;
  return context;
}

// The GUI settings are static and shared by all hooks, so they are reset at both ends of a pass;
// what one pass changes does not leak into the next. GUI::skin is left alone.
void GuiContext::ResetScriptState() {
  GUI::color = Color::white();
  GUI::backgroundColor = Color::white();
  GUI::contentColor = Color::white();
  GUI::depth = 0;
  GUI::enabled = true;
  if (clips_.size() > 1) {
    Debug::LogError("GUI: " + std::to_string(clips_.size() - 1) + " group(s) or scroll view(s) left open");
    clips_.resize(1);
  }
}

void GuiContext::BeginPass(const GuiInput& input) {
  input_ = input;
  inPass_ = true;
  recording_.clear();
  clips_.clear();
  // Set before ResetScriptState, which would otherwise report groups left from an earlier pass.
  clips_.push_back({{0, 0, input.screenSize.x, input.screenSize.y}, {}});
  ResetScriptState();
  releaseUsed_ = false;
  wheelUsed_ = false;

  if (input.pointerPressed) {
    press_ = TopmostButtonAt(finished_, input.pointer);
    if (!press_) press_ = PressTarget{input.pointer, PressTarget::Kind::Unknown, {}};
  }
  // Fixed for the whole pass: a caption queued while drawing, with none active, waits for the next
  // pass.
  queuedPressActive_ = queuedPress_.has_value();
  queuedPressUsed_ = false;
}

void GuiContext::EndPass() {
  if (!inPass_) return;
  ResetScriptState();
  // Higher depth goes first and is drawn over by lower; equal depths keep their call order. The
  // sort must come before the search below, which takes the last match as the topmost.
  std::stable_sort(recording_.begin(), recording_.end(),
                   [](const GuiDrawCommand& a, const GuiDrawCommand& b) { return a.depth > b.depth; });

  if (press_ && press_->kind == PressTarget::Kind::Unknown) {
    // The button under a fresh press was not drawn last frame: take this pass's.
    auto target = TopmostButtonAt(recording_, press_->position);
    press_ = target ? *target : PressTarget{press_->position, PressTarget::Kind::Nothing, {}};
  }
  // Dropped only now, so that buttons drawn during the release frame could still see the press.
  if (input_.pointerReleased || !input_.pointerDown) press_.reset();

  if (queuedPressActive_) {
    lastQueuedPressHit_ = queuedPressUsed_;
    queuedPress_.reset();
    queuedPressActive_ = false;
  }
  finished_ = std::move(recording_);
  recording_.clear();
  inPass_ = false;
}

void GuiContext::QueuePress(std::string caption) { queuedPress_ = std::move(caption); }

void GuiContext::Reset() {
  inPass_ = false;
  warnedOutsidePass_ = false;
  input_ = GuiInput{};
  clips_.assign(1, {{0, 0, input_.screenSize.x, input_.screenSize.y}, {}});
  recording_.clear();
  finished_.clear();
  press_.reset();
  releaseUsed_ = false;
  wheelUsed_ = false;
  queuedPress_.reset();
  queuedPressActive_ = false;
  queuedPressUsed_ = false;
  lastQueuedPressHit_ = false;
  defaultSkin_ = MakeDefaultSkin();
  GUI::skin.reset();
  ResetScriptState();
}

Rect GuiContext::ToScreen(const Rect& local) const {
  const Vector2 o = clips_.back().origin;
  return {local.x + o.x, local.y + o.y, local.width, local.height};
}

Rect GuiContext::CurrentClip() const { return clips_.back().clip; }

void GuiContext::PushClip(const Rect& screenRect, Vector2 contentOrigin) {
  // Clips only shrink when nested. The content origin may lie outside the clip, as it does once a
  // view is scrolled.
  clips_.push_back({Intersect(CurrentClip(), screenRect), contentOrigin});
}

bool GuiContext::PopClip() {
  if (clips_.size() <= 1) {
    Debug::LogError("GUI: EndGroup or EndScrollView without a matching Begin");
    return false;
  }
  clips_.pop_back();
  return true;
}

bool GuiContext::TakeWheel(const Rect& screenRect, float& delta) {
  // The first view to ask takes the wheel. An outer scroll view begins before those nested in it,
  // so it wins.
  if (wheelUsed_ || input_.scrollDelta == 0.0f) return false;
  if (!screenRect.Contains(input_.pointer) || !CurrentClip().Contains(input_.pointer)) return false;
  wheelUsed_ = true;
  delta = input_.scrollDelta;
  return true;
}

// The returned reference points into recording_ and holds until the next Record, which may move
// the vector's storage.
GuiDrawCommand& GuiContext::Record(GuiCommandKind kind, const Rect& local, std::string_view textIn,
                                   const GUIStyle& style) {
  if (!inPass_ && !warnedOutsidePass_) {
    warnedOutsidePass_ = true;
    Debug::LogError("GUI functions are only drawn inside a GUI pass (OnGUI)");
  }
  GuiDrawCommand c;
  c.kind = kind;
  c.rect = ToScreen(local);
  if (RichText::HasTags(textIn)) {
    // Captions are compared without markup; the tagged form is kept beside it.
    c.text = RichText::Strip(textIn);
    c.taggedText = std::string(textIn);
  } else {
    c.text = std::string(textIn);
  }
  c.styleName = style.name;
  c.fontSize = style.EffectiveFontSize();
  c.style = style;
  c.texture = style.background;
  c.depth = GUI::depth;
  c.clip = CurrentClip();
  c.enabled = GUI::enabled;
  c.order = static_cast<int>(recording_.size());
  c.color = style.textColor * GUI::contentColor * GUI::color;
  c.backgroundColor = style.backgroundColor * GUI::backgroundColor * GUI::color;
  c.tint = GUI::backgroundColor * GUI::color;
  if (!c.enabled) {
    c.color.a *= 0.5f;
    c.backgroundColor.a *= 0.5f;
    c.tint.a *= 0.5f;
  }
  recording_.push_back(std::move(c));
  return recording_.back();
}

bool GuiContext::ButtonClicked(GuiDrawCommand& button) {
  if (!inPass_ || !button.enabled) return false;
  button.hover = Inside(button, input_.pointer);

  // A queued press goes to the first enabled, visible button with that caption and is then used
  // up.
  if (queuedPressActive_ && !queuedPressUsed_ && button.text == *queuedPress_ && button.Visible()) {
    queuedPressUsed_ = true;
    return true;
  }
  if (!press_ || press_->kind == PressTarget::Kind::Nothing) return false;
  // For an Unknown press any button under it qualifies, since the finished frame had none there.
  // Otherwise the caption must match too, which rules out other buttons overlapping the same
  // point.
  const bool onTarget = Inside(button, press_->position) &&
                        (press_->kind == PressTarget::Kind::Unknown || press_->caption == button.text);
  button.active = onTarget && input_.pointerDown;
  // A click needs press and release on the same button, and releaseUsed_ limits one release to one
  // click.
  if (onTarget && input_.pointerReleased && !releaseUsed_ && button.hover) {
    releaseUsed_ = true;
    return true;
  }
  return false;
}

std::optional<GuiContext::PressTarget> GuiContext::TopmostButtonAt(const std::vector<GuiDrawCommand>& commands,
                                                                   Vector2 p) const {
  // Expects commands in EndPass order, where the last drawn lies on top.
  for (auto it = commands.rbegin(); it != commands.rend(); ++it) {
    if (it->kind == GuiCommandKind::Button && it->enabled && Inside(*it, p)) {
      return PressTarget{p, PressTarget::Kind::Button, it->text};
    }
  }
  return std::nullopt;
}

}  // namespace platform
