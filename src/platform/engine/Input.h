#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace platform {

enum class KeyCode {
  None, Escape, Return, Space, Backspace, Tab, LeftArrow, RightArrow, UpArrow, DownArrow,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, LeftShift, RightShift, LeftControl, RightControl,
  KeypadPlus, KeypadMinus,
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;  // pixels, origin bottom left
  Vector2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
};

// What the backend saw this frame. The backend fills it before the frame runs.
struct InputState {
  Vector3 mousePosition;  // pixels, origin bottom left
  bool mouseHeld[3] = {false, false, false};
  bool mouseDown[3] = {false, false, false};
  bool mouseUp[3] = {false, false, false};
  float scrollDelta = 0.0f;
  std::set<KeyCode> keysHeld;
  std::set<KeyCode> keysDown;
  std::set<KeyCode> keysUp;
  std::vector<Touch> touches;
  // The text typed this frame, UTF-8, in the order typed. A backspace is
  // "\b" and Return "\n", so typing and erasing keep their order (and key
  // repeats count) however many arrive in one frame.
  std::string inputString;

  // Clears the one-frame edges, keeps what is held.
  void BeginFrame();
};

class Input {
 public:
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static Vector3 mousePosition();
  static float mouseScrollDelta();
  static int touchCount();
  static Touch GetTouch(int index);
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static bool anyKey();
  static bool anyKeyDown();
  // What was typed this frame (see InputState::inputString).
  static const std::string& inputString();

  static InputState& state();
};

}  // namespace platform
