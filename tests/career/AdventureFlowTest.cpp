/*
 * Plays whole adventures against a fake content source and checks what the overlay draws, which
 * state it is in and what ends up in the player data. SetUp fills the fake with linked screens, an
 * opponent and an entry point; a test then opens a screen with Start, presses buttons by caption
 * and runs frames until delayed work is done. Overlay, player data and career are shared, so a
 * test changes them before the step that reads them. Scene changes come after a delay, which is
 * why RunPastLoad stands before checks of the active scene.
 */
#include <gtest/gtest.h>

#include "career/FlowTestSupport.h"
#include "career/HealingScreen.h"
#include <filesystem>
#include <fstream>

#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"
#include "rules/Experience.h"

namespace kelvard::test {
namespace {

using State = AdventureManager::State;

// The screens form a small graph: choice 11 leads from screen 1 to 2, and the fight, choice 12,
// leads to 3. Choices 14 and 21 name no next screen, so taking them ends the adventure at Home.
// Tests change single fields of this graph before Start.
class AdventureFlowTest : public FlowTest {
 protected:
  void SetUp() override {
    // Has to run first: the lines below write into fake, which this class does not create itself.
    FlowTest::SetUp();
    AdventureChoice fight = Choice(12, "Fight the wolf", 3);
    fight.characterId = 9001;
    // The career starts with 100, so one fight leaves 90. The tests that set money to 5 or 3 rely
    // on this cost being higher.
    fight.costMoney = 10;
    AdventureChoice hidden = Choice(13, "Speak of the sauna");
    hidden.requirementMemory = "NEVER_SEEN";
    // The hidden choice stands second, between two visible ones, so a row wrongly kept for it
    // would put the fight 0.2 of the height below the first row instead of 0.1.
    fake->screens[1] = Screen(1, "The Ford", {Choice(11, "Wade across", 2), hidden, fight, Choice(14, "Go home")});
    fake->screens[2] = Screen(2, "The Far Bank", {Choice(21, "Rest")});
    fake->screens[3] = Screen(3, "After the Wolf", {Choice(31, "Skin it")});
    CharacterData wolf;
    wolf.name = "Grey Wolf";
    wolf.level = 2;
    fake->characters[9001] = wolf;
    AdventureEntryPoint entry;
    entry.id = 45;
    entry.adventureName = "The Ford";
    entry.screenId = 1;
    // Start opens adventures under id 45, so this entry supplies the name in the trace. Id 46,
    // used further down, has no entry.
    fake->entryPoints[45] = entry;
  }
};

TEST_F(AdventureFlowTest, OpeningShowsTheFirstScreenAndSavesIt) {
  testing::internal::CaptureStdout();
  // Tracing is a static switch, so it is on just around the step whose output is wanted and off
  // again before the captured text is read.
  platform::Trace::SetEnabled(true);
  Start(1);
  platform::Trace::SetEnabled(false);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("adventure: 45 The Ford\n"), std::string::npos) << out;
  EXPECT_NE(out.find("overlay: Adventure\n"), std::string::npos) << out;
  EXPECT_NE(out.find("screen: 1 The Ford\n"), std::string::npos) << out;
  EXPECT_TRUE(overlay->enabled());
  // pathCount is 0 on the first screen and 1 after a choice has led on. The cancel button and the
  // back key depend on it.
  EXPECT_EQ(overlay->pathCount, 0);
  EXPECT_EQ(playerData().playerState, PlayerData::State::Adventure);
  EXPECT_EQ(playerData().lastAdventureId, 45);
  EXPECT_EQ(playerData().lastScreen, 1);
}

// Layout is checked in a window of 1280 by 720, and nearly all sizes are fractions of the height:
// rows are 72 apart and 64.8 high, which leaves 7.2 between them, and they are 518.4 wide.
TEST_F(AdventureFlowTest, ChoicesAreRowsUnderTheTextWithoutGapsAndTheFightIsMarked) {
  Start(1);
  const float h = 720.0f;
  const auto* wade = ButtonNamed("Wade across");
  const auto* fight = ButtonNamed("Fight the wolf");
  const auto* home = ButtonNamed("Go home");
  const auto* cancel = ButtonNamed("I'll think about it...");
  // Stops the test here if a button is missing, since the pointers are dereferenced below.
  ASSERT_TRUE(wade && fight && home && cancel);
  EXPECT_EQ(ButtonNamed("Speak of the sauna"), nullptr) << "a choice whose requirements fail gets no row";
  EXPECT_FLOAT_EQ(fight->rect.y - wade->rect.y, 0.1f * h) << "the hidden choice leaves no gap";
  EXPECT_FLOAT_EQ(home->rect.y - fight->rect.y, 0.1f * h);
  EXPECT_FLOAT_EQ(cancel->rect.y - home->rect.y, 0.1f * h);
  EXPECT_FLOAT_EQ(wade->rect.width, 0.72f * h);
  EXPECT_FLOAT_EQ(wade->rect.height, 0.09f * h);
  EXPECT_EQ(wade->styleName, "btn_8x1");
  EXPECT_FLOAT_EQ(wade->rect.x, overlay->choicesRect.x);
  EXPECT_FLOAT_EQ(wade->rect.y, overlay->choicesRect.y);
  // The rows begin 72 below the lower edge of the text, so they move along with the text's height.
  EXPECT_FLOAT_EQ(overlay->choicesRect.y, overlay->textRect.y + overlay->textRect.height + 0.1f * h);

  EXPECT_EQ(CountTextures(overlay->fightSymbol), 1);
  const auto* mark = TextureNamed(overlay->fightSymbol);
  ASSERT_TRUE(mark);
  // The mark starts exactly at the right edge of the fight's row, 518.4 from its left, and 7.2
  // below its top.
  EXPECT_FLOAT_EQ(mark->rect.x, fight->rect.x + 0.72f * h);
  EXPECT_FLOAT_EQ(mark->rect.y, fight->rect.y + 0.01f * h);
  EXPECT_FLOAT_EQ(mark->rect.width, 0.07f * h);

  const auto* smaller = ButtonNamed("-");
  const auto* larger = ButtonNamed("+");
  ASSERT_TRUE(smaller && larger);
  EXPECT_FLOAT_EQ(smaller->rect.x, 1280.0f - 0.22f * h);
  EXPECT_FLOAT_EQ(larger->rect.y, 0.89f * h);
  const auto* sheet = ButtonNamed("");
  ASSERT_TRUE(sheet) << "the character-sheet button";
  // 1280 - 151.2 puts the left edge at 1128.8; with a width of 144 the button ends at 1272.8, 7.2
  // short of the window's edge.
  EXPECT_FLOAT_EQ(sheet->rect.x, 1280.0f - 0.21f * h);
  EXPECT_FLOAT_EQ(sheet->rect.width, 0.2f * h);
  EXPECT_EQ(sheet->styleName, "characterButton");
}

// Screen 122 has a leave button in place of the usual cancel one. Its row is counted from all
// choices, shown or not, and what it does depends on pathCount: at 0 it cancels, later it goes
// home.
TEST_F(AdventureFlowTest, TheTournamentsLeaveButtonSitsBelowAllItsChoicesAndCancelsOnlyAtFirst) {
  AdventureChoice easy = Choice(155, "Fight an easy one", 122);
  easy.characterId = 9001;
  AdventureChoice medium = Choice(156, "Fight a seasoned one", 122);
  // Hides the middle choice, so counting visible rows would give 2 * 72 = 144 and counting all of
  // them gives 3 * 72 = 216, the distance expected below.
  medium.requirementMemory = "NEVER_SEEN";
  AdventureChoice hard = Choice(157, "Fight a champion", 122);
  hard.characterId = 9001;
  fake->screens[122] = Screen(122, "The Eternal Tournament", {easy, medium, hard});
  Start(122);
  const auto* leave = ButtonNamed("Leave the tournament");
  const auto* first = ButtonNamed("Fight an easy one");
  ASSERT_TRUE(leave && first);
  EXPECT_EQ(ButtonNamed("I'll think about it..."), nullptr);
  EXPECT_FLOAT_EQ(leave->rect.y - first->rect.y, 3 * 0.1f * 720.0f) << "below all three, the hidden one too";
  Press("Leave the tournament");
  EXPECT_EQ(playerData().lastChoice, AdventureManager::kCancelChoiceId);
  // Cancelling does not record the adventure as taken.
  EXPECT_TRUE(career().adventures.empty());

  Start(122);
  // Set by hand to stand for a fight already behind the player. The frame that follows lets the
  // screen be drawn with the new count before the press.
  overlay->pathCount = 1;
  RunFrames(1);
  Press("Leave the tournament");
  EXPECT_EQ(playerData().lastChoice, AdventureManager::kReturnHomeChoiceId);
  EXPECT_EQ(overlay->AdventureState(), State::Closed);
}

TEST_F(AdventureFlowTest, AScreenWithoutChoicesOffersLeaveAndTheCancelUnderIt) {
  fake->screens[5] = Screen(5, "A Dead End", {});
  Start(5);
  const auto* leave = ButtonNamed("Leave");
  const auto* cancel = ButtonNamed("I'll think about it...");
  ASSERT_TRUE(leave && cancel);
  EXPECT_FLOAT_EQ(cancel->rect.y - leave->rect.y, 0.1f * 720.0f);
  Press("Leave");
  // Leaving a dead end counts as finishing, although no choice was made; cancelling on the same
  // screen would not add 45.
  EXPECT_EQ(career().adventures, std::vector<int>{45}) << "leaving records the adventure as taken";
  EXPECT_EQ(playerData().playerState, PlayerData::State::Home);
}

TEST_F(AdventureFlowTest, ASamePictureDoesNotFadeAgainAndATallOneIsDrawnTaller) {
  const auto pictures = root_.path() / "Textures" / "AdventureScreens";
  std::filesystem::create_directories(pictures);
  // One image is copied under two names, so the pictures have the same size and the difference in
  // height can come only from the wrap mode in the JSON file beside the second.
  const auto png = ShippedDataRoot() / "Textures" / "AdventureScreens" / "tree_of_life_64.png";
  std::filesystem::copy_file(png, pictures / "gate.png");
  std::filesystem::copy_file(png, pictures / "tall_gate.png");
  // The stream is a temporary, so the file is written and closed at the end of this statement,
  // before Refresh looks at the folder.
  std::ofstream(pictures / "tall_gate.json") << R"({"wrapMode": "Clamp"})";
  platform::Resources::Refresh();
  // Screens 1 and 2 share a picture and screen 3 has another, which gives one load without a
  // picture fade and one with it.
  fake->screens[1].imageId = "gate";
  fake->screens[2].imageId = "gate";
  fake->screens[3].imageId = "tall_gate";
  Start(1);
  EXPECT_FLOAT_EQ(overlay->imageRect.height, 0.35f * 1280.0f);
  // The height comes from the window's width, 0.35 * 1280 = 448, and the picture is centred
  // vertically: 360 - 224 = 136.
  EXPECT_FLOAT_EQ(overlay->imageRect.y, 0.5f * 720.0f - 0.35f * 1280.0f / 2.0f);
  RunFrames(30);
  // The picture must be fully faded in first. Only then does an alpha of 1 after the next load
  // show that no new fade began.
  ASSERT_FLOAT_EQ(overlay->imageTint.a, 1.0f);
  overlay->LoadScreen(fake->GetScreen(2, 45));
  EXPECT_FLOAT_EQ(overlay->imageTint.a, 1.0f) << "the same picture stays";
  EXPECT_FLOAT_EQ(overlay->mainTextTint.a, 0.0f) << "the new text fades in";
  RunFrames(1);
  // The text gains 6 per second at 60 frames a second, so one frame brings it from 0 to 0.1.
  EXPECT_NEAR(overlay->mainTextTint.a, 6.0f / 60.0f, 1e-4);
  ASSERT_TRUE(overlay->currentScreen->image);
  ASSERT_TRUE(TextureNamed(overlay->currentScreen->image->path()));
  overlay->LoadScreen(fake->GetScreen(3, 45));
  EXPECT_FLOAT_EQ(overlay->imageTint.a, 0.0f);
  // 0.7 * 1280 = 896, twice the normal height and more than the window's 720.
  EXPECT_FLOAT_EQ(overlay->imageRect.height, 0.7f * 1280.0f) << "a clamped picture is a tall one";
}

TEST_F(AdventureFlowTest, AnUnaffordableChoiceSaysSoAndChangesNothingElse) {
  // Below the fight's cost of 10, yet above 0, so the check has to compare with the cost.
  career().money = 5;
  Start(1);
  testing::internal::CaptureStdout();
  platform::Trace::SetEnabled(true);
  Press("Fight the wolf");
  RunFrames(1);
  platform::Trace::SetEnabled(false);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("choice: 12 not affordable\n"), std::string::npos) << out;
  EXPECT_EQ(overlay->AdventureState(), State::Adventure);
  // A refused choice is not remembered as taken, so nothing later can continue from it.
  EXPECT_EQ(overlay->LastChoice(), nullptr);
  EXPECT_EQ(career().money, 5);
  // The message is drawn as part of the main text, after a blank line.
  EXPECT_TRUE(Engine().IsVisible("Text\n\nNot enough $"));
  Press("Wade across");
  EXPECT_EQ(overlay->message(), "") << "a choice press clears the message";
}

