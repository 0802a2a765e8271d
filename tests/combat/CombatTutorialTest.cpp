// The fight's help: "Help" in the intro shows four pictures, one per tap.

#include <gtest/gtest.h>

#include "combat/CombatTestSupport.h"
#include "combat/CombatTutorial.h"
#include "platform/engine/Application.h"
#include "platform/engine/InputSteps.h"
#include "platform/engine/Trace.h"

namespace kelvard::test {
namespace {

class CombatTutorialTest : public ArenaTest {
 protected:
  void SetUp() override {
    ArenaTest::SetUp();
    StartGame();
    EnterArena();
    // The "Fight" button comes to rest before the help is asked for.
    engine_->RunFrames(150);
  }
  // The point lies in a corner, away from the middle. Two frames run after the touch so the help
  // has seen it before a test looks at the index.
  void Tap() {
    platform::InputSteps::Tap(engine_->engine(), {10.0f, 10.0f});
    engine_->RunFrames(2);
  }
};

TEST_F(CombatTutorialTest, FourTapsShowTheFourPicturesAndEndTheHelp) {
  ASSERT_TRUE(Fight());
  ASSERT_TRUE(engine_->IsVisible("Help"));
  // Capturing starts before the press because the first picture's trace line, "help: 1", is
  // expected from the press itself.
  testing::internal::CaptureStdout();
  platform::Trace::SetEnabled(true);
  engine_->Press("Help");
  ASSERT_TRUE(Fight()->tutorialScreen);
  CombatTutorial& help = *Fight()->tutorialScreen;
  EXPECT_EQ(help.currentScreenIndex, 0);
  ASSERT_TRUE(help.currentScreen);
  EXPECT_EQ(help.currentScreen->width() * 3, help.currentScreen->height() * 4) << "a 4:3 picture";
  engine_->RunFrames(1);
  EXPECT_FALSE(engine_->IsVisible("Fight")) << "the intro draws nothing under the help";
  EXPECT_FALSE(engine_->IsVisible("Help"));
  // Too few frames have run since the help opened: at 60 frames a second, 0.2 seconds takes 12.
  Tap();
  EXPECT_EQ(help.currentScreenIndex, 0) << "a tap sooner than 0.2 seconds is ignored";
  engine_->RunFrames(15);
  // The index counts from 0, so three accepted taps lead from picture 0 to picture 3. The 15
  // frames after each are 0.25 seconds, just past the 0.2 second limit.
  for (int picture = 1; picture < 4; ++picture) {
    Tap();
    EXPECT_EQ(help.currentScreenIndex, picture);
    engine_->RunFrames(15);
  }
  // The help is gone after this tap, so the reference taken above must not be used from here on.
  Tap();
  platform::Trace::SetEnabled(false);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(Fight()->tutorialScreen) << "the last tap ends the help";
  EXPECT_EQ(Combat::state, Gamestate::Intro) << "the tap that ends the help presses nothing under it";
  for (int n = 1; n <= 4; ++n) EXPECT_NE(out.find("help: " + std::to_string(n) + "\n"), std::string::npos) << out;
  engine_->RunFrames(1);
  EXPECT_TRUE(engine_->IsVisible("Fight"));
}

TEST_F(CombatTutorialTest, AMissingPictureEndsTheHelpAtOnce) {
  auto& help = Fight()->gameObject().AddComponent<CombatTutorial>();
  // The valid indexes are 0 to 3, so 7 finds no picture. LoadScreen then marks the help as done,
  // and the component is gone one frame later.
  help.currentScreenIndex = 7;
  help.LoadScreen();
  EXPECT_TRUE(help.isDone);
  EXPECT_FALSE(help.currentScreen);
  engine_->RunFrames(1);
  EXPECT_FALSE(Fight()->gameObject().GetComponent<CombatTutorial>());
}

TEST(CombatTutorialArea, APictureIsCentredFromAFifthOfTheHeightDown) {
  // The height is 0.7 of 1080, which is 756, and the 4:3 width is 1008. Centring gives (1920 -
  // 1008) / 2 = 456, and a fifth of 1080 is 216.
  const platform::Rect area = CombatTutorial::AreaFor(1920, 1080);
  EXPECT_FLOAT_EQ(area.x, 456);
  EXPECT_FLOAT_EQ(area.y, 216);
  EXPECT_FLOAT_EQ(area.width, 1008);
  EXPECT_FLOAT_EQ(area.height, 756);
}

}  // namespace
}  // namespace kelvard::test
