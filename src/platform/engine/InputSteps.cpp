/*
 * Turns gestures, key presses and typing into steps queued on the engine, each a small function
 * that edits the InputState when its turn comes. The longer gestures are built from Press, Release
 * and Wait. Held flags are set once and stay set through waiting frames, so a press needs its
 * matching release later in the queue.
 */
#include "platform/engine/InputSteps.h"

#include <algorithm>

namespace platform {
namespace {

Vector2 Between(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }

void MouseAt(InputState& in, Vector2 p) { in.mousePosition = {p.x, p.y, 0.0f}; }

Touch MakeTouch(int finger, Vector2 p, Vector2 previous, TouchPhase phase) {
  Touch t;
  t.fingerId = finger;
  t.position = p;
  t.deltaPosition = p - previous;
  t.phase = phase;
  return t;
}

}  // namespace

void InputSteps::Press(Engine& engine, Vector2 point) {
  engine.QueueInput([point](InputState& in) {
    MouseAt(in, point);
    in.mouseDown[0] = true;
    in.mouseHeld[0] = true;
  });
}

void InputSteps::Release(Engine& engine, Vector2 point) {
  engine.QueueInput([point](InputState& in) {
    MouseAt(in, point);
    in.mouseUp[0] = true;
    in.mouseHeld[0] = false;
  });
}

void InputSteps::Tap(Engine& engine, Vector2 point) {
  Press(engine, point);
  Release(engine, point);
}

void InputSteps::Drag(Engine& engine, Vector2 from, Vector2 to, int frames) {
  // At least one move step is needed, since the step count is also the divisor below.
  frames = std::max(1, frames);
  Press(engine, from);
  for (int i = 1; i <= frames; ++i) {
    // Starts at i = 1 because Press already covered the start: from x 0 to 100 in 4 frames gives
    // 25, 50, 75 and 100.
    const Vector2 p = Between(from, to, static_cast<float>(i) / static_cast<float>(frames));
    engine.QueueInput([p](InputState& in) {
      MouseAt(in, p);
      in.mouseHeld[0] = true;
    });
  }
  Release(engine, to);
}

void InputSteps::Hold(Engine& engine, Vector2 point, int frames) {
  Press(engine, point);
  Wait(engine, std::max(0, frames));
  Release(engine, point);
}

void InputSteps::TwoTouches(Engine& engine, Vector2 a0, Vector2 b0, Vector2 a1, Vector2 b1, int frames) {
  frames = std::max(1, frames);
  // Each step assigns the whole list, so touches already there are replaced.
  engine.QueueInput([a0, b0](InputState& in) {
    in.touches = {MakeTouch(0, a0, a0, TouchPhase::Began), MakeTouch(1, b0, b0, TouchPhase::Began)};
  });
  for (int i = 1; i <= frames; ++i) {
    // The previous and current fractions give each Moved touch its own delta, and together the
    // deltas add up to the full path.
    const float t0 = static_cast<float>(i - 1) / static_cast<float>(frames);
    const float t1 = static_cast<float>(i) / static_cast<float>(frames);
    engine.QueueInput([=](InputState& in) {
      in.touches = {MakeTouch(0, Between(a0, a1, t1), Between(a0, a1, t0), TouchPhase::Moved),
                    MakeTouch(1, Between(b0, b1, t1), Between(b0, b1, t0), TouchPhase::Moved)};
    });
  }
  // The ended touches stay in the list; InputState::BeginFrame removes them.
  engine.QueueInput([a1, b1](InputState& in) {
    in.touches = {MakeTouch(0, a1, a1, TouchPhase::Ended), MakeTouch(1, b1, b1, TouchPhase::Ended)};
  });
}

void InputSteps::Key(Engine& engine, KeyCode key, int frames) {
  frames = std::max(1, frames);
  engine.QueueInput([key](InputState& in) {
    in.keysDown.insert(key);
    in.keysHeld.insert(key);
  });
  // The frame of the press is the first held one: with frames = 3 this queues the press, 2 waits
  // and the release, 4 steps in all.
  Wait(engine, frames - 1);
  engine.QueueInput([key](InputState& in) {
    in.keysHeld.erase(key);
    in.keysUp.insert(key);
  });
}

void InputSteps::Type(Engine& engine, std::string text) {
  // The step runs later, so it owns its text. Appending keeps what the frame has already typed.
  engine.QueueInput([text = std::move(text)](InputState& in) { in.inputString += text; });
}

void InputSteps::Wait(Engine& engine, int frames) {
  // A count of zero or less queues nothing, which Key relies on when frames is 1.
  for (int i = 0; i < frames; ++i) engine.QueueInput({});
}

}  // namespace platform
