#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Ref.h"

namespace platform {
class Collider;
class GameObject;
}  // namespace platform

namespace kelvard {

class CharacterMover;

// The developer's scripted input (debug builds: --input FILE, --press
// CAPTION): steps run in order, each as soon as its target can take it, all
// through the real pointer path:
//   press CAPTION    an immediate, retained or 3D button by its caption (a 3D
//                    one by its shown 3D text on an object with a collider:
//                    down, then up over its screen point)
//   key NAME         a key down and up (names as KeyNames reads them)
//   activate OBJECT  walk the avatar to the object, or tap it when it is a 3D button
//   type FIELD=TEXT  tap the text field on the object named FIELD once it can
//                    be tapped (focus it when nothing on screen catches the
//                    tap) and type TEXT after what it holds; a password
//                    field's text is traced as stars
//   wait FRAMES      let frames pass
// Each step done is traced "input: " + its line. Blank lines and lines
// beginning with "#" are skipped.
class ScriptedInput {
 public:
  struct Step {
    enum class Kind { Press, Key, Activate, Wait, Type };
    Kind kind = Kind::Wait;
    std::string argument;  // the caption, key, object or field name
    std::string text;      // what a type step types
    int frames = 0;
    std::string line;
  };

  // The steps of a script; nullopt and "line N: reason" in *error for a bad line.
  static std::optional<std::vector<Step>> Parse(std::string_view text, std::string* error);
  static Step PressStep(const std::string& caption);
  // A type step from "FIELD=TEXT"; the text is everything after the first "=".
  static Step TypeStep(const std::string& fieldAndText);

  explicit ScriptedInput(std::vector<Step> steps) : steps_(std::move(steps)) {}
  ~ScriptedInput();
  ScriptedInput(const ScriptedInput&) = delete;
  ScriptedInput& operator=(const ScriptedInput&) = delete;

  // Drives the steps from the engine's end of each frame.
  void Install(platform::Engine& engine);
  bool Done() const { return next_ >= steps_.size(); }
  // The lines of the steps never done (typed texts as stars).
  std::vector<std::string> Pending() const;

  // Where a 3D button with this caption shows, through the camera that sees it.
  static std::optional<platform::Vector2> Find3DButton(const std::string& caption);
  // Where the object's collider shows through the camera that sees it.
  static std::optional<platform::Vector2> ScreenPointOf(const platform::Collider& collider);

 private:
  enum class Phase { Ready, InputPlaying, GuiPressQueued, Walking };
  void Tick();
  bool TryStart(const Step& step);
  bool TryPress(const std::string& caption);
  bool TryActivate(const std::string& objectName);
  bool TryType(const Step& step);
  // Walks the avatar to an object as a list row does; false when there is
  // no avatar or nothing on the object to arrive at.
  bool WalkAvatarTo(platform::GameObject& target);
  void Finish();

  // How far a 3D button may move between two frames and still count as standing still.
  static constexpr float kStillPixels = 0.5f;

  std::vector<Step> steps_;
  size_t next_ = 0;
  std::optional<platform::Vector2> lastButtonPoint_;
  Phase phase_ = Phase::Ready;
  int waitLeft_ = -1;
  platform::Engine* engine_ = nullptr;
  platform::Ref<CharacterMover> walker_;
  int hook_ = 0;
};

}  // namespace kelvard
