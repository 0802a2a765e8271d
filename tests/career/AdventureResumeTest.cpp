/*
 * Restarts from a saved position and checks where the player ends up. Resume writes the position
 * and calls LoadFromSave, where the saved state selects a page, a fight or the step after a fight,
 * and the saved screen and choice supply the details. An empty result means success, a string is
 * the code of what was missing. The overlay changes at once, but scenes load after a delay, so
 * checks on scenes follow RunPastLoad.
 */
#include <gtest/gtest.h>

#include "career/FlowTestSupport.h"

namespace kelvard::test {
namespace {

using State = AdventureManager::State;
using PState = PlayerData::State;

class AdventureResumeTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    AdventureChoice fight = Choice(12, "Fight the wolf", 3);
    fight.characterId = 9001;
    fight.costMoney = 10;
    fake->screens[1] = Screen(1, "The Ford", {Choice(11, "Wade across", 2), fight});
    fake->screens[2] = Screen(2, "The Far Bank", {Choice(21, "Rest")});
    fake->screens[3] = Screen(3, "After the Wolf", {Choice(31, "Skin it")});
    CharacterData wolf;
    wolf.name = "Grey Wolf";
    fake->characters[9001] = wolf;
    // The region a resume must restore. It is also the scene to fall back to, and differs from
    // Home so that the two cannot be confused.
    career().lastRegion = RegionId::RuinedVillage;
  }

  // Puts the same ids into the player data and the arguments, as a real save would have them. The
  // state is no argument, so LoadFromSave can read it only from the player data. The key starts at
  // 1 to make its reset to 0 visible.
  std::optional<std::string> Resume(PState state, int adventure, int screen, int choice) {
    playerData().playerState = state;
    playerData().lastAdventureId = adventure;
    playerData().lastScreen = screen;
    playerData().lastChoice = choice;
    platform::PlayerSettings::SetInt(Player::kExitGracefullyKey, 1);
    return AdventureManager::LoadFromSave(adventure, screen, choice);
  }
};

TEST_F(AdventureResumeTest, ErrorCodesNameWhatCannotBeResumed) {
  struct Case {
    PState state;
    int screen;
    int choice;
    std::string code;
  };
  // Removes the opponent, so a fight choice that is found still fails, at the next step.
  fake->characters.erase(9001);
  // 101 carries the state's number, as when screen 77 does not exist. Before a fight, 103 means no
  // choice was saved (-10) and 102 that the choice's opponent is missing; 105 and 104 are the same
  // two after a fight. The opponent's id follows, as in 102-9001.
  const std::vector<Case> cases{
      {PState::GameOver, 1, 11, "101-0"},     {PState::Home, 1, 11, "101-1"},
      {PState::Adventure, 77, 11, "101-2"},   {PState::Funeral, 1, 11, "101-6"},
      {PState::CombatIntro, 1, -10, "103"},   {PState::Combat, 1, -10, "103"},
      {PState::CombatIntro, 1, 12, "102-9001"}, {PState::CombatOutro, 1, -10, "105"},
      {PState::CombatOutro, 1, 12, "104-9001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(ToString(c.state)) + " " + c.code);
    // All cases use one overlay, so what a case leaves behind must not help the next.
    overlay->Clear();
    EXPECT_EQ(Resume(c.state, 45, c.screen, c.choice), c.code);
    EXPECT_EQ(Region::current, RegionId::RuinedVillage);
    EXPECT_EQ(platform::PlayerSettings::GetInt(Player::kExitGracefullyKey, 7), 0);
  }
}

TEST_F(AdventureResumeTest, AFailedResumeKeepsTheRegionSceneItFallsBackTo) {
  playerData().playerState = PState::Adventure;
  playerData().lastAdventureId = 45;
  playerData().lastScreen = 77;
  playerData().lastChoice = 11;
  platform::PlayerSettings::SetInt(Player::kExitGracefullyKey, 1);
  testing::internal::CaptureStdout();
  platform::Trace::SetEnabled(true);
  // Goes through ContinueGame instead of Resume, because the recovery after a failed LoadFromSave
  // is what is tested.
  Player::ContinueGame();
  platform::Trace::SetEnabled(false);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("resume: 101-2\n"), std::string::npos) << out;
  EXPECT_NE(out.find("loading: Error\\nerror\\ntrying to recover...\n"), std::string::npos) << out;
  RunPastLoad();
  // A second wait, so that a load still pending after the first would show as a wrong scene.
  RunPastLoad();
  EXPECT_EQ(ActiveScene(), "RuinedVillage") << "the empty scene asked for by the resume does not replace it";
  EXPECT_FALSE(overlay->isLoadWithDelayRunning);
}

