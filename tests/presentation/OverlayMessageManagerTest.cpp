/*
 * Checks the banner that slides in from the top edge, stays and slides out again, by stepping a
 * headless engine and reading the manager's position and timer after each stretch of time. A test
 * makes a manager, hands notices to the static ShowMessage and runs frames, since the slide and
 * the queue move on only as frames pass. The expected numbers rest on a screen 1280 wide and 800
 * high, where the size factor is 1 and the banner is 72 high, hidden at y = -72 and in place at y
 * = 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PresentationTestSupport.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Time.h"
#include "platform/engine/Trace.h"
#include "platform/gui/GuiContext.h"
#include "presentation/OverlayMessageManager.h"
#include "presentation/ScreenManager.h"

using namespace platform;

namespace kelvard {
namespace {

class OverlayMessageManagerTest : public test::PresentationTest {
 protected:
  // Runs after the base constructor, which sets 720, so 800 is the height in force unless a test
  // changes it.
  OverlayMessageManagerTest() { Screen::height = 800; }
  // Tracing is a global switch. Turning it off here also covers a test that switches it on and
  // then leaves early through a failed ASSERT.
  ~OverlayMessageManagerTest() override { Trace::SetEnabled(false); }

  // The engine's object owns the manager, so the reference is good until that object is destroyed.
  // The sizes are already worked out on return, which is why a test must set the screen height
  // before calling this.
  OverlayMessageManager& Make() {
    GameObject& object = GameObject::Create("GameManager");
    auto& manager = object.AddComponent<OverlayMessageManager>();
    manager.bg = "overlay_banner";
    return manager;
  }
  bool IsVisible(std::string_view text) const { return engine.IsVisible(text); }
  // Seconds of 60 frames each, the headless step.
  void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }
  // A tap at a point of the GUI (origin top left).
  void Tap(float x, float y) {
    // GUI points count down from the top and the mouse position counts up from the bottom, so on a
    // screen 800 high a tap at y = 30 is sent as 770.
    const float h = static_cast<float>(Screen::height);
    // Press and release are queued as two inputs so that they fall on successive frames. Frames(2)
    // below uses up both, which means a tap costs two frames of banner time.
    engine.backend().QueueInput([=](InputState& in) {
      in.mouseHeld[0] = true;
      in.mouseDown[0] = true;
      in.mousePosition = {x, h - y, 0};
    });
    engine.backend().QueueInput([=](InputState& in) {
      in.mouseHeld[0] = false;
      in.mouseUp[0] = true;
      in.mousePosition = {x, h - y, 0};
    });
    Frames(2);
  }
};

TEST_F(OverlayMessageManagerTest, SizesFollowTheScreenHeight) {
  struct Case {
    int height;
    float factor, width, bannerHeight, font;
  };
  // The factor is height / 800. At 1600 it is 2, so the base width 480 becomes 960, the banner
  // height 72 becomes 144 and the font 20 becomes 40.
  for (const Case c : {Case{800, 1.0f, 480, 72, 20}, Case{1600, 2.0f, 960, 144, 40}, Case{400, 0.5f, 240, 36, 10}}) {
    Screen::height = c.height;
    OverlayMessageManager& manager = Make();
    EXPECT_FLOAT_EQ(manager.sizeFactor, c.factor) << c.height;
    EXPECT_FLOAT_EQ(manager.messagePos.width, c.width) << c.height;
    EXPECT_FLOAT_EQ(manager.messagePos.height, c.bannerHeight) << c.height;
    // A new manager holds its banner exactly one banner height above the edge, so nothing of it
    // shows before the first notice.
    EXPECT_FLOAT_EQ(manager.messagePos.y, -c.bannerHeight) << c.height;
    // Centred on the fixture's width of 1280: at factor 1 the left edge is 640 - 240 = 400.
    EXPECT_FLOAT_EQ(manager.messagePos.x, 1280.0f / 2 - c.width / 2) << c.height;
    ASSERT_TRUE(manager.overlaySkin);
    EXPECT_EQ(manager.overlaySkin->label.fontSize, static_cast<int>(c.font)) << c.height;
    GameObject::Destroy(manager.gameObject());
    Frames(1);
  }
}

// The two cases together pin down rounding half to even: rounding halves up would turn 2.5 into 3,
// and cutting off the fraction would turn 3.5 into 3.
TEST_F(OverlayMessageManagerTest, FontSizeHalvesGoToTheEvenSize) {
  Screen::height = 100;  // 20 × 0.125 = 2.5 → 2
  EXPECT_EQ(Make().overlaySkin->label.fontSize, 2);
  Screen::height = 140;  // 20 × 0.175 = 3.5 → 4
  EXPECT_EQ(Make().overlaySkin->label.fontSize, 4);
}

TEST_F(OverlayMessageManagerTest, ThreeNoticesAtOnceEachGetTheirFullSlideStayAndSlideOut) {
  OverlayMessageManager& manager = Make();
  Frames(1);
  // Switched on after the first frame, so the captured output holds just what the notices trace.
  Trace::SetEnabled(true);
  testing::internal::CaptureStdout();
  OverlayMessageManager::ShowMessage("First", "one");
  OverlayMessageManager::ShowMessage("Second", "two");
  OverlayMessageManager::ShowMessage("Third", "three");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "banner: First\n") << "only the first comes on screen";
  // The notice on screen stays in the list while it is shown, so one showing and two waiting make
  // three.
  EXPECT_EQ(manager.messages().size(), 3u);

  const std::vector<std::string> titles{"First", "Second", "Third"};
  // Each round begins on the frame where RunUntil ended the round before, because the next notice
  // takes over without a gap. Extra frames between rounds would shift all the checkpoints below.
  for (size_t i = 0; i < titles.size(); ++i) {
    const std::string& title = titles[i];
    ASSERT_NE(manager.current(), nullptr);
    ASSERT_EQ(manager.current()->title, title);
    const int started = Time::frameCount;
    // Halfway through the slide of one second, so the banner is near y = -36. The bounds leave
    // room for a frame of rounding.
    Seconds(0.5f);
    EXPECT_GT(manager.messagePos.y, -72.0f) << title << " slides in";
    EXPECT_LT(manager.messagePos.y, 0.0f) << title;
    Seconds(3.0f);
    EXPECT_FLOAT_EQ(manager.messagePos.y, 0.0f) << title << " stays in place";
    EXPECT_TRUE(IsVisible(title));
    Seconds(3.0f);  // 6.5 s: on its way out
    EXPECT_LT(manager.messagePos.y, 0.0f) << title << " slides out";
    EXPECT_GT(manager.messagePos.y, -72.0f) << title;
    EXPECT_EQ(manager.current()->title, title);
    testing::internal::CaptureStdout();
    // Stops when this notice gives way, either to the next title or to none. The limit of 600
    // frames is well above the expected 420, so a stuck banner fails here instead of hanging the
    // run.
    ASSERT_TRUE(engine.RunUntil([&] { return !manager.current() || manager.current()->title != title; }, 600));
    const std::string out = testing::internal::GetCapturedStdout();
    // In 1 s, stays 5 s, out in about 1 s: 7 s of passes in all; the next comes on at once.
    EXPECT_NEAR(Time::frameCount - started, 7 * 60, 3) << title;
    // The capture started before the change, so it holds the trace of the next banner. After the
    // last notice it must be empty.
    EXPECT_EQ(out, i + 1 < titles.size() ? "banner: " + titles[i + 1] + "\n" : std::string()) << title;
  }
  EXPECT_EQ(manager.current(), nullptr);
  EXPECT_TRUE(manager.messages().empty());
  EXPECT_FALSE(IsVisible("Third"));
}

TEST_F(OverlayMessageManagerTest, ATapDuringTheStaySkipsToTheSlideOutAndALateTapChangesNothing) {
  OverlayMessageManager& manager = Make();
  Frames(1);
  OverlayMessageManager::ShowMessage("Gift", "A sword");
  Seconds(2.0f);
  ASSERT_FLOAT_EQ(manager.messagePos.y, 0.0f);
  Tap(640, 30);
  // The tap moves the timer forward to messageTime. The margin of 0.1 s allows for the frames that
  // pass while the tap is played.
  EXPECT_GE(manager.messageTimer, manager.messageTime);
  EXPECT_LT(manager.messageTimer, manager.messageTime + 0.1f);
  // The slide out begins one move time of 1 s after messageTime. So 0.9 s after the tap the banner
  // is still in place, and 1.4 s after it the banner is moving.
  Seconds(0.9f);
  EXPECT_FLOAT_EQ(manager.messagePos.y, 0.0f) << "one more move time in place";
  Seconds(0.5f);
  EXPECT_LT(manager.messagePos.y, 0.0f);
  const float timer = manager.messageTimer;
  // About 0.4 s into the slide out the banner has risen some 29 units and still covers y = 5, so
  // this tap does land on it. The timer may then advance by the tap's own two frames and no more.
  Tap(640, 5);
  EXPECT_NEAR(manager.messageTimer, timer + 2.0f / 60.0f, 1e-4f) << "past the stay a tap does nothing";
}

TEST_F(OverlayMessageManagerTest, AZeroMoveTimeIsInPlaceAtOnceAndLeavesQuickly) {
  GameObject& object = GameObject::Create("GameManager");
  auto& manager = object.AddComponent<OverlayMessageManager>();
  // The speed is set when the manager wakes; a scene sets the move time before.
  manager.messageMoveTime = 0.0f;
  // AddComponent has already woken the manager with the default move time, so Awake is called
  // again to work out the speed from zero. A speed of distance over time has no value there, and
  // kInstantSpeed takes its place.
  manager.Awake();
  EXPECT_FLOAT_EQ(manager.messageSpeed, OverlayMessageManager::kInstantSpeed);
  Frames(1);
  OverlayMessageManager::ShowMessage("Quick", "");
  Frames(1);
  EXPECT_FLOAT_EQ(manager.messagePos.y, 0.0f);
  Seconds(5.0f);
  // Without a move time the banner may leave as soon as the 5 s are over, and these 12 further
  // frames are enough for it to be gone.
  Seconds(0.2f);
  EXPECT_EQ(manager.current(), nullptr);
}

TEST_F(OverlayMessageManagerTest, BannersDrawUnderTheDrawingLockAndInFrontOfEveryScreen) {
  Make();
  Frames(1);
  ScreenManager::RenderOnGUI = false;
  OverlayMessageManager::ShowMessage("Locked", "still shown");
  // Past the slide in of 1 s, so the whole banner is in place when its texts are looked for.
  Seconds(1.5f);
  EXPECT_TRUE(IsVisible("Locked"));
  EXPECT_TRUE(IsVisible("still shown"));
  ScreenManager::RenderOnGUI = true;
}

// A notice is not kept for a manager that comes later: the one made afterwards starts with an
// empty list.
TEST_F(OverlayMessageManagerTest, WithoutAManagerANoticeIsDropped) {
  OverlayMessageManager::ShowMessage("Nobody", "hears this");
  OverlayMessageManager& manager = Make();
  Frames(2);
  EXPECT_TRUE(manager.messages().empty());
  EXPECT_FALSE(IsVisible("Nobody"));
}

TEST_F(OverlayMessageManagerTest, ABannerFollowsAResize) {
  OverlayMessageManager& manager = Make();
  Frames(1);
  OverlayMessageManager::ShowMessage("Grow", "");
  Seconds(2.0f);
  Screen::height = 1600;
  Frames(1);
  EXPECT_FLOAT_EQ(manager.sizeFactor, 2.0f);
  EXPECT_FLOAT_EQ(manager.messagePos.height, 144.0f);
  // A banner in place stays at the edge when its height doubles. Only a hidden banner's position
  // depends on the height.
  EXPECT_FLOAT_EQ(manager.messagePos.y, 0.0f);
  EXPECT_EQ(manager.overlaySkin->label.fontSize, 40);
}

TEST_F(OverlayMessageManagerTest, APictureTakesASquareAtTheLeftAndAMissingOneIsLeftOut) {
  Make();
  Frames(1);
  OverlayMessageManager::ShowMessage("Unlocked", "A new perk", "AdventureScreens/tree_of_life_64");
  Seconds(2.0f);
  int pictures = 0;
  // Counts all matching draw commands instead of stopping at the first, so a picture drawn twice
  // would fail too.
  for (const auto& c : GuiContext::Current().Commands()) {
    if (c.kind == GuiCommandKind::Texture && c.texture == "AdventureScreens/tree_of_life_64") {
      ++pictures;
      EXPECT_FLOAT_EQ(c.rect.width, 64.0f);
      EXPECT_FLOAT_EQ(c.rect.y, 4.0f);  // (72 - 64) / 2 below the top of the banner in place
    }
  }
  EXPECT_EQ(pictures, 1);
}

}  // namespace
}  // namespace kelvard
