/*
 * Drives the immediate-mode GUI with hand-made pointer input and checks clicks, clipping,
 * scrolling, depth order, colours and group balance. Each test hands a GuiInput and a drawing
 * lambda to Pass, which runs the lambda between BeginPass and EndPass; the test then looks at what
 * the controls returned or at the recorded draw commands. The current GuiContext and the GUI
 * settings are shared by all tests, so the fixture resets the context before and after each one. A
 * press and its release usually fall in separate passes, so the order of the Pass calls matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/gui/GUI.h"
#include "platform/gui/GuiContext.h"
#include "PlatformTestSupport.h"

using namespace platform;

namespace {

class GuiImmediateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Debug::SetEcho(false);
    GuiContext::Current().Reset();
  }
  void TearDown() override { GuiContext::Current().Reset(); }

  // Runs one pass with the given pointer state.
  void Pass(const GuiInput& input, const std::function<void()>& draw) {
    // The lambda runs exactly once per pass, so a counter raised inside it counts clicks directly.
    auto& c = GuiContext::Current();
    c.BeginPass(input);
    draw();
    c.EndPass();
  }

  // down is the held state, while pressed and released mark the change within this frame. The 800
  // by 600 screen is also the clip expected for controls outside any group.
  static GuiInput Pointer(Vector2 p, bool down, bool pressed, bool released) {
    GuiInput in;
    in.screenSize = {800, 600};
    in.pointer = p;
    in.pointerDown = down;
    in.pointerPressed = pressed;
    in.pointerReleased = released;
    return in;
  }
  // The default point (-1, -1) lies off the screen, so it touches no control.
  static GuiInput Idle(Vector2 p = {-1, -1}) { return Pointer(p, false, false, false); }
  static GuiInput Press(Vector2 p) { return Pointer(p, true, true, false); }
  static GuiInput Hold(Vector2 p) { return Pointer(p, true, false, false); }
  static GuiInput Release(Vector2 p) { return Pointer(p, false, false, true); }

  const std::vector<GuiDrawCommand>& Commands() { return GuiContext::Current().Commands(); }
};

// Covers x 100 to 300 and y 100 to 150. The far edges do not belong to it.
const Rect kOk{100, 100, 200, 50};

TEST_F(GuiImmediateTest, ButtonReportsAClickOnReleaseAfterAPressInside) {
  std::vector<bool> results;
  // Adds one entry per pass, so the index in results is the number of the pass; only the fourth,
  // the release, may be true.
  const auto draw = [&] { results.push_back(GUI::Button(kOk, "OK")); };
  Pass(Idle(), draw);
  Pass(Press({150, 120}), draw);
  Pass(Hold({160, 125}), draw);
  Pass(Release({170, 130}), draw);
  Pass(Idle({170, 130}), draw);
  EXPECT_EQ(results, (std::vector<bool>{false, false, false, true, false}));
}

TEST_F(GuiImmediateTest, PressAndReleaseMustBothLieInsideTheButton) {
  struct Case {
    const char* name;
    Vector2 press;
    Vector2 release;
    bool clicked;
  };
  // Against kOk, x 290 is inside, 350 is past the right edge, and 300 is exactly on that edge and
  // counts as outside.
  const std::vector<Case> cases{
      {"inside, inside", {150, 120}, {290, 140}, true},
      {"inside, released outside", {150, 120}, {350, 120}, false},
      {"outside, released inside", {50, 50}, {150, 120}, false},
      {"on the far edge (outside)", {300, 120}, {300, 120}, false},
  };
  for (const auto& c : cases) {
    // Without this reset, a press left over from one case could affect the next.
    GuiContext::Current().Reset();
    bool clicked = false;
    // The button call must stand left of the ||. The other way round, a true clicked would skip
    // the call and the button would no longer be drawn.
    const auto draw = [&] { clicked = GUI::Button(kOk, "OK") || clicked; };
    Pass(Idle(), draw);
    Pass(Press(c.press), draw);
    Pass(Release(c.release), draw);
    EXPECT_EQ(clicked, c.clicked) << c.name;
  }
}

TEST_F(GuiImmediateTest, TapWithinOneFrameOnAButtonNotDrawnBefore) {
  bool clicked = false;
  // Pressed and released are both set while down is false: the whole tap fell between two frames.
  // There is no idle pass first, so the button must answer without having been drawn before.
  Pass(Pointer({150, 120}, false, true, true), [&] { clicked = GUI::Button(kOk, "OK"); });
  EXPECT_TRUE(clicked);
}

TEST_F(GuiImmediateTest, OverlappingButtonsOnlyTheOneOnTopClicks) {
  // Whichever is drawn first, the lower depth is on top and takes the click.
  for (bool topFirst : {true, false}) {
    GuiContext::Current().Reset();
    int top = 0;
    int below = 0;
    const auto draw = [&] {
      const auto drawTop = [&] {
        GUI::depth = -5;
        if (GUI::Button(kOk, "Top")) ++top;
      };
      const auto drawBelow = [&] {
        GUI::depth = 5;
        if (GUI::Button(kOk, "Below")) ++below;
      };
      if (topFirst) {
        drawTop();
        drawBelow();
      } else {
        // Here Below is asked before Top has been drawn in the same pass, so draw order alone
        // cannot settle who gets the click. The idle pass has already shown both buttons by the
        // time of the press.
        drawBelow();
        drawTop();
      }
      GUI::depth = 0;
    };
    Pass(Idle(), draw);
    Pass(Press({150, 120}), draw);
    Pass(Release({150, 120}), draw);
    EXPECT_EQ(top, 1) << "top drawn first: " << topFirst;
    EXPECT_EQ(below, 0) << "top drawn first: " << topFirst;
  }
}

TEST_F(GuiImmediateTest, DisabledButtonNeverClicks) {
  bool clicked = false;
  const auto draw = [&] {
    GUI::enabled = false;
    clicked = GUI::Button(kOk, "OK") || clicked;
    GUI::enabled = true;
  };
  Pass(Idle(), draw);
  Pass(Press({150, 120}), draw);
  Pass(Release({150, 120}), draw);
  // A queued press must be refused like the pointer click above.
  GuiContext::Current().QueuePress("OK");
  Pass(Idle(), draw);
  EXPECT_FALSE(clicked);
  // The button is still drawn, only marked as disabled. One command after four passes also shows
  // that the list holds the latest pass alone.
  ASSERT_EQ(Commands().size(), 1u);
  EXPECT_FALSE(Commands()[0].enabled);
}

TEST_F(GuiImmediateTest, QueuedPressHitsTheFirstVisibleButtonWithThatExactCaptionInTheNextPass) {
  std::vector<std::string> clicked;
  const auto draw = [&] {
    // Clipped away entirely by its group: not visible, so not pressed.
    GUI::BeginGroup({0, 0, 50, 50});
    // The group ends at x 50 and this button starts at x 60, so no part of it is left.
    if (GUI::Button({60, 0, 40, 20}, "Play")) clicked.push_back("hidden Play");
    GUI::EndGroup();
    // This caption differs by case and the next by a trailing space. Both are drawn before the
    // real match, so a looser comparison would click one of them first.
    if (GUI::Button({0, 100, 40, 20}, "play")) clicked.push_back("play");
    if (GUI::Button({0, 200, 40, 20}, "Play ")) clicked.push_back("Play ");
    if (GUI::Button({0, 300, 40, 20}, "Play")) clicked.push_back("first Play");
    if (GUI::Button({0, 400, 40, 20}, "Play")) clicked.push_back("second Play");
  };
  auto& context = GuiContext::Current();
  context.QueuePress("Play");
  EXPECT_TRUE(context.PendingPress().has_value());
  Pass(Idle(), draw);
  EXPECT_EQ(clicked, std::vector<std::string>{"first Play"});
  EXPECT_TRUE(context.LastQueuedPressHit());
  EXPECT_FALSE(context.PendingPress().has_value());

  // The press is used up by that pass.
  Pass(Idle(), draw);
  // clicked is not emptied between the passes, so a size of 1 means that the second pass added
  // nothing.
  EXPECT_EQ(clicked.size(), 1u);
}

TEST_F(GuiImmediateTest, QueuedPressForAMissingCaptionExpiresAfterOnePass) {
  auto& context = GuiContext::Current();
  bool clicked = false;
  context.QueuePress("Continue");
  // No caption matches in this pass, so the press is dropped. Otherwise it would fire on the
  // Continue button that appears one pass later.
  Pass(Idle(), [&] { GUI::Button(kOk, "New game"); });
  EXPECT_FALSE(context.LastQueuedPressHit());
  Pass(Idle(), [&] { clicked = GUI::Button(kOk, "Continue"); });
  EXPECT_FALSE(clicked);
}

TEST_F(GuiImmediateTest, GroupsOffsetAndClipWhatTheyContain) {
  Pass(Idle(), [] {
    GUI::BeginGroup({100, 50, 300, 200});
    GUI::Label({10, 10, 100, 20}, "inner");
    GUI::BeginGroup({250, 150, 100, 100});
    GUI::Label({0, 0, 80, 80}, "nested");
    GUI::EndGroup();
    GUI::EndGroup();
    GUI::Label({10, 10, 100, 20}, "outer");
  });
  ASSERT_EQ(Commands().size(), 3u);
  // Origins add up: 100 + 10 and 50 + 10 for the inner label, 100 + 250 and 50 + 150 for the
  // nested one. The rect keeps its full size, and the clip is recorded beside it.
  EXPECT_EQ(Commands()[0].rect, (Rect{110, 60, 100, 20}));
  EXPECT_EQ(Commands()[0].clip, (Rect{100, 50, 300, 200}));
  EXPECT_EQ(Commands()[1].rect, (Rect{350, 200, 80, 80}));
  // The nested group reaches past its parent: the clip is the overlap.
  EXPECT_EQ(Commands()[1].clip, (Rect{350, 200, 50, 50}));
  EXPECT_EQ(Commands()[2].rect, (Rect{10, 10, 100, 20}));
  EXPECT_EQ(Commands()[2].clip, (Rect{0, 0, 800, 600}));
}

TEST_F(GuiImmediateTest, ClickOnTheClippedPartOfAButtonMisses) {
  bool clicked = false;
  const auto draw = [&] {
    GUI::BeginGroup({0, 0, 100, 100});
    // The button reaches from 50 to 150, but the group cuts it off at 100. So (120, 120) is on the
    // button yet clipped away, and (75, 75) is on the visible part.
    clicked = GUI::Button({50, 50, 100, 100}, "Half") || clicked;
    GUI::EndGroup();
  };
  Pass(Idle(), draw);
  Pass(Press({120, 120}), draw);
  Pass(Release({120, 120}), draw);
  EXPECT_FALSE(clicked);
  Pass(Press({75, 75}), draw);
  Pass(Release({75, 75}), draw);
  EXPECT_TRUE(clicked);
}

TEST_F(GuiImmediateTest, ScrollViewMovesContentAndKeepsTheScrollPositionInRange) {
  const Rect area{100, 100, 200, 300};
  struct Case {
    float asked;
    float contentHeight;
    float expected;
  };
  // The largest scroll is content height minus the view's 300, and at least 0. For 1000 that gives
  // 700, so 900 becomes 700; for 100 it would be negative, so 40 becomes 0.
  const std::vector<Case> cases{
      {50, 1000, 50}, {-20, 1000, 0}, {900, 1000, 700}, {40, 100, 0},  // content shorter than the view
  };
  for (const auto& c : cases) {
    Vector2 result;
    Pass(Idle(), [&] {
      result = GUI::BeginScrollView(area, {0, c.asked}, {0, 0, 180, c.contentHeight});
      GUI::Label({0, 0, 100, 20}, "row");
      GUI::EndScrollView();
    });
    EXPECT_FLOAT_EQ(result.y, c.expected) << "asked " << c.asked;
    ASSERT_EQ(Commands().size(), 1u);
    // Content y 0 lands at the view's top minus the scroll: at scroll 50 the label sits at y 50,
    // above the view. Its command is still recorded, with the view as clip.
    EXPECT_FLOAT_EQ(Commands()[0].rect.y, 100 - c.expected);
    EXPECT_EQ(Commands()[0].clip, area);
  }
}

TEST_F(GuiImmediateTest, WheelOverAScrollViewScrollsIt) {
  GuiInput in = Idle({150, 150});
  in.scrollDelta = 30;
  Vector2 result;
  Pass(in, [&] {
    // The caller keeps the scroll position: it passes in 10 and gets back 10 + 30 = 40 from the
    // same call. With the pointer outside the view the wheel is ignored and 10 comes back.
    result = GUI::BeginScrollView({100, 100, 200, 300}, {0, 10}, {0, 0, 180, 1000});
    GUI::EndScrollView();
  });
  EXPECT_FLOAT_EQ(result.y, 40);
  in.pointer = {10, 10};
  Pass(in, [&] {
    result = GUI::BeginScrollView({100, 100, 200, 300}, {0, 10}, {0, 0, 180, 1000});
    GUI::EndScrollView();
  });
  EXPECT_FLOAT_EQ(result.y, 10);
}

TEST_F(GuiImmediateTest, CommandsAreOrderedBackToFrontByDepth) {
  Pass(Idle(), [] {
    GUI::depth = 0;
    GUI::Label({0, 0, 10, 10}, "a0");
    GUI::depth = -10;
    GUI::Label({0, 0, 10, 10}, "front");
    GUI::depth = 10;
    GUI::Box({0, 0, 10, 10}, "back");
    GUI::depth = 0;
    GUI::Label({0, 0, 10, 10}, "b0");
  });
  std::vector<std::string> order;
  for (const auto& c : Commands()) order.push_back(c.text);
  // Larger depths come first. a0 and b0 share depth 0 and must keep the order in which they were
  // drawn.
  EXPECT_EQ(order, (std::vector<std::string>{"back", "a0", "b0", "front"}));
}

TEST_F(GuiImmediateTest, ColoursMultiplyAndResetEveryPass) {
  GUIStyle style("tinted");
  style.textColor = {1, 0.5f, 1, 1};
  style.backgroundColor = {1, 1, 1, 0.5f};
  Pass(Idle(), [&] {
    GUI::color = {0.5f, 1, 1, 1};
    GUI::contentColor = {1, 1, 0.5f, 1};
    GUI::backgroundColor = {0, 1, 1, 1};
    GUI::Box({0, 0, 10, 10}, "x", style);
    GUI::DrawTexture({0, 0, 10, 10}, "Textures/bg");
  });
  ASSERT_EQ(Commands().size(), 2u);
  // Text colour is style times color times contentColor: red 1 × 0.5 × 1, green 0.5 × 1 × 1, blue
  // 1 × 1 × 0.5.
  EXPECT_EQ(Commands()[0].color, (Color{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_EQ(Commands()[0].backgroundColor, (Color{0, 1, 1, 0.5f}));
  EXPECT_EQ(Commands()[0].styleName, "tinted");
  EXPECT_EQ(Commands()[1].kind, GuiCommandKind::Texture);
  EXPECT_EQ(Commands()[1].texture, "Textures/bg");
  // A texture takes GUI::color but not contentColor, so blue stays 1.
  EXPECT_EQ(Commands()[1].color, (Color{0.5f, 1, 1, 1}));

  Pass(Idle(), [] { GUI::Label({0, 0, 10, 10}, "plain"); });
  EXPECT_EQ(GUI::color, Color::white());
  EXPECT_EQ(Commands()[0].color, GUI::CurrentSkin().label.textColor);
}

TEST_F(GuiImmediateTest, UnbalancedGroupsAreReportedAndRepaired) {
  testsupport::LogRecord log;
  Pass(Idle(), [] {
    GUI::EndGroup();
    GUI::BeginGroup({10, 10, 10, 10});
  });
  // One error is for the EndGroup without a group, the other for the group still open when the
  // pass ends.
  EXPECT_EQ(log.Errors().size(), 2u);
  Pass(Idle(), [] { GUI::Label({0, 0, 5, 5}, "free"); });
  // Had the open group survived into this pass, the label would sit at (10, 10).
  EXPECT_EQ(Commands()[0].rect, (Rect{0, 0, 5, 5}));
}

}  // namespace