// The usual way through a choice: the press runs both its parts, records the adventure, loads the
// next screen and saves the new position.
TEST_F(AdventureFlowTest, AChoiceWithANextScreenGoesOnAndCannotBeCancelledThere) {
  Start(1);
  Press("Wade across");
  RunFrames(1);
  ASSERT_TRUE(overlay->currentScreen);
  EXPECT_EQ(overlay->currentScreen->id, 2);
  EXPECT_EQ(overlay->pathCount, 1);
  EXPECT_EQ(ButtonNamed("I'll think about it..."), nullptr);
  EXPECT_TRUE(ButtonNamed("Rest"));
  // The adventure is recorded as soon as the first screen is left, not when it ends. From here on
  // it can no longer be cancelled.
  EXPECT_EQ(career().adventures, std::vector<int>{45});
  EXPECT_EQ(playerData().lastScreen, 2);
  // The saved screen is already the new one while the saved choice is the one that led to it. A
  // resume can tell from this pair that the player is past the first screen.
  EXPECT_EQ(playerData().lastChoice, 11);
  // The fake counts the two parts of a choice. Without a fight both run on one press; with a fight
  // part two waits until the combat is over.
  EXPECT_EQ(fake->partOnes, 1);
  EXPECT_EQ(fake->partTwos, 1);
}

