// How the self-playing life chooses from what a screen shows.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "career/AutoPlayChoices.h"
#include "platform/engine/Random.h"

namespace kelvard::test {
namespace {

using Board = AutoPlayChoices::TitleBoard;
using Kind = AutoPlayChoices::RegionActionKind;

TEST(AutoPlayChoicesTest, PuttingOffIsLeftOutOnlyWhileAnAnswerIsOffered) {
  EXPECT_EQ(AutoPlayChoices::PreferredCaptions({"Wade across", "I'll think about it...", "Back"}),
            (std::vector<std::string>{"Wade across"}));
  // With no answer left after filtering, the full list comes back in its order, so the caller is
  // not handed an empty one.
  EXPECT_EQ(AutoPlayChoices::PreferredCaptions({"I'll think about it...", "Back"}),
            (std::vector<std::string>{"I'll think about it...", "Back"}))
      << "a page with nothing else still offers a way on";
}

TEST(AutoPlayChoicesTest, TheTitleBoardIsToldByItsRoadButtons) {
  struct Case {
    std::vector<std::string> captions;
    Board board;
  };
  // "Back" appears on six of these boards, so it cannot decide the kind; the other captions must.
  // Finish has to be recognised both with "Start Game" and without it. A board with captions but
  // no known mark is Other, while one with no captions at all is Unknown.
  const std::vector<Case> cases{
      {{"Lower", "Continue", "New Game", "Statistics", "Graveyard", "Store"}, Board::Play},
      {{"Create Warrior", "Back"}, Board::NewGame},
      {{"Choose Perk", "Back", "Elk Clan", "Christian"}, Board::Creation},
      {{"Next", "Back", "Smith"}, Board::FirstPerk},
      {{"Male", "Start Game", "Back", "+"}, Board::Finish},
      {{"Female", "Get More \u20ac", "-"}, Board::Finish},
      {{"All", "Elk", "Eagle", "Bear", "Clanless", "Back"}, Board::Graveyard},
      {{"Show Totals", "Back"}, Board::Other},
      {{}, Board::Unknown},
  };
  for (const auto& c : cases) EXPECT_EQ(AutoPlayChoices::BoardOf(c.captions), c.board) << ::testing::PrintToString(c.captions);
}

TEST(AutoPlayChoicesTest, ARunningLifeIsContinuedAndAnEndedOneMakesWayForANewOne) {
  const std::vector<std::string> play{"Continue", "New Game", "Statistics", "Graveyard", "Store"};
  // The first flag says that a character is living, the second that the graveyard is wanted. Both
  // are set here, and the living character wins.
  EXPECT_EQ(AutoPlayChoices::TitleRoadCaption(Board::Play, play, true, true), "Continue")
      << "a living character is never abandoned, not even for the graveyard";
  EXPECT_EQ(AutoPlayChoices::TitleRoadCaption(Board::Play, {"New Game", "Graveyard"}, false, false), "New Game");
  EXPECT_EQ(AutoPlayChoices::TitleRoadCaption(Board::Play, {"New Game", "Graveyard"}, false, true), "Graveyard");
  EXPECT_EQ(AutoPlayChoices::TitleRoadCaption(Board::Play, {"New Game"}, true, false), std::nullopt)
      << "no continue button to press: nothing, rather than a new life over the running one";
  // "Back" is listed first, yet the button that leads on is chosen: the caption decides, not the
  // position.
  EXPECT_EQ(AutoPlayChoices::TitleRoadCaption(Board::NewGame, {"Back", "Create Warrior"}, false, false), "Create Warrior");
  EXPECT_EQ(AutoPlayChoices::TitleRoadCaption(Board::Graveyard, {"All", "Back"}, false, false), "Back");
  EXPECT_EQ(AutoPlayChoices::TitleRoadCaption(Board::Other, {"OK", "Cancel"}, false, false), "Cancel");
}

TEST(AutoPlayChoicesTest, TheFinishingPageStartsOnlyWhatThePointsCover) {
  platform::Random draw(3);
  AutoPlayChoices::FinishingPage short_;
  // startShown keeps its default, and both decisions are marked as made, so no draw for gender or
  // level can hide the answer under test. The way out is to step the level down while a minus
  // button is there.
  short_.storeShown = true;
  short_.minusShown = true;
  short_.genderDecided = short_.levelDecided = true;
  EXPECT_EQ(AutoPlayChoices::NextFinishingStep(short_, draw), AutoPlayChoices::FinishingStep::Minus);
  short_.minusShown = false;
  EXPECT_EQ(AutoPlayChoices::NextFinishingStep(short_, draw), AutoPlayChoices::FinishingStep::None)
      << "the store button is never taken for the start";

  AutoPlayChoices::FinishingPage page;
  page.startShown = true;
  page.plusShown = true;
  // Each choice is drawn once; then the life starts.
  for (int step = 0; step < 2; ++step) {
    // The test plays the caller's part: it asks for a step, then marks that decision as made.
    // Without the mark the same question would be open again on the next call.
    const auto next = AutoPlayChoices::NextFinishingStep(page, draw);
    ASSERT_NE(next, AutoPlayChoices::FinishingStep::Start) << "step " << step;
    // Gender is settled before the level, so a Plus on the first pass fails. DecideOnly is
    // accepted in both branches, as the draw may settle a question without a button to press.
    if (!page.genderDecided) {
      EXPECT_TRUE(next == AutoPlayChoices::FinishingStep::Gender || next == AutoPlayChoices::FinishingStep::DecideOnly);
      page.genderDecided = true;
    } else {
      EXPECT_TRUE(next == AutoPlayChoices::FinishingStep::Plus || next == AutoPlayChoices::FinishingStep::DecideOnly);
      page.levelDecided = true;
    }
  }
  EXPECT_EQ(AutoPlayChoices::NextFinishingStep(page, draw), AutoPlayChoices::FinishingStep::Start);
}

TEST(AutoPlayChoicesTest, AStartLevelIsRaisedOnlyWhereThePageOffersIt) {
  AutoPlayChoices::FinishingPage page;
  page.startShown = true;
  page.genderDecided = true;
  // Raising the level depends on a draw, so a single seed could pass by luck; forty make that
  // unlikely. The level is left undecided, so that the question is still open, and plusShown is
  // not set.
  for (int seed = 0; seed < 40; ++seed) {
    platform::Random draw(static_cast<uint64_t>(seed));
    EXPECT_NE(AutoPlayChoices::NextFinishingStep(page, draw), AutoPlayChoices::FinishingStep::Plus) << seed;
  }
}

TEST(AutoPlayChoicesTest, ACreationStackAlwaysGivesAnOfferedPerkAndMostOftenNoFaith) {
  const std::vector<std::string> faiths{"christian", "pagan", "worldly"};
  std::map<int, int> picks;
  platform::Random draw(11);
  for (int i = 0; i < 800; ++i) {
    const int pick = AutoPlayChoices::PickPerk(faiths, draw);
    ASSERT_GE(pick, 0);
    ASSERT_LT(pick, 3);
    ++picks[pick];
  }
  // All 800 picks fall on 0, 1 or 2, so the last faith has to take more than half of them, at
  // least 401. The seed is fixed, which keeps the counts the same from run to run.
  EXPECT_GT(picks[2], picks[0] + picks[1]);
  EXPECT_GT(picks[0], 0) << "a believer is still drawn now and then";
  EXPECT_GT(picks[1], 0);
  platform::Random one(5);
  EXPECT_EQ(AutoPlayChoices::PickPerk({"bear_clan"}, one), 0);
}

TEST(AutoPlayChoicesTest, TheRegionHealsFirstThenOpensNewRegionsThenMostlyTellsStories) {
  platform::Random draw(1);
  AutoPlayChoices::RegionView view;
  view.adventures = 3;
  view.roads = {RegionId::Home, RegionId::Thickwood};
  view.newRegion = RegionId::Thickwood;
  view.wounded = true;
  view.saunaOffered = true;
  view.canPayForHealing = true;
  EXPECT_EQ(AutoPlayChoices::ChooseInRegion(view, draw).kind, Kind::Sauna);
  // Only the means to pay changes. The wound and the sauna offer stay, so this shows that an
  // unaffordable cure does not hold up the journey.
  view.canPayForHealing = false;
  const auto travel = AutoPlayChoices::ChooseInRegion(view, draw);
  EXPECT_EQ(travel.kind, Kind::Travel);
  // The index points into roads, where Thickwood is the second entry.
  EXPECT_EQ(travel.index, 1) << "the road to the region not yet seen";

  // Without a new region the choice is left to the draw, so the rest is judged over 700 rounds.
  // The character is still wounded and still cannot pay.
  view.newRegion.reset();
  view.huntsOffered = 2;
  view.purchaseAffordable = true;
  std::map<Kind, int> kinds;
  for (int i = 0; i < 700; ++i) {
    const auto action = AutoPlayChoices::ChooseInRegion(view, draw);
    ++kinds[action.kind];
    // Each index must fit the list its kind refers to: three adventures, two roads, two hunts. The
    // check below the switch also holds kinds without a list to an index that is not negative.
    switch (action.kind) {
      case Kind::Adventure: EXPECT_LT(action.index, 3); break;
      case Kind::Travel: EXPECT_LT(action.index, 2); break;
      case Kind::Hunt: EXPECT_LT(action.index, 2); break;
      default: break;
    }
    EXPECT_GE(action.index, 0);
  }
  // Stories must outnumber the three other kinds together, not merely each of them. A kind that
  // was never drawn reads as 0, because the map creates missing entries with that value.
  EXPECT_GT(kinds[Kind::Adventure], kinds[Kind::Travel] + kinds[Kind::Hunt] + kinds[Kind::Purchase]);
  EXPECT_GT(kinds[Kind::Travel], 0);
  EXPECT_GT(kinds[Kind::Hunt], 0);
  EXPECT_EQ(kinds[Kind::Sauna], 0) << "an unpaid sauna is no way on";

  EXPECT_EQ(AutoPlayChoices::ChooseInRegion(AutoPlayChoices::RegionView{}, draw).kind, Kind::Wait)
      << "a region that offers nothing is waited in (the stall guard tells)";
}

TEST(AutoPlayChoicesTest, TheFuneralShowsTheGraveyardOnceThenGoesOnUnlessTheRunEnds) {
  using Page = AutoPlayChoices::FuneralPage;
  const std::string show = AutoPlayChoices::kShowButtons;
  // The first flag tells whether the graveyard has been shown, the second whether this is the last
  // life. The calls follow one funeral: main page, graveyard, back to the main page, then a new
  // life. Captions are compared in order, so the road button must come before kShowButtons.
  EXPECT_EQ(AutoPlayChoices::FuneralCaptions(Page::Main, false, false), (std::vector<std::string>{"Graveyard", show}));
  EXPECT_EQ(AutoPlayChoices::FuneralCaptions(Page::Graveyard, true, false), (std::vector<std::string>{"Back", show}));
  EXPECT_EQ(AutoPlayChoices::FuneralCaptions(Page::Main, true, false), (std::vector<std::string>{"New Game", show}));
  EXPECT_TRUE(AutoPlayChoices::FuneralCaptions(Page::Main, true, true).empty()) << "the last life's funeral ends the run";
  EXPECT_EQ(AutoPlayChoices::FuneralCaptions(Page::Main, false, true).front(), "Graveyard")
      << "the last funeral is shown whole before the run ends";
}

TEST(AutoPlayChoicesTest, TheStallGuardCountsOnlyQuietFramesOnTheSameScreen) {
  AutoPlayChoices::StallGuard guard(5);
  // The first frame only sets what later ones are compared with. With a limit of 5, the four
  // frames in the loop count 1 to 4, and the sixth call overall reaches 5.
  EXPECT_FALSE(guard.Frame(1, "scene: Home", "Home"));
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(guard.Frame(1, "scene: Home", "Home")) << i;
  EXPECT_TRUE(guard.Frame(1, "scene: Home", "Home")) << "the fifth quiet frame";

  AutoPlayChoices::StallGuard lines(3);
  // The number rises each frame while text and screen stay the same, and that alone keeps the
  // count from growing. Otherwise a limit of 3 would be reached on the fourth call.
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(lines.Frame(static_cast<std::uint64_t>(i), "choice: 1", "Home")) << i;
  AutoPlayChoices::StallGuard screens(3);
  // Here number and text stand still and only the screen alternates, which must count as movement
  // too.
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(screens.Frame(1, "x", i % 2 ? "Home" : "Home, sauna")) << i;

  AutoPlayChoices::StallGuard music(3);
  // The number rises on each call, but a music line is still counted as quiet. After the opening
  // frame the three music frames count 1, 2 and 3, which meets the limit; the sound line that
  // follows clears it.
  EXPECT_FALSE(music.Frame(1, "funeral: Ulf", "Funeral-1"));
  EXPECT_FALSE(music.Frame(2, "music: funeralMusic", "Funeral-1"));
  EXPECT_FALSE(music.Frame(3, "music: funeralMusic", "Funeral-1"));
  EXPECT_TRUE(music.Frame(4, "music: funeralMusic", "Funeral-1")) << "a track begun again is no sign of life";
  EXPECT_FALSE(music.Frame(5, "sound: Attack", "Funeral-1")) << "a blow is";
}

}  // namespace
}  // namespace kelvard::test
