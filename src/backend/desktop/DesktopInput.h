#pragma once

#include <SDL.h>

#include <set>

#include "platform/engine/Input.h"

namespace platform {

// Turns SDL's events into the engine's input for one frame. SDL counts
// pixels from the top left in window units; the engine from the bottom left
// in drawable pixels. The primary mouse button also drives the first touch,
// as a finger would, so touch-driven screens work with the mouse.
class DesktopInput {
 public:
  // The window's size in SDL units and its drawable size in pixels.
  void SetWindowSize(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight);

  // Applies one event to the frame's input. False when it belongs to the
  // next frame: a release in the frame of its own press waits, so every
  // press is seen held for at least one frame.
  bool Apply(const SDL_Event& event, InputState& input);
  // Called once after the frame's events: brings the first touch in line
  // with the primary button and starts a new frame of edges.
  void FinishFrame(InputState& input);

  // Engine pixels (origin bottom left) of an SDL window position.
  Vector2 ToEngine(float sdlX, float sdlY) const;
  static KeyCode MapKey(SDL_Keycode key);

  static constexpr float kWheelPixels = 40.0f;

 private:
  static int MouseIndex(Uint8 sdlButton);

  int windowWidth_ = 1280;
  int windowHeight_ = 720;
  int pixelWidth_ = 1280;
  int pixelHeight_ = 720;
  bool pressedThisFrame_[3] = {false, false, false};
  std::set<KeyCode> keysPressedThisFrame_;
};

}  // namespace platform
