/*
 * Plays a script of user actions against the running game, one step at a time. Parse turns the
 * text into steps, and Install hooks Tick to the end of each frame. In the Ready phase Tick tries
 * to start the current step and tries again next frame if its target is not there yet. Steps that
 * take time move to another phase, which later ticks watch until Finish logs the step and goes on
 * to the next. Finish resets the phase and the wait count, so each step has to end through it.
 */
#include "presentation/ScriptedInput.h"

#include "career/Home.h"

#include <algorithm>
#include <charconv>

#include "platform/engine/Application.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/InputSteps.h"
#include "platform/engine/KeyNames.h"
#include "platform/engine/Trace.h"
#include "platform/gui/GuiContext.h"
#include "platform/gui/InputField.h"
#include "platform/gui/RectTransform.h"
#include "platform/gui/TextMesh.h"
#include "platform/gui/UiQuery.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/text/Utf8.h"
#include "presentation/CharacterMover.h"
#include "presentation/GenericButton.h"
#include "presentation/KeyboardButton.h"

namespace kelvard {

using platform::Vector2;

namespace {

// Removing '\r' lets scripts with Windows line endings parse like others. Only the view shrinks;
// the text stays where it is.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Cameras the player sees through, the one drawn on top first.
std::vector<platform::Camera*> CamerasTopFirst() {
  auto cameras = platform::Camera::allCameras();
  // Cameras of equal depth keep the order in which the engine lists them.
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](const platform::Camera* a, const platform::Camera* b) { return a->depth > b->depth; });
  return cameras;
}

// A point behind the camera also projects to x and y values, so z must be positive. The far edges
// are excluded: at a width of 1920, x = 1920 is already outside.
bool OnScreen(platform::Vector3 p) {
  return p.z > 0.0f && p.x >= 0.0f && p.y >= 0.0f && p.x < static_cast<float>(platform::Screen::width) &&
         p.y < static_cast<float>(platform::Screen::height);
}

// Looks through the commands recorded for the immediate-mode GUI; a disabled or invisible button
// does not count, so the step waits for it.
bool IsImmediateButtonShown(const std::string& caption) {
  for (const auto& c : platform::GuiContext::Current().Commands()) {
    if (c.kind == platform::GuiCommandKind::Button && c.text == caption && c.enabled && c.Visible()) return true;
  }
  return false;
}

}  // namespace

// Stops at the first bad line and returns nothing, with the line's number and the reason in error
// unless that is null. Blank lines and those starting with '#' make no step but are counted, so
// the number matches the script. An empty script gives an empty list, not a failure.
std::optional<std::vector<ScriptedInput::Step>> ScriptedInput::Parse(std::string_view text, std::string* error) {
  std::vector<Step> steps;
  int lineNumber = 0;
  auto fail = [&](const std::string& reason) -> std::optional<std::vector<Step>> {
    if (error) *error = "line " + std::to_string(lineNumber) + ": " + reason;
    return std::nullopt;
  };
  while (!text.empty()) {
    ++lineNumber;
    const size_t end = text.find('\n');
    const std::string_view raw = Trim(text.substr(0, end));
    // A last line without a line break has end == npos; the rest is emptied here so that the loop
    // ends.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (raw.empty() || raw.front() == '#') continue;
    const size_t space = raw.find(' ');
    const std::string_view verb = raw.substr(0, space);
    // Only the first space separates, so "press Start game" has the argument "Start game", inner
    // space included.
    const std::string argument(space == std::string_view::npos ? std::string_view{} : Trim(raw.substr(space + 1)));
    Step step;
    step.line = std::string(verb) + (argument.empty() ? "" : " " + argument);
    step.argument = argument;
    if (verb == "press" || verb == "activate") {
      if (argument.empty()) return fail(std::string(verb) + " needs " + (verb == "press" ? "a caption" : "an object name"));
      step.kind = verb == "press" ? Step::Kind::Press : Step::Kind::Activate;
    } else if (verb == "key") {
      // Unknown names are refused here because TryStart dereferences the parsed key without a
      // test.
      if (!platform::KeyNames::Parse(argument)) return fail("no key named '" + argument + "'");
      step.kind = Step::Kind::Key;
    } else if (verb == "type") {
      if (argument.empty() || argument.front() == '=' || argument.find('=') == std::string::npos) {
        return fail("type needs FIELD=TEXT");
      }
      // Replaces the whole step, including the line and argument set above.
      step = TypeStep(argument);
    } else if (verb == "wait") {
      int frames = -1;
      const auto [ptr, ec] = std::from_chars(argument.data(), argument.data() + argument.size(), frames);
      // All of the argument must be used: "10x" reads as 10 but leaves the x and is refused, as
      // are an empty argument and a negative number.
      if (ec != std::errc() || ptr != argument.data() + argument.size() || frames < 0) {
        return fail("wait needs a whole number of frames");
      }
      step.kind = Step::Kind::Wait;
      step.frames = frames;
    } else {
      return fail("unknown step '" + std::string(verb) + "' (press, key, activate, type, wait)");
    }
    steps.push_back(std::move(step));
  }
  return steps;
}

