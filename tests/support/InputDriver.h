#pragma once

// Drives the pointer and keys of a test engine through the same input state a
// device fills: tap an object by name through its camera, drag, hold, two
// touches, keys. Each call queues frames; RunFrames (or RunQueued) plays them.

#include <string>

#include "platform/engine/Application.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/InputSteps.h"
#include "platform/gui/RectTransform.h"
#include "platform/physics/Collider.h"

namespace kelvard::test {

class InputDriver {
 public:
  explicit InputDriver(platform::Engine& engine) : engine_(engine) {}

  // Where the object shows through the camera (the main camera when none):
  // the centre of its collider, or its position without one.
  static platform::Vector2 ScreenPointOf(const platform::GameObject& object, const platform::Camera* camera = nullptr) {
    if (!camera) camera = platform::Camera::main();
    if (!camera) return {};
    platform::Vector3 world = object.transform().position();
    if (const auto* collider = object.GetComponent<platform::Collider>()) world = collider->bounds().center;
    const platform::Vector3 p = camera->WorldToScreenPoint(world);
    return {p.x, p.y};
  }

  // Taps the named object through the camera; false (and nothing queued)
  // when no such object exists.
  bool TapObject(const std::string& name, const platform::Camera* camera = nullptr) {
    const platform::GameObject* object = platform::GameObject::Find(name);
    if (!object) return false;
    Tap(ScreenPointOf(*object, camera));
    return true;
  }

  // Taps the named object through the camera on the named object (a display's own
  // camera, say); false when either is missing.
  bool TapObjectThrough(const std::string& name, const std::string& cameraObject) {
    const platform::GameObject* holder = platform::GameObject::Find(cameraObject);
    const platform::Camera* camera = holder ? holder->GetComponent<platform::Camera>() : nullptr;
    if (!camera || !platform::GameObject::Find(name)) return false;
    return TapObject(name, camera);
  }

  void Tap(platform::Vector2 p) { platform::InputSteps::Tap(engine_, p); }
  void Press(platform::Vector2 p) { platform::InputSteps::Press(engine_, p); }
  void Release(platform::Vector2 p) { platform::InputSteps::Release(engine_, p); }
  void Drag(platform::Vector2 from, platform::Vector2 to, int frames) {
    platform::InputSteps::Drag(engine_, from, to, frames);
  }
  void Hold(platform::Vector2 p, int frames) { platform::InputSteps::Hold(engine_, p, frames); }
  void TwoTouches(platform::Vector2 a0, platform::Vector2 b0, platform::Vector2 a1, platform::Vector2 b1, int frames) {
    platform::InputSteps::TwoTouches(engine_, a0, b0, a1, b1, frames);
  }
  void Key(platform::KeyCode key, int frames = 1) { platform::InputSteps::Key(engine_, key, frames); }
  // Text typed into the focused text field in one frame ("\b" erases, "\n" is Return).
  void Type(const std::string& text) { platform::InputSteps::Type(engine_, text); }
  // Taps the middle of a retained-UI object (a text field, a button) where
  // its layout puts it; false when no such object exists.
  bool TapUi(const std::string& name) {
    const platform::GameObject* object = platform::GameObject::Find(name);
    if (!object) return false;
    const platform::Vector2 c = platform::RectTransform::LayoutRectOf(*object).center();
    // The layout counts from the top left, the pointer from the bottom left.
    Tap({c.x, static_cast<float>(platform::Screen::height) - c.y});
    return true;
  }
  // Taps the named text field and types into it, as a player would.
  bool TypeInto(const std::string& field, const std::string& text) {
    if (!TapUi(field)) return false;
    Type(text);
    return true;
  }
  void Wait(int frames) { platform::InputSteps::Wait(engine_, frames); }

  // Runs frames until every queued step has been played.
  void RunQueued(int maxFrames = 1000) {
    for (int i = 0; i < maxFrames && engine_.inputQueued(); ++i) engine_.RunFrame();
  }

 private:
  platform::Engine& engine_;
};

}  // namespace kelvard::test