TEST_F(AdventureFlowTest, AChoiceThatEndsTheAdventureGoesHomeAndRecordsIt) {
  Start(1);
  Press("Go home");
  EXPECT_EQ(playerData().playerState, PlayerData::State::Home);
  // Going home stores its own constant in place of the pressed choice's id, 14.
  EXPECT_EQ(playerData().lastChoice, AdventureManager::kReturnHomeChoiceId);
  EXPECT_EQ(overlay->AdventureState(), State::Closed);
  EXPECT_FALSE(overlay->enabled());
  EXPECT_EQ(career().adventures, std::vector<int>{45});
}

TEST_F(AdventureFlowTest, CancellingLeavesTheAdventureOnOfferAndTheBackKeyOnlyCancelsOnTheFirstScreen) {
  Start(1);
  Press("Wade across");
  ReleaseKey(platform::KeyCode::Escape);
  // Gives the overlay several frames to react, so an unwanted close would have time to show.
  RunFrames(3);
  EXPECT_EQ(overlay->AdventureState(), State::Adventure) << "on the second screen the back key does nothing";

  // Called directly because this half needs an id other than 45: the first half has already
  // recorded 45, so a wrongly recorded 46 would stand out in the list.
  overlay->StartAdventure(46, fake->GetScreen(1, 46));
  RunFrames(1);
  ReleaseKey(platform::KeyCode::Escape);
  RunFrames(3);
  EXPECT_EQ(overlay->AdventureState(), State::Closed);
  EXPECT_EQ(playerData().lastChoice, AdventureManager::kCancelChoiceId);
  EXPECT_EQ(playerData().playerState, PlayerData::State::Home);
  EXPECT_EQ(career().adventures, std::vector<int>{45}) << "a cancelled adventure stays on offer";
  // Cancelling closes the overlay but does not reset the current entry point.
  EXPECT_EQ(AdventureManager::currentEntryPointId, 46);
}

