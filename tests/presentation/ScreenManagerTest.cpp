/*
 * Checks the screen manager's drawing lock, font scale, GUI skin, brightness tint, world hiding,
 * drag scrolling and screen set-up. Most tests create a manager as a component in a test scene,
 * and static calls then reach it as the current instance; the lock and world hiding work without
 * one. Stored settings are read at creation, so tests write them before calling Make(). Later
 * changes come in through direct calls, a raised brightness event or the frames that are run.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PresentationTestSupport.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Resources.h"
#include "presentation/PostProcessingController.h"
#include "presentation/ScreenManager.h"

using namespace platform;

namespace kelvard {
namespace {

// Assigning false locks and assigning true releases. The count never passes 1 and never drops
// below 0, so code that locks twice needs only one release, and a surplus release cannot cancel a
// later lock.
TEST(ScreenManagerLockTest, RepeatedLocksDoNotCountAndOneReleaseFreesDrawing) {
  struct Case {
    const char* name;
    std::vector<bool> writes;
    bool render;
    int count;
  };
  const std::vector<Case> cases{
      {"lock", {false}, false, 1},
      {"lock, lock, release", {false, false, true}, true, 0},
      {"release while unlocked", {true, true}, true, 0},
      {"lock, release, release", {false, true, true}, true, 0},
      {"lock, release, lock", {false, true, false}, false, 1},
  };
  for (const auto& c : cases) {
    ScreenManager::RenderLock lock;
    for (bool w : c.writes) lock = w;
    EXPECT_EQ(static_cast<bool>(lock), c.render) << c.name;
    EXPECT_EQ(lock.lockCount(), c.count) << c.name;
  }
}

class ScreenManagerTest : public test::PresentationTest {
 protected:
  ScreenManager& Make() { return GameObject::Create("ScreenManager").AddComponent<ScreenManager>(); }
};

TEST_F(ScreenManagerTest, CreationReleasesTheLockAndReadsTheStoredFontScaleUnclamped) {
  // The lock is static and may still be held from before; a new manager must free it or nothing
  // would be drawn.
  ScreenManager::RenderOnGUI = false;
  PlayerSettings::SetFloat("fontscale", 0.1f);
  ScreenManager& sm = Make();
  EXPECT_TRUE(ScreenManager::RenderOnGUI);
  EXPECT_EQ(ScreenManager::Instance(), &sm);
  EXPECT_FLOAT_EQ(ScreenManager::currentFontScale, 0.1f);
  // The stored 0.1 is taken as it is, but the first change goes through the limits: a step down
  // from 0.1 still lands above the maximum and is cut to 0.045.
  sm.DecreaseFontScale();
  EXPECT_FLOAT_EQ(ScreenManager::currentFontScale, 0.045f);
}

TEST_F(ScreenManagerTest, WithoutAStoredScaleThePlatformDefaultIsUsed) {
  Make();
  EXPECT_FLOAT_EQ(ScreenManager::currentFontScale, 0.03f);
}

TEST_F(ScreenManagerTest, FontScaleIsClampedStoredAndSizesTheSkinsStyles) {
  ScreenManager& sm = Make();
  Screen::height = 1080;
  struct Case {
    float asked;
    float stored;
    int fontSize;
  };
  // The scale is kept within 0.02 to 0.045 and multiplied by the screen height, and the product is
  // rounded up: 0.03 x 1080 = 32.4 gives 33, where ordinary rounding would give 32. The height is
  // fixed at 1080 first because the sizes depend on it.
  const std::vector<Case> cases{{0.05f, 0.045f, 49}, {0.01f, 0.02f, 22}, {0.03f, 0.03f, 33}, {0.025f, 0.025f, 27}};
  for (const auto& c : cases) {
    sm.SetFontScale(c.asked);
    EXPECT_FLOAT_EQ(ScreenManager::currentFontScale, c.stored) << c.asked;
    EXPECT_FLOAT_EQ(PlayerSettings::GetFloat("fontscale"), c.stored) << c.asked;
    EXPECT_EQ(sm.fontSize, c.fontSize) << c.asked;
  }
  sm.SetFontScale(0.045f);
  // Already at the maximum, a step up changes nothing.
  sm.IncreaseFontScale();
  EXPECT_FLOAT_EQ(ScreenManager::currentFontScale, 0.045f);

  // The scale was set while no skin was held, so SetSkin must apply the current size, 49, to the
  // styles as it loads them. Once a skin is held, SetFontScale resizes it at once, as the change
  // to 22 shows.
  sm.SetSkin();
  ASSERT_NE(sm.guiSkin, nullptr);
  for (const char* style : {"label", "button", "adventureText", "title", "btn_8x1", "button8x1black_selected",
                            "button10x1black"}) {
    EXPECT_EQ(sm.guiSkin->GetStyle(style).fontSize, 49) << style;
  }
  sm.SetFontScale(0.02f);
  EXPECT_EQ(sm.guiSkin->GetStyle("title").fontSize, 22);
}

// SetGUISkin keeps a skin that is already held, while SetSkin looks up lookupSkin again. When that
// name is missing, guiSkin768 takes its place with a log line, and GUI::skin follows the manager's
// skin in both cases.
TEST_F(ScreenManagerTest, SkinLoadsOnceAndFallsBackWhenMissing) {
  test::LogCapture log;
  ScreenManager& sm = Make();
  ScreenManager::SetGUISkin();
  ASSERT_NE(sm.guiSkin, nullptr);
  EXPECT_EQ(sm.guiSkin->name, "guiSkinGlobal");
  EXPECT_EQ(GUI::skin, sm.guiSkin);
  const auto first = sm.guiSkin;
  ScreenManager::SetGUISkin();
  EXPECT_EQ(sm.guiSkin, first);  // not loaded again

  sm.lookupSkin = "guiSkinMissing";
  sm.SetSkin();
  EXPECT_TRUE(log.Contains("Could not find guiskin guiSkinMissing, using default"));
  ASSERT_NE(sm.guiSkin, nullptr);
  EXPECT_EQ(sm.guiSkin->name, "guiSkin768");
  EXPECT_EQ(GUI::skin, sm.guiSkin);
}

TEST_F(ScreenManagerTest, WithNeitherSkinTheOneHeldStaysCurrent) {
  test::TempDir empty;
  ScreenManager& sm = Make();
  // The resource root is shared by the whole process, so it is put back right after the one call
  // that needs an empty folder. The manager held no skin before, so what stays current here is
  // null.
  Resources::SetRoot(empty.path());
  sm.SetSkin();
  Resources::SetRoot(test::ShippedDataRoot());
  EXPECT_EQ(sm.guiSkin, nullptr);
  EXPECT_EQ(GUI::skin, nullptr);
}

// With nothing saved the brightness counts as 0.75. The setting is read when a manager is created,
// so a second one is made after saving 0.
TEST_F(ScreenManagerTest, TheTintStartsFromTheSavedBrightness) {
  EXPECT_EQ(Make().brightnessTint, PostProcessingController::CurrentBrightnessTint(0.75f));  // nothing saved
  PlayerSettings::SetFloat("brightness", 0.0f);
  EXPECT_EQ(Make().brightnessTint, PostProcessingController::minBrightnessColor);
}

TEST_F(ScreenManagerTest, BrightnessNoticesTintGuiColoursWhileEnabled) {
  PlayerSettings::SetFloat("brightness", 1.0f);
  ScreenManager& sm = Make();
  // Full brightness gives a white tint, and multiplying by white leaves a colour as it was.
  EXPECT_EQ(sm.GuiColor({0.5f, 0.5f, 0.5f, 1}), (Color{0.5f, 0.5f, 0.5f, 1}));
  PostProcessingController::OnBrightnessChanged.Raise(0.0f);
  EXPECT_EQ(sm.brightnessTint, PostProcessingController::minBrightnessColor);
  // The tint multiplies the colour channels: red 1 becomes 0.16 and green 0.5 becomes 0.065, half
  // of the tint's 0.13. Alpha keeps its 0.5, so darkening does not make the GUI more transparent.
  const Color tinted = sm.GuiColor({1, 0.5f, 1, 0.5f});
  EXPECT_FLOAT_EQ(tinted.r, 0.16f);
  EXPECT_FLOAT_EQ(tinted.g, 0.065f);
  EXPECT_FLOAT_EQ(tinted.a, 0.5f);
  // A disabled manager does not receive the event, so the raise to 1 leaves the dark tint in
  // place. After enabling it listens again, and 7 is treated as 1, which is white.
  sm.SetEnabled(false);
  PostProcessingController::OnBrightnessChanged.Raise(1.0f);
  EXPECT_EQ(sm.brightnessTint, PostProcessingController::minBrightnessColor);
  sm.SetEnabled(true);
  PostProcessingController::OnBrightnessChanged.Raise(7.0f);  // receivers clamp
  EXPECT_EQ(sm.brightnessTint, Color::white());
}

class WorldHidingTest : public ScreenManagerTest {
 protected:
  // Hiding looks for the camera tagged as main, so passing false makes one that it must ignore.
  // The near plane of 0.5 gives the hidden far plane its expected value of 0.6, just beyond it.
  Camera& MakeCamera(const std::string& name, float farClip, bool main = true) {
    GameObject& o = GameObject::Create(name);
    if (main) o.tag = "MainCamera";
    Camera& c = o.AddComponent<Camera>();
    c.nearClipPlane = 0.5f;
    c.farClipPlane = farClip;
    return c;
  }
  // The hidden camera is remembered in static state that outlives a test, so it is released here;
  // otherwise the next test would start with a hidden world.
  void TearDown() override {
    while (ScreenManager::IsWorldHidden()) ScreenManager::ShowWorld();
  }
};

TEST_F(WorldHidingTest, HideTwiceKeepsTheFirstFarClipAndShowRestoresIt) {
  test::LogCapture log;
  Camera& cam = MakeCamera("Main Camera", 400);
  ScreenManager::HideWorld();
  EXPECT_TRUE(ScreenManager::IsWorldHidden());
  EXPECT_FLOAT_EQ(cam.farClipPlane, 0.6f);
  EXPECT_TRUE(log.Contains("Hide world from cam Main Camera 400"));
  // By now the camera's far plane is 0.6. Saving it again would lose the 400 and leave the world
  // hidden after ShowWorld.
  ScreenManager::HideWorld();
  EXPECT_FLOAT_EQ(ScreenManager::HiddenFarClipPlane(), 400);
  ScreenManager::ShowWorld();
  EXPECT_FALSE(ScreenManager::IsWorldHidden());
  EXPECT_FLOAT_EQ(cam.farClipPlane, 400);
  ScreenManager::ShowWorld();  // nothing hidden: only a warning
  EXPECT_FLOAT_EQ(cam.farClipPlane, 400);
}

// Only one camera is remembered. Hiding with a new main camera replaces the record, so a single
// ShowWorld restores 800 on the second and empties the record, while the first stays at 0.6.
TEST_F(WorldHidingTest, HidingANewMainCameraForgetsTheFirst) {
  Camera& first = MakeCamera("First", 300);
  ScreenManager::HideWorld();
  first.gameObject().tag = "Untagged";
  Camera& second = MakeCamera("Second", 800);
  ScreenManager::HideWorld();
  ScreenManager::ShowWorld();
  EXPECT_FLOAT_EQ(second.farClipPlane, 800);
  EXPECT_FLOAT_EQ(first.farClipPlane, 0.6f);  // not restored
  EXPECT_FALSE(ScreenManager::IsWorldHidden());
}

TEST_F(WorldHidingTest, NoMainCameraOrADestroyedOneCountsAsNothingHidden) {
  MakeCamera("Side", 300, false);
  ScreenManager::HideWorld();
  EXPECT_FALSE(ScreenManager::IsWorldHidden());

  Camera& cam = MakeCamera("Main", 300);
  ScreenManager::HideWorld();
  EXPECT_TRUE(ScreenManager::IsWorldHidden());
  // The record still exists but its camera is gone. That must count as not hidden, and the
  // ShowWorld that follows must cope with having no camera to restore.
  GameObject::Destroy(cam.gameObject());
  Frames(1);
  EXPECT_FALSE(ScreenManager::IsWorldHidden());
  ScreenManager::ShowWorld();
}

TEST_F(ScreenManagerTest, ScrollPositionFollowsADragInsideTheArea) {
  ScreenManager& sm = Make();
  Screen::height = 600;
  InputState& input = Input::state();
  const Rect area{100, 100, 200, 300};  // GUI y 100..400 is pointer y 500..200
  const auto at = [&](float x, float y, bool held) {
    input.mousePosition = {x, y, 0};
    input.mouseHeld[0] = held;
  };
  struct Case {
    const char* name;
    Vector3 pointer;
    bool held;
    bool heldLastFrame;
    float lastY;
    Vector2 old;
    float contentHeight;
    float expected;
  };
  // While the button is held, the pointer's rise is added to the old position: 300 - 280 = 20
  // turns 50 into 70. The result is kept between 0 and content height less area height, so 695 +
  // 20 stops at 1000 - 300 = 700. The upper limit is applied last, so content of 100 gives -200.
  // Points on the edge count as outside, and the first frame of a drag adds no movement but is
  // still limited.
  const std::vector<Case> cases{
      {"not held", {150, 300, 0}, false, true, 280, {0, 50}, 1000, 50},
      {"on the left edge", {100, 300, 0}, true, true, 280, {0, 50}, 1000, 50},
      {"on the top edge", {150, 500, 0}, true, true, 280, {0, 50}, 1000, 50},
      {"first frame of a drag", {150, 300, 0}, true, false, 280, {0, 50}, 1000, 50},
      {"finger moves up", {150, 300, 0}, true, true, 280, {0, 50}, 1000, 70},
      {"past the top", {150, 300, 0}, true, true, 380, {0, 50}, 1000, 0},
      {"past the bottom", {150, 300, 0}, true, true, 280, {0, 695}, 1000, 700},
      {"content shorter than the area", {150, 300, 0}, true, false, 0, {0, 10}, 100, -200},
  };
  for (const auto& c : cases) {
    at(c.pointer.x, c.pointer.y, c.held);
    // The manager's record of the previous frame is written by hand, so a single call behaves like
    // the middle of a drag without running frames.
    sm.wasMouseDownLastFrame = c.heldLastFrame;
    sm.lastMousePos = {c.pointer.x, c.lastY, 0};
    const Vector2 result = ScreenManager::GetScrollPos({3, c.old.y}, area, {}, c.contentHeight);
    EXPECT_FLOAT_EQ(result.y, c.expected) << c.name;
    EXPECT_FLOAT_EQ(result.x, 3) << c.name;
  }
  // The input state is global, so the button is let go before the test ends.
  at(0, 0, false);
}

TEST_F(ScreenManagerTest, PointerIsRecordedAtTheEndOfEveryFrame) {
  ScreenManager& sm = Make();
  engine.backend().QueueInput([](InputState& in) {
    in.mouseHeld[0] = true;
    in.mousePosition = {40, 60, 0};
  });
  Frames(2);
  EXPECT_TRUE(sm.wasMouseDownLastFrame);
  EXPECT_EQ(sm.lastMousePos, (Vector3{40, 60, 0}));
  engine.backend().QueueInput([](InputState& in) {
    in.mouseHeld[0] = false;
    in.mousePosition = {90, 90, 0};
  });
  Frames(1);
  EXPECT_FALSE(sm.wasMouseDownLastFrame);
  // The button state follows the release, but the position is recorded only while the button is
  // held: it stays at the last held point instead of moving to (90, 90).
  EXPECT_EQ(sm.lastMousePos, (Vector3{40, 60, 0}));
}

// Creation alone is not relied on: targetFrameRate is set after Make() and must still be used, so
// the settings are applied in the first frame.
TEST_F(ScreenManagerTest, FirstFrameTurnsToLandscapeAndSetsTheFrameRate) {
  Screen::orientation = ScreenOrientation::Portrait;
  ScreenManager& sm = Make();
  sm.targetFrameRate = 30;
  Frames(1);
  EXPECT_EQ(Screen::orientation, ScreenOrientation::LandscapeLeft);
  EXPECT_FALSE(Screen::autorotateToPortrait);
  EXPECT_TRUE(Screen::autorotateToLandscapeRight);
  EXPECT_EQ(Application::targetFrameRate, 30);
}

TEST_F(ScreenManagerTest, BoundsBecomeTheScreenRectangleBetweenTheirCorners) {
  Screen::width = 800;
  Screen::height = 600;
  GameObject& o = GameObject::Create("Cam");
  o.tag = "MainCamera";
  Camera& cam = o.AddComponent<Camera>();
  cam.orthographic = true;
  cam.orthographicSize = 5;
  // An orthographic size of 5 shows 10 units over 600 pixels, 60 pixels a unit. The corners lie 1
  // unit either side of the centre, so x runs from 400 - 60 = 340 to 460 and y from 240 to 360.
  const Rect r = ScreenManager::BoundsToScreenRect({{0, 0, 10}, {1, 1, 1}});
  EXPECT_NEAR(r.x, 340, 1e-3);
  EXPECT_NEAR(r.y, 240, 1e-3);
  EXPECT_NEAR(r.width, 120, 1e-3);
  EXPECT_NEAR(r.height, 120, 1e-3);
}

}  // namespace
}  // namespace kelvard
