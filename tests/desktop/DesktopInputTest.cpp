// SDL's pointer and keys as the engine's input: y turned to count from the
// bottom, window units to drawable pixels, the mouse as the first touch, and
// a click within one frame still seen held for a frame.

#include <gtest/gtest.h>

#include <cstdio>

#include "backend/desktop/DesktopInput.h"

namespace platform {
namespace {

// Builds the event straight for Apply, without SDL's queue or a window. x and y are window units
// with y from the top, as SDL reports them.
SDL_Event Button(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event Motion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

SDL_Event Key(Uint32 type, SDL_Keycode key, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = key;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

class DesktopInputTest : public ::testing::Test {
 protected:
  // Window and drawable sizes are equal here, so one unit is one pixel; the high-density test sets
  // them apart.
  void SetUp() override { mapper.SetWindowSize(1280, 720, 1280, 720); }
  // Ends one frame and opens the next, in that order: FinishFrame settles the touch from what was
  // applied, and BeginFrame then starts a frame without what lasted for the old one, such as typed
  // text.
  void NextFrame() {
    mapper.FinishFrame(input);
    input.BeginFrame();
  }
  DesktopInput mapper;
  InputState input;
};

TEST_F(DesktopInputTest, PointerPositionsCountFromTheBottomLeft) {
  struct Case {
    int sdlX, sdlY;
    float x, y;
  };
  // y is 720 less SDL's y, so 10 from the top is 710, and the top edge gives 720 itself.
  for (const Case c : {Case{0, 0, 0, 720}, Case{0, 720, 0, 0}, Case{640, 360, 640, 360}, Case{1279, 10, 1279, 710}}) {
    mapper.Apply(Motion(c.sdlX, c.sdlY), input);
    EXPECT_FLOAT_EQ(input.mousePosition.x, c.x);
    EXPECT_FLOAT_EQ(input.mousePosition.y, c.y);
  }
}

TEST_F(DesktopInputTest, AHighDensityWindowScalesToDrawablePixels) {
  // First the window's units, then its pixels: the factor is 2, so (100, 60) becomes 200 across
  // and 120 down, which is 600 from the bottom.
  mapper.SetWindowSize(640, 360, 1280, 720);
  mapper.Apply(Motion(100, 60), input);
  EXPECT_FLOAT_EQ(input.mousePosition.x, 200);
  EXPECT_FLOAT_EQ(input.mousePosition.y, 720 - 120);
}

TEST_F(DesktopInputTest, TouchPhasesFollowPressMoveHoldRelease) {
  mapper.Apply(Button(SDL_MOUSEBUTTONDOWN, 100, 700), input);
  mapper.FinishFrame(input);
  ASSERT_EQ(input.touches.size(), 1u);
  EXPECT_EQ(input.touches[0].phase, TouchPhase::Began);
  EXPECT_EQ(input.touches[0].position, (Vector2{100, 20}));
  EXPECT_TRUE(input.mouseDown[0]);
  EXPECT_TRUE(input.mouseHeld[0]);

  input.BeginFrame();
  // From (100, 700) to (110, 690) in SDL's terms is from (100, 20) to (110, 30) here, so moving up
  // gives a positive delta.
  mapper.Apply(Motion(110, 690), input);
  mapper.FinishFrame(input);
  EXPECT_EQ(input.touches[0].phase, TouchPhase::Moved);
  EXPECT_EQ(input.touches[0].deltaPosition, (Vector2{10, 10}));
  EXPECT_FALSE(input.mouseDown[0]);

  input.BeginFrame();
  mapper.FinishFrame(input);
  EXPECT_EQ(input.touches[0].phase, TouchPhase::Stationary);

  input.BeginFrame();
  mapper.Apply(Button(SDL_MOUSEBUTTONUP, 110, 690), input);
  // The ended touch stays in the list for this frame so that it can be read, and is gone after the
  // next.
  mapper.FinishFrame(input);
  EXPECT_EQ(input.touches[0].phase, TouchPhase::Ended);
  EXPECT_TRUE(input.mouseUp[0]);
  EXPECT_FALSE(input.mouseHeld[0]);

  input.BeginFrame();
  mapper.FinishFrame(input);
  EXPECT_TRUE(input.touches.empty());
}

TEST_F(DesktopInputTest, AReleaseInThePressFrameWaitsForTheNextFrame) {
  EXPECT_TRUE(mapper.Apply(Button(SDL_MOUSEBUTTONDOWN, 5, 5), input));
  // False means not taken yet: the caller has to offer the same event again in the next frame, as
  // is done below.
  EXPECT_FALSE(mapper.Apply(Button(SDL_MOUSEBUTTONUP, 5, 5), input));
  EXPECT_TRUE(input.mouseHeld[0]);
  NextFrame();
  EXPECT_TRUE(mapper.Apply(Button(SDL_MOUSEBUTTONUP, 5, 5), input));
  EXPECT_TRUE(input.mouseUp[0]);
}

TEST_F(DesktopInputTest, OtherButtonsAreMouseOnlyAndLeaveTheTouchAlone) {
  mapper.Apply(Button(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT), input);
  mapper.FinishFrame(input);
  // Index 1 is the right button, though SDL numbers it 3, so the index is mapped and not counted
  // off.
  EXPECT_TRUE(input.mouseDown[1]);
  EXPECT_TRUE(input.touches.empty());
}

TEST_F(DesktopInputTest, KeysMapAndEscapeIsTheBackKey) {
  EXPECT_EQ(DesktopInput::MapKey(SDLK_ESCAPE), KeyCode::Escape);
  EXPECT_EQ(DesktopInput::MapKey(SDLK_AC_BACK), KeyCode::Escape);
  EXPECT_EQ(DesktopInput::MapKey(SDLK_a), KeyCode::A);
  EXPECT_EQ(DesktopInput::MapKey(SDLK_z), KeyCode::Z);
  EXPECT_EQ(DesktopInput::MapKey(SDLK_7), KeyCode::Alpha7);
  EXPECT_EQ(DesktopInput::MapKey(SDLK_F12), KeyCode::F12);
  EXPECT_EQ(DesktopInput::MapKey(SDLK_KP_ENTER), KeyCode::Return);
  EXPECT_EQ(DesktopInput::MapKey(SDLK_CAPSLOCK), KeyCode::None);

  mapper.Apply(Key(SDL_KEYDOWN, SDLK_ESCAPE), input);
  EXPECT_TRUE(input.keysDown.contains(KeyCode::Escape));
  EXPECT_FALSE(mapper.Apply(Key(SDL_KEYUP, SDLK_ESCAPE), input)) << "a tap within a frame is held for one";
  NextFrame();
  // Escape is still held, as its release was turned away above; the repeat flag keeps this
  // key-down out of keysDown.
  mapper.Apply(Key(SDL_KEYDOWN, SDLK_ESCAPE, true), input);
  EXPECT_FALSE(input.keysDown.contains(KeyCode::Escape)) << "key repeat is not a new press";
  mapper.Apply(Key(SDL_KEYUP, SDLK_ESCAPE), input);
  EXPECT_TRUE(input.keysUp.contains(KeyCode::Escape));
  EXPECT_FALSE(input.keysHeld.contains(KeyCode::Escape));
}

TEST_F(DesktopInputTest, TypedTextCollectsInOrderForOneFrame) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::snprintf(e.text.text, sizeof e.text.text, "%s", "Ra");
  EXPECT_TRUE(mapper.Apply(e, input));
  std::snprintf(e.text.text, sizeof e.text.text, "%s", "gn\xc3\xa6");  // an input method's composed character
  // Appended to the text of the event before; the composed character's two bytes come through
  // unchanged.
  mapper.Apply(e, input);
  EXPECT_EQ(input.inputString, "Ragn\xc3\xa6");
  NextFrame();
  EXPECT_EQ(input.inputString, "");
}

TEST_F(DesktopInputTest, TheWheelTowardsTheUserScrollsContentUp) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = -1;
  e.wheel.preciseY = -1.0f;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  mapper.Apply(e, input);
  EXPECT_FLOAT_EQ(input.scrollDelta, DesktopInput::kWheelPixels);
  e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  // The flipped direction turns the sign, so this adds the opposite amount and the frame's sum
  // returns to zero.
  mapper.Apply(e, input);
  EXPECT_FLOAT_EQ(input.scrollDelta, 0.0f);
}

}  // namespace
}  // namespace platform