TEST_F(AdventureFlowTest, AGameOverInPartTwoGoesToTheFuneralAndNothingFollows) {
  // Choice 11 still names screen 2 as its next one, so the test shows that the game over wins over
  // it.
  fake->screens[1].choices[0].memory = "GAME_OVER";
  Start(1);
  Press("Wade across");
  EXPECT_EQ(overlay->AdventureState(), State::Closed);
  EXPECT_EQ(overlay->currentScreen, nullptr) << "the next screen is never shown";
  // The target scene is known at once, but it becomes active only after the load delay, hence the
  // wait before the last check.
  EXPECT_EQ(overlay->nextLevel, "Funeral-1");
  EXPECT_EQ(playerData().playerState, PlayerData::State::Funeral);
  RunPastLoad();
  EXPECT_EQ(ActiveScene(), "Funeral-1");
}

TEST_F(AdventureFlowTest, AFightWhoseOpponentIsMissingStaysOnTheScreen) {
  fake->characters.clear();
  // Has to exist before the press that logs the message.
  LogCapture log;
  Start(1);
  Press("Fight the wolf");
  EXPECT_EQ(overlay->AdventureState(), State::Adventure);
  EXPECT_TRUE(log.Contains("No valid opponent to fight with!"));
  // The opponent is looked up before any payment, so the full 100 remains.
  EXPECT_EQ(career().money, 100);
}

