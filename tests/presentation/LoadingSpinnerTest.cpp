/*
 * Checks the spinner's visibility, its label and its scale animation. Show and Hide each take a
 * first step at once and then continue frame by frame in real time, so a paused game does not stop
 * them. Both work from the current scale, which lets either one interrupt the other.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PresentationTestSupport.h"
#include "core/Game.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Trace.h"
#include "platform/gui/GuiQuery.h"
#include "presentation/LoadingSpinner.h"

using namespace platform;

namespace kelvard {
namespace {

class LoadingSpinnerTest : public test::PresentationTest {
 protected:
  LoadingSpinnerTest() {
    GameObject& manager = GameObject::Create("GameManager");
    manager.AddComponent<Game>();
    // Instantiate can return null, which leaves the spinner null too; the tests therefore assert
    // on it before using it.
    if (GameObject* s = GameObject::Instantiate("UI/LoadingSpinner")) {
      s->transform().SetParent(&manager.transform(), false);
    }
    spinner = LoadingSpinner::Instance();
  }

  // Hidden means that the object is inactive or its canvas is disabled, so both have to be on to
  // count as shown.
  bool Shown() const { return spinner->gameObject().activeSelf() && spinner->canvas->enabled(); }
  float Scale() const { return spinner->OuterScale(); }

  LoadingSpinner* spinner = nullptr;
};

TEST_F(LoadingSpinnerTest, IsFoundUnderTheGameManagerAndStartsHidden) {
  ASSERT_NE(spinner, nullptr);
  Frames(3);
  EXPECT_FALSE(spinner->gameObject().activeSelf());
  EXPECT_FALSE(spinner->canvas->enabled());
  // Found again while inactive.
  EXPECT_EQ(LoadingSpinner::Instance(), spinner);
}

TEST_F(LoadingSpinnerTest, LabelShowsOnlyWithAText) {
  ASSERT_NE(spinner, nullptr);
  Frames(3);
  Trace::SetEnabled(true);
  testing::internal::CaptureStdout();
  // An empty text still shows the spinner, but writes no trace line and leaves the label off.
  spinner->Show("");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  Trace::SetEnabled(false);
  Frames(1);
  EXPECT_TRUE(Shown());
  EXPECT_FALSE(spinner->label->gameObject().activeSelf());
  Trace::SetEnabled(true);
  testing::internal::CaptureStdout();
  spinner->Show("Loading");
  const std::string out = testing::internal::GetCapturedStdout();
  Trace::SetEnabled(false);
  EXPECT_EQ(out, "spinner: Loading\n");
  Frames(1);
  EXPECT_EQ(spinner->label->text, "Loading");
  EXPECT_TRUE(GuiQuery::IsTextVisible("Loading"));
}

TEST_F(LoadingSpinnerTest, GrowsAndTurnsInRealTimeWhileTheGameIsPaused) {
  ASSERT_NE(spinner, nullptr);
  Frames(3);
  Time::timeScale = 0;
  spinner->Show("Signing in");
  EXPECT_FLOAT_EQ(Scale(), 0.15f);  // the first step runs at once
  Frames(8);
  // Each frame adds 3/60 = 0.05, so 0.15 + 8 x 0.05 = 0.55.
  EXPECT_NEAR(Scale(), 0.55f, 1e-4);
  const Quaternion innerBefore = spinner->innerSpinner->transform().localRotation;
  Frames(9);  // 0.1 + 18 steps of 3/60: full size after 0.3 s
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
  EXPECT_NE(spinner->innerSpinner->transform().localRotation, innerBefore);
  // More frames at full size show that the scale stops at 1 and does not overshoot.
  Frames(5);
  EXPECT_FLOAT_EQ(Scale(), 1.0f);

  const float fill = spinner->progressIndicator->fillAmount();
  // The sine is mapped from -1..1 to 0..1 and follows the real clock, so the fill keeps moving
  // while the time scale is 0.
  EXPECT_NEAR(fill, math::Clamp01(0.5f + 0.5f * std::sin(Time::realtimeSinceStartup)), 1e-5);
}

TEST_F(LoadingSpinnerTest, HideRightAfterShowShrinksFromWhereItGrewAndThenDisappears) {
  ASSERT_NE(spinner, nullptr);
  Frames(3);
  spinner->Show("Redeeming");
  Frames(3);
  // About 0.3 by now: 0.15 from Show and three steps of 0.05.
  const float grown = Scale();
  EXPECT_GT(grown, 0.1f);
  spinner->Hide();
  EXPECT_LT(Scale(), grown);
  int frames = 0;
  // The cap keeps the test from hanging if the spinner never disappears.
  while (Shown() && frames < 60) {
    Frames(1);
    ++frames;
  }
  EXPECT_FALSE(Shown());
  EXPECT_LT(Scale(), 0.1f);
  EXPECT_LE(frames, 3);

  // Shown again during the scale-out: it grows from where it stood.
  spinner->Show("Again");
  Frames(2);
  spinner->Hide();
  Frames(1);
  const float shrinking = Scale();
  spinner->Show("Again");
  EXPECT_GT(Scale(), shrinking);
  // 30 steps of 0.05 add up to 1.5, enough to reach full size from any starting scale.
  Frames(30);
  EXPECT_TRUE(Shown());
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
}

TEST_F(LoadingSpinnerTest, HideWhileHiddenChangesNothing) {
  ASSERT_NE(spinner, nullptr);
  Frames(3);
  spinner->Hide();
  Frames(2);
  EXPECT_FALSE(Shown());
}

}  // namespace
}  // namespace kelvard