ScriptedInput::Step ScriptedInput::PressStep(const std::string& caption) {
  Step step;
  step.kind = Step::Kind::Press;
  step.argument = caption;
  step.line = "press " + caption;
  return step;
}

// Splits at the first '=', so the text may hold more of them: "user=a=b" types "a=b" into "user".
// Without any '=' the whole string is the field and the text is empty, a form Parse rejects
// beforehand.
ScriptedInput::Step ScriptedInput::TypeStep(const std::string& fieldAndText) {
  Step step;
  step.kind = Step::Kind::Type;
  const std::size_t equals = fieldAndText.find('=');
  step.argument = fieldAndText.substr(0, equals);
  step.text = equals == std::string::npos ? std::string() : fieldAndText.substr(equals + 1);
  step.line = "type " + fieldAndText;
  return step;
}

namespace {
// A type step's line with its text hidden (it may be a password).
std::string HiddenLine(const ScriptedInput::Step& step) {
  // One star stands for each UTF-8 character, not each byte: "pin=1234" shows as "type pin=****".
  return "type " + step.argument + "=" + std::string(platform::text::Utf8Length(step.text), '*');
}
}  // namespace

// engine_ is only compared with the current engine; it is not dereferenced until the two prove to
// be the same object.
ScriptedInput::~ScriptedInput() {
  // An engine that has gone took its hooks with it.
  if (engine_ && hook_ && platform::Engine::HasCurrent() && &platform::Engine::Current() == engine_) {
    engine_->RemovePhaseHook(hook_);
  }
}

// The hook captures this object's address, so the object must stay in place while the hook is
// installed. The destructor removes it.
void ScriptedInput::Install(platform::Engine& engine) {
  engine_ = &engine;
  hook_ = engine.AddPhaseHook(platform::Engine::Phase::EndOfFrame, [this] { Tick(); });
}

// Lists the steps from the current one on, including one that is under way. The text of a type
// step is masked whatever its field, since the field may not exist yet.
std::vector<std::string> ScriptedInput::Pending() const {
  std::vector<std::string> out;
  for (size_t i = next_; i < steps_.size(); ++i) {
    out.push_back(steps_[i].kind == Step::Kind::Type ? HiddenLine(steps_[i]) : steps_[i].line);
  }
  return out;
}

// Logs the current step and moves on; next_ must still point at a step. The log line is written
// before next_ changes, as step refers to the entry it selects.
void ScriptedInput::Finish() {
  const Step& step = steps_[next_];
  bool hidden = false;
  if (step.kind == Step::Kind::Type) {
    const platform::GameObject* object = platform::GameObject::Find(step.argument);
    const auto* field = object ? object->GetComponent<platform::InputField>() : nullptr;
    // Text is shown only when the field is found and is not a password field. If the object has
    // gone by now, the text stays masked.
    hidden = !field || field->contentType == platform::InputField::ContentType::Password;
  }
  platform::Trace::Line("input: " + (hidden ? HiddenLine(step) : step.line));
  ++next_;
  phase_ = Phase::Ready;
  // -1 marks a wait that has not begun, so the next wait step loads its own count.
  waitLeft_ = -1;
}