// The choice only opens the preview. Payment and part one wait for the Fight button there, so
// going back is free and a second visit does not charge twice: 100 - 10 = 90.
TEST_F(AdventureFlowTest, TheFightGoesThroughThePreFightScreenAndPaysOnce) {
  Start(1);
  testing::internal::CaptureStdout();
  platform::Trace::SetEnabled(true);
  Press("Fight the wolf");
  RunFrames(1);
  platform::Trace::SetEnabled(false);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("prefight: Asa vs Grey Wolf\n"), std::string::npos) << out;
  EXPECT_EQ(overlay->AdventureState(), State::CombatPreview);
  EXPECT_EQ(ButtonNamed(""), nullptr) << "no sheet button over the pre-fight screen";
  ASSERT_TRUE(ButtonNamed("Back"));
  Press("Back");
  EXPECT_EQ(overlay->AdventureState(), State::Adventure);
  Press("Fight the wolf");
  RunFrames(1);
  Press("Fight");
  EXPECT_EQ(overlay->AdventureState(), State::Closed);
  EXPECT_EQ(playerData().playerState, PlayerData::State::CombatIntro);
  EXPECT_EQ(career().money, 90);
  // One run for two visits to the preview; part two has to wait for the end of the combat.
  EXPECT_EQ(fake->partOnes, 1);
  EXPECT_EQ(overlay->nextLevel, "Arena");
  RunPastLoad();
  EXPECT_EQ(ActiveScene(), "Arena");
  EXPECT_FALSE(overlay->enabled());
}

// The cost is checked twice, on the choice and again on Fight. Money can change in between: 100
// passes the first check, 3 fails the second.
TEST_F(AdventureFlowTest, SilverSpentBehindThePreFightScreenIsTestedAgain) {
  Start(1);
  Press("Fight the wolf");
  RunFrames(1);
  career().money = 3;  // the shop behind the sheet
  Press("Fight");
  EXPECT_EQ(overlay->AdventureState(), State::Adventure);
  EXPECT_EQ(overlay->message(), "Not enough $");
  EXPECT_EQ(fake->partOnes, 0);
  EXPECT_EQ(career().money, 3);
  // Waits as long as a load would take, so a fight scene queued in spite of the refusal would
  // become active here.
  RunPastLoad();
  EXPECT_EQ(ActiveScene(), "Home") << "no free fight";
}