TEST_F(AdventureResumeTest, TheSavedScreenShowsAgainOverTheEmptyScene) {
  testing::internal::CaptureStdout();
  platform::Trace::SetEnabled(true);
  // With -10 no choice has led here, so the screen counts as the first one and can still be
  // cancelled.
  EXPECT_EQ(Resume(PState::Adventure, 45, 1, -10), std::nullopt);
  platform::Trace::SetEnabled(false);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("resume: ok\n"), std::string::npos) << out;
  EXPECT_NE(out.find("screen: 1 The Ford\n"), std::string::npos) << out;
  RunPastLoad();
  EXPECT_EQ(ActiveScene(), "Empty");
  EXPECT_TRUE(overlay->enabled());
  EXPECT_EQ(overlay->pathCount, 0);
  EXPECT_TRUE(ButtonNamed("I'll think about it...")) << "quitting on the first screen keeps the cancel button";
}

TEST_F(AdventureResumeTest, QuittingOnTheSecondScreenComesBackWithoutTheCancelButton) {
  // Choice 11 is not on screen 2, whose one choice is 21, so it must be the one that led there:
  // pathCount becomes 1.
  EXPECT_EQ(Resume(PState::Adventure, 45, 2, 11), std::nullopt);
  RunPastLoad();
  EXPECT_EQ(overlay->pathCount, 1);
  EXPECT_TRUE(ButtonNamed("Rest"));
  EXPECT_EQ(ButtonNamed("I'll think about it..."), nullptr);
}

TEST_F(AdventureResumeTest, QuittingDuringThePreFightScreenShowsTheScreenOfTheFightChoice) {
  // The pre-fight screen saves nothing: the saved state is still the screen's.
  EXPECT_EQ(Resume(PState::Adventure, 45, 1, 12), std::nullopt);
  RunPastLoad();
  EXPECT_EQ(overlay->AdventureState(), State::Adventure);
  EXPECT_EQ(overlay->pathCount, 0) << "the fight choice is on the saved screen";
  EXPECT_TRUE(ButtonNamed("Fight the wolf"));
}

// Part one and the payment were done before the state was saved as CombatIntro. A resume therefore
// only looks up the opponent again, from choice 12 to character 9001, and loads the arena.
TEST_F(AdventureResumeTest, QuittingInTheArenaStartsTheSameFightWithoutPayingAgain) {
  EXPECT_EQ(Resume(PState::CombatIntro, 45, 1, 12), std::nullopt);
  EXPECT_EQ(fake->partOnes, 0);
  EXPECT_EQ(career().money, 100);
  ASSERT_TRUE(Combat::opponent);
  EXPECT_EQ(Combat::opponent->name, "Grey Wolf");
  EXPECT_EQ(playerData().playerState, PState::CombatIntro);
  RunPastLoad();
  EXPECT_EQ(ActiveScene(), "Arena") << "the arena replaces the empty scene";
  EXPECT_FALSE(overlay->enabled());
}

TEST_F(AdventureResumeTest, AfterAWonFightPartTwoRunsOnceAndTheStateMovesOn) {
  // A saved CombatOutro means that the fight is over but part two is still owed.
  EXPECT_EQ(Resume(PState::CombatOutro, 45, 1, 12), std::nullopt);
  EXPECT_EQ(fake->partTwos, 1);
  ASSERT_TRUE(overlay->currentScreen);
  EXPECT_EQ(overlay->currentScreen->id, 3);
  EXPECT_TRUE(overlay->enabled());
  EXPECT_EQ(playerData().playerState, PState::Adventure);
  // Screen 3 and the state Adventure are saved at once, so another restart would take the path of
  // a plain screen.
  EXPECT_EQ(playerData().lastScreen, 3) << "a second restart does not run part two again";
}