// Handles at most one step a frame: each branch that finishes a step returns, so the next one
// starts in a later frame and sees what this one caused.
void ScriptedInput::Tick() {
  if (Done()) return;
  const Step& step = steps_[next_];
  switch (phase_) {
    case Phase::InputPlaying:
      // The step is over once the engine has played all the queued input, not when it was queued.
      if (!engine_->inputQueued()) Finish();
      return;
    case Phase::GuiPressQueued:
      // This frame's pass either clicked it or the button went away: try again.
      if (platform::GuiContext::Current().PendingPress()) return;
      if (platform::GuiContext::Current().LastQueuedPressHit()) {
        Finish();
      } else {
        phase_ = Phase::Ready;
      }
      return;
    case Phase::Walking:
      // Done once the avatar has arrived and activated the object; a walk
      // that ends elsewhere is tried again.
      if (!walker_) {
        phase_ = Phase::Ready;
      } else if (!walker_->targetCollider) {
        Finish();
      } else if (!walker_->isMoving) {
        phase_ = Phase::Ready;
      }
      return;
    case Phase::Ready:
      break;
  }
  if (engine_->inputQueued()) return;  // made-up input of someone else still plays
  if (step.kind == Step::Kind::Wait) {
    // The count is loaded on the first tick and tested before it is lowered: "wait 2" sees 2, 1
    // and 0 and finishes on the third tick, while "wait 0" finishes on the first.
    if (waitLeft_ < 0) waitLeft_ = step.frames;
    if (waitLeft_-- == 0) Finish();
    return;
  }
  // The result is not needed: after a failed try the phase is still Ready, so the next tick tries
  // again, with no limit on the number of tries.
  TryStart(step);
}

// Returns true once the step has started or, for a retained button, already finished. Tick handles
// waits itself, so they do not start anything here.
bool ScriptedInput::TryStart(const Step& step) {
  switch (step.kind) {
    case Step::Kind::Press:
      return TryPress(step.argument);
    case Step::Kind::Key:
      platform::InputSteps::Key(*engine_, *platform::KeyNames::Parse(step.argument));
      phase_ = Phase::InputPlaying;
      return true;
    case Step::Kind::Activate:
      return TryActivate(step.argument);
    case Step::Kind::Type:
      return TryType(step);
    case Step::Kind::Wait:
      break;
  }
  return false;
}

// Looks for the caption among retained buttons first, then immediate-mode ones, then 3D ones, and
// uses the first kind that has it.
bool ScriptedInput::TryPress(const std::string& caption) {
  // A retained button is clicked at once, as its own click handler would be.
  if (platform::ui::PressButton(caption)) {
    Finish();
    return true;
  }
  if (IsImmediateButtonShown(caption)) {
    // The click happens in a later GUI pass; Tick then asks the GUI whether it hit.
    platform::GuiContext::Current().QueuePress(caption);
    phase_ = Phase::GuiPressQueued;
    return true;
  }
  if (const auto point = Find3DButton(caption)) {
    // A 3D button is tapped once it stands still on the screen: a tap while the
    // camera still moves would be released over something else, as a player's would.
    const bool still = lastButtonPoint_ && (*point - *lastButtonPoint_).magnitude() < kStillPixels;
    lastButtonPoint_ = point;
    if (!still) return false;
    lastButtonPoint_.reset();
    platform::InputSteps::Tap(*engine_, *point);
    phase_ = Phase::InputPlaying;
    return true;
  }
  // A button that vanished starts afresh, so its old position is not taken for a sign of standing
  // still.
  lastButtonPoint_.reset();
  return false;
}

// Taps the object if it is a button with a collider, otherwise sends the avatar to it. False means
// that the region has not started, the object is missing or inactive, or it cannot be reached yet;
// Tick then tries again.
bool ScriptedInput::TryActivate(const std::string& objectName) {
  // A region is set up and its avatar placed once the region has started.
  if (const Home* home = Home::Instance(); home && !home->hasGameStarted()) return false;
  platform::GameObject* object = platform::GameObject::Find(objectName);
  if (!object || !object->activeInHierarchy()) return false;
  const bool isButton = object->GetComponent<GenericButton>() || object->GetComponent<KeyboardButton>();
  if (const auto* collider = object->GetComponent<platform::Collider>(); isButton && collider) {
    if (const auto point = ScreenPointOf(*collider)) {
      platform::InputSteps::Tap(*engine_, *point);
      phase_ = Phase::InputPlaying;
      return true;
    }
    // A button that shows nowhere on the screen is waited for; the avatar is not sent to it.
    return false;
  }
  if (WalkAvatarTo(*object)) {
    phase_ = Phase::Walking;
    return true;
  }
  return false;
}