TEST_F(AdventureFlowTest, AfterAWonFightPartTwoRunsAndTheNextScreenShows) {
  Start(1);
  Press("Fight the wolf");
  RunFrames(1);
  Press("Fight");
  RunPastLoad();
  // No fight is played in the test, so the state of a finished one is set by hand.
  playerData().playerState = PlayerData::State::CombatOutro;
  // Picks the stored choice up where the fight interrupted it: part two runs, then its next
  // screen, 3, is shown.
  overlay->ContinueAfterCombat();
  EXPECT_EQ(fake->partTwos, 1);
  ASSERT_TRUE(overlay->currentScreen);
  EXPECT_EQ(overlay->currentScreen->id, 3);
  EXPECT_TRUE(overlay->enabled());
  EXPECT_EQ(playerData().playerState, PlayerData::State::Adventure) << "the outro is done with";
}

TEST_F(AdventureFlowTest, ALostFightGoesToTheFuneralWithoutPartTwo) {
  Start(1);
  Press("Fight the wolf");
  RunFrames(1);
  Press("Fight");
  RunPastLoad();
  // The living flag is all that tells this case from a won fight. A dead character gets no part
  // two and so none of its effects.
  character().isAlive = false;
  overlay->ContinueAfterCombat();
  EXPECT_EQ(fake->partTwos, 0);
  RunPastLoad();
  EXPECT_EQ(ActiveScene(), "Funeral-1");
}

// ContinueAfterCombat may stop at a page of its own before the next screen. That screen is held
// back until Continue is pressed, and the saved state follows each step.
TEST_F(AdventureFlowTest, AgeingDueAfterAFightShowsTheAgeingPageBeforeTheNextScreen) {
  // Enough victories for ageing to be due after this fight. Set before Start, so that the whole
  // flow sees the same number.
  career().victories = 30;
  Start(1);
  Press("Fight the wolf");
  RunFrames(1);
  Press("Fight");
  RunPastLoad();
  overlay->ContinueAfterCombat();
  EXPECT_EQ(overlay->AdventureState(), State::Aging);
  EXPECT_EQ(playerData().playerState, PlayerData::State::Aging);
  RunFrames(1);
  ASSERT_TRUE(ButtonNamed("Continue"));
  EXPECT_TRUE(ButtonNamed("")) << "the sheet button over the ageing page";
  Press("Continue");
  EXPECT_EQ(character().aging, 1);
  ASSERT_TRUE(overlay->currentScreen);
  EXPECT_EQ(overlay->currentScreen->id, 3);
  EXPECT_EQ(playerData().playerState, PlayerData::State::Adventure);
}

TEST_F(AdventureFlowTest, ALevelUpComesBeforeTheNextScreenAndRestartsNoWhereAfterwards) {
  // Gives exactly what level 1 needs for the next level, so the choice itself makes the level-up
  // due.
  fake->screens[1].choices[0].rewardExperience = Experience::GetExpForNextLevel(1, career().version);
  Start(1);
  Press("Wade across");
  EXPECT_EQ(overlay->AdventureState(), State::Levelup);
  EXPECT_EQ(playerData().playerState, PlayerData::State::Levelup);
  career().experience = 0;  // the level-up screen's own work
  // Stands for the end of the level-up page; the choice's next screen, 2, has been waiting for it.
  overlay->ContinueAfterLevelUp();
  ASSERT_TRUE(overlay->currentScreen);
  EXPECT_EQ(overlay->currentScreen->id, 2);
  EXPECT_EQ(playerData().playerState, PlayerData::State::Adventure);

  fake->screens[2].choices[0].rewardExperience = Experience::GetExpForNextLevel(1, career().version);
  Press("Rest");
  ASSERT_EQ(overlay->AdventureState(), State::Closed) << "a last choice without a next screen goes home at once";
}

