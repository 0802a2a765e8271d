/*
 * Checks that adventures can be started by entry point and then played on automatically, frame by
 * frame. The fixture supplies two small screens and one entry point through the fake, and the
 * tests watch the overlay's state and current screen. The last test stands apart, with its own
 * engine, and checks what the empty scene contains.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "career/AdventureAutoPlay.h"
#include "career/FlowTestSupport.h"
#include "platform/engine/Random.h"
#include "presentation/DebugStartAdventure.h"

namespace kelvard::test {
namespace {

class AdventureAutoPlayTest : public FlowTest {
 protected:
  void SetUp() override {
    // Runs first because the lines below write through fake, which this class does not set up
    // itself.
    FlowTest::SetUp();
    fake->screens[1] = Screen(1, "The Ford", {Choice(11, "Wade across", 2), Choice(14, "Go home")});
    fake->screens[2] = Screen(2, "The Far Bank", {Choice(21, "Rest")});
    AdventureEntryPoint entry;
    entry.id = 45;
    entry.adventureName = "The Ford";
    entry.screenId = 1;
    fake->entryPoints[45] = entry;
  }
};

TEST_F(AdventureAutoPlayTest, TheDeveloperStarterOpensAnAdventureWithAFirstScreen) {
  EXPECT_FALSE(DebugStartAdventure::Start(46)) << "no such entry point";
  fake->entryPoints[47] = fake->entryPoints[45];
  // Copies the working entry and changes just the screen, to an id the fixture does not add, so
  // the missing screen is what makes the start fail.
  fake->entryPoints[47].screenId = 99;
  EXPECT_FALSE(DebugStartAdventure::Start(47)) << "its first screen is missing";
  EXPECT_EQ(overlay->AdventureState(), AdventureManager::State::Closed);
  EXPECT_TRUE(DebugStartAdventure::Start(45));
  EXPECT_EQ(overlay->AdventureState(), AdventureManager::State::Adventure);
  EXPECT_EQ(AdventureManager::currentEntryPointId, 45);
}

TEST_F(AdventureAutoPlayTest, OnlyButtonsThatChangeTheLifeAreDrawn) {
  DebugStartAdventure::Start(45);
  RunFrames(1);
  auto captions = AdventureAutoPlay::PressableCaptions();
  // Sorted so that the check does not depend on the order of the buttons.
  std::sort(captions.begin(), captions.end());
  EXPECT_EQ(captions, (std::vector<std::string>{"Go home", "I'll think about it...", "Wade across"}))
      << "neither the font size nor the sheet";
}

TEST_F(AdventureAutoPlayTest, ANamedAdventureOpensInTheRegionAndTheLifeChoosesOn) {
  // A fixed seed keeps the gameplay draws the same from run to run.
  platform::Random::SeedGameplay(5);
  AdventureAutoPlay::Install(45, true);
  std::vector<int> screens;
  auto token = AdventureManager::StateChanged.Add([&](AdventureManager::State) {
    if (overlay->currentScreen) screens.push_back(overlay->currentScreen->id);
  });
  RunFrames(AdventureAutoPlay::kFramesBetweenActions + 2);
  EXPECT_EQ(AdventureManager::currentEntryPointId, 45);
  ASSERT_FALSE(screens.empty());
  EXPECT_EQ(screens.front(), 1);
  RunFrames(20 * AdventureAutoPlay::kFramesBetweenActions);
  // The handler holds screens by reference, so it is removed before that local goes away.
  AdventureManager::StateChanged.Remove(token);
  // A closed adventure counts as having left. The state is tested first, so currentScreen is read
  // only while an adventure is open.
  const bool leftTheFirstScreen =
      overlay->AdventureState() != AdventureManager::State::Adventure || overlay->currentScreen->id != 1;
  EXPECT_TRUE(leftTheFirstScreen) << "a button of the page was pressed";
}

TEST_F(AdventureAutoPlayTest, AStoryPageIsReadWholeBeforeOneOfItsChoicesIsPressed) {
  platform::Random::SeedGameplay(5);
  AdventureAutoPlay::Install(45, true);
  const auto onTheFord = [this] {
    return overlay->AdventureState() == AdventureManager::State::Adventure && overlay->currentScreen &&
           overlay->currentScreen->id == 1;
  };
  bool opened = false;
  bool left = false;
  int framesShownWhole = 0;
  // The limit of 300 frames makes the test fail, not hang, if the page is never left.
  for (int frame = 0; frame < 300 && !left; ++frame) {
    RunFrames(1);
    if (!opened) {
      opened = onTheFord();
      // The frame on which the page opens is not counted as shown whole.
      continue;
    }
    left = !onTheFord();
    if (!left && overlay->mainTextTint.a >= 1.0f) ++framesShownWhole;
  }
  ASSERT_TRUE(opened);
  EXPECT_TRUE(left) << "a choice of the page was pressed";
  EXPECT_GE(framesShownWhole, 1) << "the story had faded in whole before the choice";
}

TEST(EmptySceneTest, TheEmptySceneLoadsWithItsCameraScreenManagerAndStoreOnly) {
  TestEngine engine;
  platform::SceneManager::LoadScene("Empty");
  engine.RunFrames(2);
  EXPECT_EQ(platform::SceneManager::GetActiveScene().name, "Empty");
  std::vector<std::string> names;
  for (auto* object : platform::GameObject::AllObjects(true)) {
    // Keeps root objects; children would add names that depend on how the roots are built.
    if (!object->transform().parent()) names.push_back(object->name);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Main Camera", "ScreenManager", "Store"}));
}

}  // namespace
}  // namespace kelvard::test
