/*
 * Covers the moment a drafted character becomes the living one. Pressing start charges the points,
 * makes the draft the controller's characterData, saves the game, reports analytics and begins
 * loading Home. Tests set up the account and, where needed, a dead predecessor, build the boards,
 * make choices by tapping, and then press start. They compare three views of the result: the
 * record in memory, the saved text and the captured events. Best level and deaths are set before
 * BuildBoards.
 */
#include <gtest/gtest.h>

#include "career/OpponentContainer.h"
#include "core/SaveManager.h"
#include "menus/CreationTestSupport.h"
#include "platform/engine/Trace.h"
#include "platform/json/Json.h"
#include "platform/storage/PlayerSettings.h"
#include "presentation/LoadingScreen.h"
#include "rules/EquipmentPersistentData.h"
#include "rules/Experience.h"
#include "rules/UnlockManager.h"

namespace kelvard::test {
namespace {

class CreationStartGameTest : public CreationTest {
 protected:
  // The loading flag and the trace switch are static and outlive the fixture. Most tests end while
  // Home is still loading, so without this reset the next one would begin with the flag already
  // set.
  void TearDown() override {
    LoadingScreen::loading = false;
    platform::Trace::SetEnabled(false);
    CreationTest::TearDown();
  }
  // Returns a shared pointer by value, so a test that keeps it still holds the old record after a
  // start has put another in its place.
  std::shared_ptr<CharacterData> living() { return m_.controller->characterData; }
  // The first value under the key anywhere in the saved game as stored right now.
  static platform::Json StoredValue(const std::string& key) {
    const std::string text = StoredText();
    if (text.empty()) return nullptr;
    // Parsing runs with exceptions off: malformed text yields a value that is neither object nor
    // array, which Search answers with null, the same as for an empty save.
    return Search(platform::Json::parse(text, nullptr, false), key);
  }
  // An object's own key wins over the same key deeper down: in {"a": {"name": "x"}, "name": "y"}
  // the search for "name" gives "y". Children are searched depth first, and a null found in one
  // counts as not found, so the search moves on to the next.
  static platform::Json Search(const platform::Json& json, const std::string& key) {
    if (json.is_object()) {
      if (auto it = json.find(key); it != json.end()) return *it;
    }
    if (json.is_object() || json.is_array()) {
      for (const auto& child : json) {
        if (auto found = Search(child, key); !found.is_null()) return found;
      }
    }
    return nullptr;
  }

