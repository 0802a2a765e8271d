#pragma once

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Math.h"

namespace platform {

// Made-up input for scripted runs and tests, queued on the engine one frame
// per step (Engine::QueueInput), through the same state a device fills: a
// tap is the primary mouse button going down over a point in one frame and
// up over it in the next. Points are screen pixels, origin bottom left.
class InputSteps {
 public:
  // Down over the point (one frame), then up over it (the next): 2 frames.
  static void Tap(Engine& engine, Vector2 point);
  // The button goes down over the point and stays held.
  static void Press(Engine& engine, Vector2 point);
  // The held button goes up over the point.
  static void Release(Engine& engine, Vector2 point);
  // Down at from, moved in equal steps over `frames` frames to to, then up
  // there: frames + 2 frames.
  static void Drag(Engine& engine, Vector2 from, Vector2 to, int frames);
  // Down over the point, held still for `frames` frames, then up: frames + 2.
  static void Hold(Engine& engine, Vector2 point, int frames);
  // Two fingers from (a0, b0) to (a1, b1) over `frames` frames, then both
  // lifted: frames + 2 frames (begin, moves, end).
  static void TwoTouches(Engine& engine, Vector2 a0, Vector2 b0, Vector2 a1, Vector2 b1, int frames);
  // The key goes down, is held `frames` frames in all, then goes up: frames + 1.
  static void Key(Engine& engine, KeyCode key, int frames = 1);
  // Text typed into the focused text field in one frame ("\b" erases the
  // character before the caret, "\n" is Return): 1 frame.
  static void Type(Engine& engine, std::string text);
  // Frames without any made-up change.
  static void Wait(Engine& engine, int frames);
};

}  // namespace platform