TEST_F(AdventureFlowTest, ALevelUpAfterTheLastChoiceLeavesTheSavedStateAtHome) {
  // Builds the situation by hand: a remembered choice without a next screen, with the level-up
  // page open and saved.
  overlay->LastChoice(std::make_shared<AdventureChoice>(Choice(21, "Rest")));
  overlay->StartLevelUp();
  AdventureManager::SaveState(PlayerData::State::Levelup);
  overlay->ContinueAfterLevelUp();
  RunFrames(1);
  EXPECT_EQ(playerData().playerState, PlayerData::State::Home);
  // The overlay closes after a delay and saves once more while doing so. The state is therefore
  // checked before and after, as that late save could bring Levelup back.
  RunPastLoad();
  EXPECT_FALSE(overlay->enabled());
  EXPECT_EQ(playerData().playerState, PlayerData::State::Home) << "the closing save keeps it";
}

TEST_F(AdventureFlowTest, TheSaunaOfAChoiceOpensAndItsNextScreenFollowsWhenItCloses) {
  fake->screens[1].choices[0].memory = "SAUNA";
  Start(1);
  std::vector<State> seen;
  // StateChanged is static and the handler holds a reference to the local vector, so it must be
  // removed before the test ends.
  auto token = AdventureManager::StateChanged.Add([&](State s) { seen.push_back(s); });
  Press("Wade across");
  EXPECT_EQ(overlay->AdventureState(), State::Healing) << "the sauna comes before the next screen";
  ASSERT_NE(HealingScreen::Instance(), nullptr);
  EXPECT_TRUE(HealingScreen::Instance()->isActive);
  HealingScreen::Instance()->Close();
  // The next screen follows some frames after Close, not within the call.
  RunFrames(10);
  AdventureManager::StateChanged.Remove(token);
  EXPECT_NE(std::find(seen.begin(), seen.end(), State::Healing), seen.end());
  ASSERT_TRUE(overlay->currentScreen) << "closing the sauna goes on to the next screen";
  EXPECT_EQ(overlay->currentScreen->id, 2);
  EXPECT_FALSE(overlay->visitedSauna);
}

TEST_F(AdventureFlowTest, ASaunaOpenedByAChoiceResumesAtItsNextScreen) {
  fake->screens[1].choices[0].memory = "SAUNA";
  Start(1);
  // Set by hand because no button is pressed here; OpenHealing takes the next screen from this
  // choice.
  overlay->LastChoice(std::make_shared<AdventureChoice>(fake->screens[1].choices[0]));
  overlay->OpenHealing();  // the sauna is open, the player quits here
  // The stand-in closed at once and showed the next screen; what a restart inside would find:
  EXPECT_EQ(playerData().playerState, PlayerData::State::Adventure);
  // Start had saved screen 1 and no frame has run since, so the 2 must have been saved within
  // OpenHealing itself.
  EXPECT_EQ(playerData().lastScreen, 2);
}

// A second request inside the delay replaces the first instead of queueing behind it, so one scene
// is loaded and the earlier name is dropped.
TEST_F(AdventureFlowTest, TheLastLoadAskedForWithinTheDelayIsTheOneLoaded) {
  std::vector<std::string> loaded;
  auto token = platform::SceneManager::sceneLoaded.Add([&](const platform::Scene& s) { loaded.push_back(s.name); });
  overlay->LoadLevel("RuinedVillage");
  // Two frames are too few for the delay to run out, so the first load is still pending when the
  // second is asked for.
  RunFrames(2);
  overlay->LoadLevel("Thickwood");
  RunPastLoad();
  // The handler refers to the local list, so it must be gone before the list is.
  platform::SceneManager::sceneLoaded.Remove(token);
  EXPECT_EQ(loaded, std::vector<std::string>{"Thickwood"});
}

