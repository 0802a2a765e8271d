/*
 * Answers the game's questions about mouse, touches, keys and typed text from the InputState of
 * the current engine. That state mixes what is held with what happened in one frame. BeginFrame
 * wipes the one-frame part and ages the touches, so it has to run before a frame's new input is
 * written, or that input would be lost.
 */
#include "platform/engine/Input.h"

#include "platform/engine/Engine.h"

namespace platform {

void InputState::BeginFrame() {
  for (int i = 0; i < 3; ++i) {
    mouseDown[i] = false;
    mouseUp[i] = false;
  }
  scrollDelta = 0.0f;
  keysDown.clear();
  keysUp.clear();
  inputString.clear();
  // A finished touch stays readable for the frame that reports it and goes here, at the start of
  // the next one.
  std::erase_if(touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (auto& t : touches) {
    if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved) t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
}

InputState& Input::state() {
  // With no current engine the queries read this fallback instead of failing.
  static InputState none;
  return Engine::HasCurrent() ? Engine::Current().input() : none;
}

const std::string& Input::inputString() { return state().inputString; }

namespace {
bool Valid(int button) { return button >= 0 && button < 3; }
}  // namespace

bool Input::GetMouseButton(int button) { return Valid(button) && state().mouseHeld[button]; }
bool Input::GetMouseButtonDown(int button) { return Valid(button) && state().mouseDown[button]; }
bool Input::GetMouseButtonUp(int button) { return Valid(button) && state().mouseUp[button]; }
Vector3 Input::mousePosition() { return state().mousePosition; }
float Input::mouseScrollDelta() { return state().scrollDelta; }
int Input::touchCount() { return static_cast<int>(state().touches.size()); }
Touch Input::GetTouch(int index) {
  const auto& t = state().touches;
  // An index out of range gives a default Touch, whose phase is Began, so check touchCount first.
  return index >= 0 && index < static_cast<int>(t.size()) ? t[static_cast<size_t>(index)] : Touch{};
}
bool Input::GetKey(KeyCode key) { return state().keysHeld.contains(key); }
bool Input::GetKeyDown(KeyCode key) { return state().keysDown.contains(key); }
bool Input::GetKeyUp(KeyCode key) { return state().keysUp.contains(key); }
bool Input::anyKey() {
  const auto& s = state();
  return !s.keysHeld.empty() || s.mouseHeld[0] || s.mouseHeld[1] || s.mouseHeld[2] || !s.touches.empty();
}
// A touch counts here only in its Began frame, while anyKey counts it for as long as it is listed.
bool Input::anyKeyDown() {
  const auto& s = state();
  bool touchBegan = false;
  for (const auto& t : s.touches) touchBegan |= t.phase == TouchPhase::Began;
  return !s.keysDown.empty() || s.mouseDown[0] || s.mouseDown[1] || s.mouseDown[2] || touchBegan;
}

}  // namespace platform
