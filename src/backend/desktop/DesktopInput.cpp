/*
 * Translates SDL mouse, wheel, text and key events into the engine's InputState, and gives the
 * left mouse button a second life as touch 0. Apply takes one event at a time and returns false to
 * ask the caller to keep it, and those after it, for the next frame. FinishFrame must follow once
 * per frame: it updates the touch from the final mouse state and clears the records of fresh
 * presses that made Apply refuse releases.
 */
#include "backend/desktop/DesktopInput.h"

#include <algorithm>

namespace platform {

// Sizes are held at 1 or more, so ToEngine never divides by zero, even for a window with no area.
void DesktopInput::SetWindowSize(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight) {
  windowWidth_ = std::max(1, windowWidth);
  windowHeight_ = std::max(1, windowHeight);
  pixelWidth_ = std::max(1, pixelWidth);
  pixelHeight_ = std::max(1, pixelHeight);
}

// Scales window units to pixels and flips y, since SDL counts from the top and the engine from the
// bottom. With a 1280 x 720 window drawn at 2560 x 1440, (100, 50) becomes (200, 1340).
Vector2 DesktopInput::ToEngine(float sdlX, float sdlY) const {
  const float sx = static_cast<float>(pixelWidth_) / static_cast<float>(windowWidth_);
  const float sy = static_cast<float>(pixelHeight_) / static_cast<float>(windowHeight_);
  return {sdlX * sx, static_cast<float>(pixelHeight_) - sdlY * sy};
}

// SDL numbers the middle button 2 and the right one 3, while the engine has them the other way
// round, as 2 and 1.
int DesktopInput::MouseIndex(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

KeyCode DesktopInput::MapKey(SDL_Keycode key) {
  // Ranges are mapped by offset, so C becomes KeyCode::A + 2. This relies on KeyCode keeping
  // letters, digits and function keys in unbroken runs.
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
  switch (key) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return KeyCode::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_KP_PLUS: return KeyCode::KeypadPlus;
    case SDLK_KP_MINUS: return KeyCode::KeypadMinus;
    default: return KeyCode::None;
  }
}

bool DesktopInput::Apply(const SDL_Event& e, InputState& input) {
  switch (e.type) {
    case SDL_MOUSEMOTION: {
      const Vector2 p = ToEngine(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      input.mousePosition = {p.x, p.y, 0};
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int b = MouseIndex(e.button.button);
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      if (b < 0) return true;
      // A click shorter than a frame would otherwise be pressed and released at once, and game
      // code checking mouseHeld would miss it. Returning before the position is set leaves the
      // pointer where the press was.
      if (!down && pressedThisFrame_[b]) return false;
      const Vector2 p = ToEngine(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      input.mousePosition = {p.x, p.y, 0};
      if (down) {
        if (!input.mouseHeld[b]) input.mouseDown[b] = true;
        input.mouseHeld[b] = true;
        pressedThisFrame_[b] = true;
      } else if (input.mouseHeld[b]) {
        input.mouseHeld[b] = false;
        input.mouseUp[b] = true;
      }
      return true;
    }
    case SDL_MOUSEWHEEL: {
      float y = e.wheel.preciseY;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      // Turning the wheel towards the user moves the content up.
      input.scrollDelta += -y * kWheelPixels;
      return true;
    }
    case SDL_TEXTINPUT:
      input.inputString += e.text.text;
      return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Erasing goes with the typed text, in order, held key repeats included.
      if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_BACKSPACE && SDL_IsTextInputActive()) input.inputString += '\b';
      const KeyCode k = MapKey(e.key.keysym.sym);
      if (k == KeyCode::None) return true;
      if (e.type == SDL_KEYDOWN) {
        // Key repeats do not count as new presses; only the Backspace text above follows them.
        if (e.key.repeat) return true;
        if (!input.keysHeld.contains(k)) input.keysDown.insert(k);
        input.keysHeld.insert(k);
        keysPressedThisFrame_.insert(k);
      } else {
        if (keysPressedThisFrame_.contains(k)) return false;
        // A release counts only if the key was known to be held.
        if (input.keysHeld.erase(k) > 0) input.keysUp.insert(k);
      }
      return true;
    }
    default: return true;
  }
}

void DesktopInput::FinishFrame(InputState& input) {
  const Vector2 p{input.mousePosition.x, input.mousePosition.y};
  auto it = std::find_if(input.touches.begin(), input.touches.end(), [](const Touch& t) { return t.fingerId == 0; });
  if (input.mouseDown[0]) {
    Touch t;
    t.fingerId = 0;
    t.position = p;
    t.phase = TouchPhase::Began;
    // A touch 0 still in the list is overwritten, so a new press never adds a second one.
    if (it != input.touches.end()) {
      *it = t;
    } else {
      input.touches.insert(input.touches.begin(), t);
    }
  } else if (input.mouseUp[0]) {
    if (it != input.touches.end()) {
      it->deltaPosition = p - it->position;
      it->position = p;
      it->phase = TouchPhase::Ended;
    }
  } else if (input.mouseHeld[0] && it != input.touches.end()) {
    // A held pointer that has not moved leaves the touch as it is.
    if (!(p == it->position)) {
      it->deltaPosition = p - it->position;
      it->position = p;
      it->phase = TouchPhase::Moved;
    }
  }
  // Releases put off during this frame can be accepted in the next one only because these are
  // cleared.
  for (bool& pressed : pressedThisFrame_) pressed = false;
  keysPressedThisFrame_.clear();
}

}  // namespace platform