// Gives the named field the focus if it lacks it, then queues the text. A field that is missing,
// inactive or not interactable makes the step wait.
bool ScriptedInput::TryType(const Step& step) {
  platform::GameObject* object = platform::GameObject::Find(step.argument);
  auto* field = object ? object->GetComponent<platform::InputField>() : nullptr;
  if (!field || !field->isActiveAndEnabled() || !field->IsInteractable()) return false;
  if (!field->isFocused()) {
    // Tapped where it shows, as a player would; a field nothing on screen
    // catches a tap for (it has no background) is focused directly, but one
    // that something covers waits.
    const platform::Rect shown = platform::RectTransform::LayoutRectOf(*object);
    const platform::Vector2 centre = shown.center();
    if (platform::ui::SelectableAt(centre) == field) {
      // The pointer counts from the bottom left, the layout from the top left.
      platform::InputSteps::Tap(*engine_, {centre.x, static_cast<float>(platform::Screen::height) - centre.y});
    } else if (platform::ui::Raycast(centre).empty()) {
      field->ActivateInputField();
    } else {
      return false;
    }
  }
  // Queued after any tap above, so the field has the focus before the first character arrives.
  platform::InputSteps::Type(*engine_, step.text);
  phase_ = Phase::InputPlaying;
  return true;
}

// Sends the first active mover to the centre of the target's collider. Nothing is changed unless
// both are found. Setting targetCollider is what lets Tick recognise the arrival, since it waits
// for that reference to become empty.
bool ScriptedInput::WalkAvatarTo(platform::GameObject& target) {
  CharacterMover* mover = nullptr;
  for (CharacterMover* m : platform::GameObject::FindObjectsOfType<CharacterMover>()) {
    if (m->isActiveAndEnabled()) {
      mover = m;
      break;
    }
  }
  auto* collider = target.GetComponentInChildren<platform::Collider>();
  if (!mover || !collider) return false;
  walker_ = mover;
  mover->targetCollider = collider;
  mover->MoveTo(collider->bounds().center, false);
  return true;
}

// Finds where to tap a collider, trying the topmost camera first. A camera whose ray meets this
// collider first wins at once. If none does, the point from the topmost camera that has the centre
// on screen is used, so a covered collider still gives a point; without such a camera there is
// none.
std::optional<Vector2> ScriptedInput::ScreenPointOf(const platform::Collider& collider) {
  const platform::Vector3 centre = collider.bounds().center;
  std::optional<Vector2> fallback;
  for (platform::Camera* camera : CamerasTopFirst()) {
    // Only a camera that draws the button's layer shows it: a board out of the
    // menu camera's view cannot be pressed through the scenery camera.
    if ((camera->cullingMask & (1 << collider.gameObject().layer)) == 0) continue;
    const platform::Vector3 p = camera->WorldToScreenPoint(centre);
    if (!OnScreen(p)) continue;
    const Vector2 point{p.x, p.y};
    platform::RaycastHit hit;
    const platform::Ray ray = camera->ScreenPointToRay({p.x, p.y, 0});
    // Hitting some other collider first means that something stands in front for this camera, so
    // the next camera gets a chance.
    if (platform::Physics::Raycast(ray, hit, 1000.0f, platform::Physics::kAllLayers) && hit.collider == &collider) {
      return point;
    }
    if (!fallback) fallback = point;
  }
  return fallback;
}

namespace {
// Turns each backslash followed by n into a line break. Other backslashes stay as they are,
// including one at the very end.
std::string Unescaped(const std::string& caption) {
  std::string out;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '\\' && i + 1 < caption.size() && caption[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += caption[i];
    }
  }
  return out;
}
}  // namespace

// Finds a visible text with this caption and returns the tap point of the collider at or above it.
// A match without an active collider or a point on screen is passed over, so another text with the
// same caption can still serve.
std::optional<Vector2> ScriptedInput::Find3DButton(const std::string& caption) {
  for (const platform::TextMesh* text : platform::ui::VisibleTextMeshes()) {
    // A caption of several lines is written with "\n" in a script.
    if (text->text != caption && text->text != Unescaped(caption)) continue;
    const auto* collider = text->gameObject().GetComponentInParent<platform::Collider>();
    if (!collider || !collider->isActiveAndEnabled()) continue;
    if (auto point = ScreenPointOf(*collider)) return point;
  }
  return std::nullopt;
}

}  // namespace kelvard