  // Starts on the finishing page, as the player does: open it, tap start.
  void StartFromFinishingPage() {
    Tap(list_->nextButton);
    Tap(board_->startGameButton);
  }
};

TEST_F(CreationStartGameTest, AFreeStartBeginsTheLifeSavesItAndThenLoadsHome) {
  playerData().epicPoints = 30;
  BuildBoards();
  Tap(board_->toFirstPerkButton);
  ASSERT_NE(list_->selection(), nullptr);
  const std::string firstPerk = list_->selection()->id;
  ASSERT_EQ(Perk::Get(firstPerk)->epicCost, 0);
  // Written straight into the draft as a marker, so finding it in the saved text shows that this
  // life was stored.
  board_->tempChar->name = "Asa";

  StartFromFinishingPage();

  // Stored at once, before the region scene has even started to load.
  EXPECT_NE(ActiveScene(), "Home");
  EXPECT_EQ(StoredValue("name"), "Asa");
  EXPECT_EQ(StoredValue("playerState"), static_cast<int>(PlayerData::State::Home));
  EXPECT_EQ(StoredValue("isAlive"), true);
  // Compares pointers: the draft itself becomes the living record, not a copy of it.
  EXPECT_EQ(living(), board_->tempChar);
  EXPECT_TRUE(living()->isAlive);
  EXPECT_EQ(living()->perks, (std::vector<std::string>{"elk_clan", "christian", "conservative", firstPerk}));
  EXPECT_EQ(living()->clan, Clan::Elk);
  EXPECT_EQ(living()->personality, Personality::Conservative);
  EXPECT_EQ(playerData().playerState, PlayerData::State::Home);
  EXPECT_EQ(playerData().epicPoints, 30);
  EXPECT_EQ(storeTaps_->taps, 0);
  EXPECT_TRUE(LoadingScreen::loading);
  engine_->RunFrames(2);
  EXPECT_EQ(ActiveScene(), "Home");
}

TEST_F(CreationStartGameTest, ALifeBegunHereMarksTheGameAsRunningSoTheNextStartOwnsUpToAKill) {
  // Starting from 1 shows that the start writes the 0. The read below also falls back to 1, so a
  // missing key would fail as well.
  platform::PlayerSettings::SetInt(Player::kExitGracefullyKey, 1);
  BuildBoards();
  StartFromFinishingPage();
  // Killed from here on, the next process finds 0 and opens the title with "Oops.".
  EXPECT_EQ(platform::PlayerSettings::GetInt(Player::kExitGracefullyKey, 1), 0);
  engine_->RunFrames(2);
  ASSERT_EQ(ActiveScene(), "Home");
  // This process's own Continue (from the title, say) is no crash.
  Player::ContinueGame();
  engine_->RunFrames(2);
  EXPECT_EQ(ActiveScene(), "Home");
  EXPECT_NE(LoadingScreen::text.value_or(""), "Oops.");
}

TEST_F(CreationStartGameTest, APaidStartPaysStoresTheLowerPointsAndNeverOpensTheStore) {
  // Level 2 costs 20, so 25 points leave 5. The best level of 4 meets the other condition for
  // starting at 2.
  playerData().epicPoints = 25;
  totalStats().maxLevel = 4;
  BuildBoards();
  Tap(board_->toFirstPerkButton);
  Tap(list_->nextButton);
  ASSERT_EQ(board_->tempChar->level, 2);
  ASSERT_EQ(board_->epicPrice, 20);

  Tap(board_->startGameButton);

  EXPECT_EQ(playerData().epicPoints, 5);
  EXPECT_EQ(storeTaps_->taps, 0) << "a paid start must not also move the camera to the store";
  EXPECT_TRUE(living()->isAlive);
  EXPECT_EQ(StoredValue("epicPoints"), 5);
  EXPECT_EQ(StoredValue("playerState"), static_cast<int>(PlayerData::State::Home));
  // The paid level is granted as career experience: exactly the amount needed to get from level 1
  // to 2.
  EXPECT_EQ(m_.controller->careerData->experience, Experience::GetExpForNextLevel(1, m_.controller->careerData->version));
}

TEST_F(CreationStartGameTest, ShortPointsLeadToTheStoreAndChangeNothing) {
  playerData().epicPoints = 10;
  totalStats().maxLevel = 3;
  BuildBoards();
  // Record and saved text are taken before the attempt, so the comparisons below catch a change in
  // memory as well as a stray save.
  const auto before = living();
  const std::string savedBefore = StoredText();
  AnalyticsCapture analytics;
  Tap(list_->nextButton);
  // With 10 points the board starts at level 1. The button still raises it to 2, so the level can
  // be chosen without the points, and the refusal comes only at the start.
  Tap(page_->levelAddButton);
  ASSERT_EQ(board_->epicPrice, 20);

  Tap(board_->startGameButton);
  EXPECT_EQ(storeTaps_->taps, 1);
  board_->StartGame();  // asked directly, the start refuses just the same

  EXPECT_EQ(playerData().epicPoints, 10);
  EXPECT_EQ(living(), before);
  EXPECT_EQ(StoredText(), savedBefore);
  EXPECT_FALSE(LoadingScreen::loading);
  EXPECT_EQ(analytics.Find("game_started"), nullptr);
  engine_->RunFrames(2);
  EXPECT_NE(ActiveScene(), "Home");
}

TEST_F(CreationStartGameTest, ALockedPersonalityIsPricedThenUnlockedForLaterCharacters) {
  BuildBoards();
  const int unlockPrice = UnlockManager::GetPerkPrice("impulsive", 0);
  // One point more than the unlock price: the remaining 1 shows that the unlock was charged once
  // and that nothing else was.
  playerData().epicPoints = unlockPrice + 1;
  Tap(PersonalityButton("impulsive"));
  Tap(board_->toFirstPerkButton);
  // Choosing a locked personality only adds to the price; the unlock itself happens with the
  // start.
  ASSERT_TRUE(UnlockManager::IsLockedPerk("impulsive", 0));
  StartFromFinishingPage();
  EXPECT_EQ(playerData().epicPoints, 1);
  EXPECT_FALSE(UnlockManager::IsLockedPerk("impulsive", 0));
  EXPECT_EQ(living()->personality, Personality::Impulsive);
}

TEST_F(CreationStartGameTest, AFemaleHeirOfABeardedManTakesHisGearButNotHisBeard) {
  auto dead = living();
  dead->gender = Gender::Male;
  dead->selectedEquipment = {"beard_long_red", "helmet_iron", "basicsword"};
  dead->SetTexture("warrior_chieftain");
  // Two deaths switch the reuse of equipment on here, while the test with a single death finds it
  // off.
  totalStats().deaths = 2;
  BuildBoards();
  Tap(list_->nextButton);
  ASSERT_TRUE(board_->reuseEquipment);
  Tap(page_->genderButton);
  ASSERT_EQ(board_->tempChar->gender, Gender::Female);
  Tap(board_->startGameButton);

  const auto heir = living();
  ASSERT_NE(heir, dead);
  // Only the beard is dropped; the remaining items keep their order.
  EXPECT_EQ(heir->selectedEquipment, (std::vector<std::string>{"helmet_iron", "basicsword"}));
  EXPECT_EQ(heir->model, "BasicWarriorFemale");
  EXPECT_EQ(heir->availableSkins, (std::vector<std::string>{"warrior_female_ordinary"}));
  // Another gender: the outfit stays unset and reads as hers.
  EXPECT_EQ(heir->Texture(), "warrior_female_ordinary");
}

TEST_F(CreationStartGameTest, AnHeirOfTheSameGenderWearsTheDeadOnesOutfitAndAFreshOneTheBasics) {
  auto dead = living();
  dead->selectedEquipment = {"beard_long_red", "helmet_iron"};
  dead->SetTexture("warrior_chieftain");
  totalStats().deaths = 2;
  BuildBoards();
  // No gender change takes place here, so the beard and the chieftain outfit both pass to the
  // heir, unlike in the test above.
  Tap(list_->nextButton);
  Tap(board_->startGameButton);
  EXPECT_EQ(living()->selectedEquipment, (std::vector<std::string>{"beard_long_red", "helmet_iron"}));
  EXPECT_EQ(living()->Texture(), "warrior_chieftain");
}

TEST_F(CreationStartGameTest, WithoutReuseTheNewLifeGetsTheBasicsAndTheUnlockedItems) {
  living()->selectedEquipment = {"helmet_iron"};
  totalStats().deaths = 1;
  ASSERT_TRUE(EquipmentPersistentData::Unlock("axe_bearded"));
  BuildBoards();
  Tap(list_->nextButton);
  EXPECT_FALSE(board_->reuseEquipment);
  Tap(board_->startGameButton);
  // The reference stays valid after the temporary pointer is gone because the controller still
  // holds the same record. Another start would replace that record.
  const auto& owned = living()->equipment;
  EXPECT_NE(std::find(owned.begin(), owned.end(), "axe_bearded"), owned.end());
  // The basics and the unlocked items are merged into one list, and the basic sword must not end
  // up in it twice. The unlocked axe is owned but not worn, as the next check shows.
  EXPECT_EQ(std::count(owned.begin(), owned.end(), "basicsword"), 1);
  EXPECT_EQ(living()->selectedEquipment, (std::vector<std::string>{"basicsword", "basicshield"}));
  EXPECT_EQ(living()->Texture(), "warrior_plain");
}

TEST_F(CreationStartGameTest, AnalyticsNameTheChoicesAndTheLevelThePlayerChose) {
  playerData().epicPoints = 100;
  totalStats().maxLevel = 5;
  BuildBoards();
  Tap(ClanButton("bear_clan"));
  Tap(ReligionButton("pagan"));
  Tap(PersonalityButton("organized"));
  Tap(board_->toFirstPerkButton);
  const std::string firstPerk = list_->selection()->id;
  Tap(list_->nextButton);
  // The board already starts at level 2, so one press gives 3, priced at 20 + 30 = 50. That is the
  // amount expected in "use_epic".
  Tap(page_->levelAddButton);
  ASSERT_EQ(board_->tempChar->level, 3);
  AnalyticsCapture analytics;
  Tap(board_->startGameButton);

  const auto* started = analytics.Find("game_started");
  ASSERT_NE(started, nullptr);
  // The whole map is compared, so an added parameter fails the test just as a missing one does.
  EXPECT_EQ(started->parameters, (GameStats::Parameters{{"clan", "Bear"},
                                                        {"religion", "Pagan"},
                                                        {"personality", "Organized"},
                                                        {"startingperk", firstPerk},
                                                        {"startinglevel", "3"}}));
  const auto* spent = analytics.Find("use_epic");
  ASSERT_NE(spent, nullptr);
  EXPECT_EQ(spent->parameters, (GameStats::Parameters{{"amount", "50"}, {"context", "startlevels"}}));
  EXPECT_EQ(living()->level, 1) << "the career holds the experience, the record starts at level 1";
}

TEST_F(CreationStartGameTest, AFreeStartLogsNoSpendingAndEmptiesTheOpponentCache) {
  // The content of this entry does not matter; the cache only has to hold something for the start
  // to clear.
  GenericOpponent::AddOpponentToList(OpponentContainer{});
  ASSERT_FALSE(GenericOpponent::Opponents().empty());
  BuildBoards();
  AnalyticsCapture analytics;
  Tap(list_->nextButton);
  Tap(board_->startGameButton);
  EXPECT_TRUE(GenericOpponent::Opponents().empty());
  EXPECT_NE(analytics.Find("game_started"), nullptr);
  EXPECT_EQ(analytics.Find("use_epic"), nullptr);
}

TEST_F(CreationStartGameTest, StartingWithoutOpeningTheFirstPerkListGivesNoFirstPerk) {
  BuildBoards();
  // Clan, faith and personality fill three slots. The first perk becomes a fourth entry once its
  // list has been opened.
  ASSERT_EQ(board_->tempChar->perks.size(), 3u);
  AnalyticsCapture analytics;
  Tap(list_->nextButton);
  Tap(board_->startGameButton);
  ASSERT_TRUE(living()->isAlive);
  EXPECT_EQ(living()->perks, (std::vector<std::string>{"elk_clan", "christian", "conservative"}));
  ASSERT_NE(analytics.Find("game_started"), nullptr);
  EXPECT_EQ(analytics.Find("game_started")->parameters.at("startingperk"), "");
}

TEST_F(CreationStartGameTest, ASecondTapWhileTheRegionLoadsIsIgnored) {
  playerData().epicPoints = 60;
  totalStats().maxLevel = 3;
  BuildBoards();
  Tap(list_->nextButton);
  Tap(board_->startGameButton);
  ASSERT_EQ(playerData().epicPoints, 40);
  const auto first = living();
  // No frame runs between the two taps, so loading is still under way. A second start would take
  // another 20 points and leave 20.
  Tap(board_->startGameButton);
  EXPECT_EQ(playerData().epicPoints, 40);
  EXPECT_EQ(living(), first);
}

TEST_F(CreationStartGameTest, TheTraceNamesTheLifeItsLevelAndWhatItCost) {
  playerData().epicPoints = 60;
  totalStats().maxLevel = 3;
  BuildBoards();
  Tap(ClanButton("eagle_clan"));
  Tap(ReligionButton("worldly"));
  board_->tempChar->name = "Sigrid";
  Tap(list_->nextButton);
  // Tracing is switched on just before the start, and TearDown switches it off even if a check
  // ends the test early.
  platform::Trace::SetEnabled(true);
  testing::internal::CaptureStdout();
  Tap(board_->startGameButton);
  const std::string out = testing::internal::GetCapturedStdout();
  // Other trace lines may surround this one. The closing newline pins the cost as the end of the
  // line, so "cost 200" would not match.
  EXPECT_NE(out.find("life: begin Sigrid clan Eagle religion Worldly level 2 cost 20\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace kelvard::test