TEST_F(AdventureResumeTest, AFinishedFightLeadingHomeLeavesTheOverlayClosed) {
  // Index 1 is the fight in this fixture. A next screen of 0 means none, so part two ends the
  // adventure.
  fake->screens[1].choices[1].nextScreenId = 0;
  EXPECT_EQ(Resume(PState::CombatOutro, 45, 1, 12), std::nullopt);
  RunPastLoad();
  EXPECT_FALSE(overlay->enabled());
  EXPECT_EQ(overlay->AdventureState(), State::Closed);
  EXPECT_EQ(playerData().playerState, PState::Home);
  // Going home asks for the region's scene, which takes the place of the empty one used for
  // resumed screens.
  EXPECT_EQ(ActiveScene(), "RuinedVillage");
}

TEST_F(AdventureResumeTest, AResumedFightEndingInTheFuneralDrawsNoSheetButton) {
  // Part two runs during the resume itself, so the game over is met before any screen is shown and
  // the funeral replaces the empty scene.
  fake->screens[1].choices[1].memory = "GAME_OVER";
  EXPECT_EQ(Resume(PState::CombatOutro, 45, 1, 12), std::nullopt);
  RunPastLoad();
  EXPECT_EQ(ActiveScene(), "Funeral-1");
  EXPECT_FALSE(overlay->enabled());
  EXPECT_EQ(ButtonNamed(""), nullptr);
}

TEST_F(AdventureResumeTest, LevelUpAndAgeingPagesComeBack) {
  EXPECT_EQ(Resume(PState::Levelup, 45, 1, 11), std::nullopt);
  EXPECT_EQ(overlay->AdventureState(), State::Levelup);
  EXPECT_TRUE(overlay->enabled());

  // A second resume on the same overlay, so the ageing page must also replace the level-up page
  // still open.
  EXPECT_EQ(Resume(PState::Aging, 45, 1, 12), std::nullopt);
  EXPECT_EQ(overlay->AdventureState(), State::Aging);
  // Lets frames run so that the page is drawn before its button is looked for.
  RunPastLoad();
  EXPECT_TRUE(ButtonNamed("Continue"));
}

TEST_F(AdventureResumeTest, TheFuneralResumeTakesTheFatalChoice) {
  // SetLastChoice gets just a choice id and finds the choice through the saved adventure and
  // screen, so both must be set first.
  playerData().lastAdventureId = 45;
  playerData().lastScreen = 1;
  AdventureManager::SetLastChoice(12);
  ASSERT_TRUE(overlay->LastChoice());
  EXPECT_EQ(overlay->LastChoice()->characterId, 9001);
  AdventureManager::SetLastChoice(-10);
  EXPECT_EQ(overlay->LastChoice()->id, 12) << "no id changes nothing";
}

// The saved screen comes from currentScreen and the adventure from the static id. A funeral save
// leaves the adventure alone, so 45 stays although the current id is 46.
TEST_F(AdventureResumeTest, SaveStateKeepsTheResumePosition) {
  AdventureManager::currentEntryPointId = 45;
  overlay->currentScreen = fake->GetScreen(2, 45);
  AdventureManager::SaveState(PState::CombatIntro);
  EXPECT_EQ(playerData().playerState, PState::CombatIntro);
  EXPECT_EQ(playerData().lastAdventureId, 45);
  EXPECT_EQ(playerData().lastScreen, 2);
  AdventureManager::currentEntryPointId = 46;
  AdventureManager::SaveState(PState::Funeral);
  EXPECT_EQ(playerData().lastAdventureId, 45) << "the funeral keeps the adventure that led to it";
  // With no screen left to take an id from, the next save writes -10.
  overlay->currentScreen.reset();
  AdventureManager::SaveState(PState::Adventure);
  EXPECT_EQ(playerData().lastScreen, -10);
}

}  // namespace
}  // namespace kelvard::test