TEST_F(AdventureFlowTest, DelaysCountRealTimeSoAPausedGameStillLoadsAndCloses) {
  Start(1);
  // With a scale of 0, a delay counted in game time would never end.
  platform::Time::timeScale = 0.0f;
  overlay->Exit();
  overlay->LoadLevel("undefined");
  // One frame is about 0.017 s, less than the 0.05 s the overlay waits before closing.
  RunFrames(1);
  EXPECT_TRUE(overlay->enabled()) << "the overlay closes 0.05 s later";
  RunPastLoad();
  // The scale is static and would slow down whatever runs next, so it goes back to 1 before the
  // final checks.
  platform::Time::timeScale = 1.0f;
  EXPECT_FALSE(overlay->enabled());
  EXPECT_EQ(ActiveScene(), "Home") << "an undefined scene name loads Home";
}

// SetMessage adds to what is there, with a line break between, so several rewards of one choice
// can be read together. Starting over takes ClearMessage.
TEST_F(AdventureFlowTest, MessagesJoinLineByLine) {
  overlay->SetMessage("You gained 5 $");
  overlay->SetMessage("You gained a sword");
  EXPECT_EQ(overlay->message(), "You gained 5 $\nYou gained a sword");
  overlay->ClearMessage();
  EXPECT_EQ(overlay->message(), "");
}

TEST_F(AdventureFlowTest, ARewardTextOfAnEndingChoiceShowsUnderTheNextAdventureUntilAPress) {
  Start(1);
  Press("Go home");
  overlay->SetMessage("You gained 5 $");
  // Starting another adventure keeps the message; the press on a choice below clears it.
  Start(2);
  EXPECT_TRUE(Engine().IsVisible("Text\n\nYou gained 5 $"));
  Press("Rest");
  EXPECT_EQ(overlay->message(), "");
}

// The overlay listens to the fighter the controller had when the fight was started and does not
// follow a later change of combatController. That fighter's death clears the remembered choice and
// the current entry point.
TEST_F(AdventureFlowTest, ThePlayerKilledHandlerStaysWithTheFighterOfTheFightsStart) {
  auto& regionFigure = platform::GameObject::Create("RegionFigure").AddComponent<Warrior>();
  auto& arenaFigure = platform::GameObject::Create("ArenaFigure").AddComponent<Warrior>();
  m.controller->combatController = &regionFigure;
  Start(1);
  Press("Fight the wolf");
  RunFrames(1);
  Press("Fight");
  m.controller->combatController = &arenaFigure;  // the arena builds its own
  // Raised first, while both values are still set, to show that the second figure's death leaves
  // them alone.
  arenaFigure.OnWarriorDeath.Raise(arenaFigure);
  ASSERT_TRUE(overlay->LastChoice()) << "the fatal choice stays for the funeral";
  EXPECT_EQ(overlay->LastChoice()->id, 12);
  regionFigure.OnWarriorDeath.Raise(regionFigure);
  EXPECT_EQ(overlay->LastChoice(), nullptr);
  EXPECT_EQ(AdventureManager::currentEntryPointId, -1);
}

TEST_F(AdventureFlowTest, ASecondOverlayRemovesItself) {
  auto& second = platform::GameObject::Create("AnotherOverlay").AddComponent<AdventureManager>();
  EXPECT_TRUE(second.destroyRequested());
  RunFrames(1);
  EXPECT_EQ(AdventureManager::Instance(), overlay);
  // Just the extra component is removed; its game object stays, so Find still returns it.
  EXPECT_EQ(platform::GameObject::Find("AnotherOverlay")->GetComponent<AdventureManager>(), nullptr);
}

TEST_F(AdventureFlowTest, TheSheetButtonLeavesTheOverlayUpWhenTheSheetCannotOpen) {
  Start(1);
  const auto* sheet = ButtonNamed("");
  ASSERT_TRUE(sheet);
  // The tap goes by position, five units inside the button's upper left corner.
  Tap(sheet->rect.x + 5, sheet->rect.y + 5);
  RunFrames(1);
  EXPECT_TRUE(overlay->gameObject().activeSelf());
  EXPECT_TRUE(overlay->enabled());
  EXPECT_TRUE(ButtonNamed("Wade across"));
}

}  // namespace
}  // namespace kelvard::test
