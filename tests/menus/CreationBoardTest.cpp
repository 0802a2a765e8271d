/*
 * Checks how the creation board turns an account and a few taps into a draft character. Most tests
 * prepare the account first, call BuildBoards, and then tap perk buttons or write to tempChar.
 * Results are read back from tempChar, epicPrice and the scene objects. The order matters: start
 * level and default name come from the account as it stands while the board is being set up.
 * Writing the level straight into tempChar leaves the price to be recomputed with
 * SetCharacterPrice.
 */
#include <gtest/gtest.h>

#include "menus/CreationTestSupport.h"
#include "rules/UnlockManager.h"

namespace kelvard::test {
namespace {

class CreationBoardTest : public CreationTest {};

// The cases sit on both sides of each condition. Level 2 costs 20, so 19 points stay at 1 and 20
// points reach 2. A best level of 1 blocks it even with 500 points, and a best level of 9 with
// 1000 points still gives no more than 2.
TEST_F(CreationBoardTest, TheStartLevelIsTwoOnlyForAnAccountThatReachedItAndCanPayForIt) {
  const struct {
    int bestLevel;
    int epic;
    int startLevel;
  } cases[] = {{1, 500, 1}, {2, 19, 1}, {2, 20, 2}, {9, 1000, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.bestLevel) + " / " + std::to_string(c.epic));
    totalStats().maxLevel = c.bestLevel;
    playerData().epicPoints = c.epic;
    // Each case needs a board of its own because the start level is settled during setup. The
    // account is therefore written before the component is added, and a frame runs after the
    // destroy before the next case changes the account.
    auto& object = Object("Board");
    auto& board = object.AddComponent<CharacterCreation>();
    board.perkButtonPrefab = PerkButtonTemplate();
    engine_->RunFrames(1);
    EXPECT_EQ(board.level, c.startLevel);
    EXPECT_EQ(board.tempChar->level, c.startLevel);
    platform::GameObject::Destroy(object);
    engine_->RunFrames(1);
  }
}

TEST_F(CreationBoardTest, StartLevelsCostTheirTableAndTheLastEntryStandsForHigherOnes) {
  EXPECT_EQ(CharacterCreation::levelUpPrice, (std::array<int, 5>{0, 20, 30, 50, 100}));
  // The price is the running sum of the table up to the level: level 3 costs 0 + 20 + 30 = 50 and
  // level 5 costs 200. Level 6 lies past the table, so the last entry counts once more: 200 + 100
  // = 300.
  const std::pair<int, int> cases[] = {{1, 0}, {2, 20}, {3, 50}, {4, 100}, {5, 200}, {6, 300}};
  for (const auto& [level, price] : cases) EXPECT_EQ(CharacterCreation::LevelPrice(level), price) << level;

  BuildBoards();
  // Free clan, faith and personality at level 3.
  board_->tempChar->level = 3;
  board_->SetCharacterPrice();
  EXPECT_EQ(board_->epicPrice, 50);
  board_->tempChar->level = 5;
  board_->SetCharacterPrice();
  EXPECT_EQ(board_->epicPrice, 200);
}

TEST_F(CreationBoardTest, TheStacksStandBelowTheirAnchorsWithTheFirstOfEachChosen) {
  // The default name is kept per faith and gender, so the preferred gender has to match the one
  // given here for the board to pick up "Ragnhild".
  playerData().SetDefaultName("Ragnhild", Religion::Christian, Gender::Female);
  playerData().preferredGender = Gender::Female;
  BuildBoards();
  ASSERT_EQ(board_->religionButtons.size(), 3u);
  ASSERT_EQ(board_->personalityButtons.size(), 10u);
  const auto ids = [](const std::vector<platform::Ref<PerkButton>>& stack) {
    std::vector<std::string> out;
    for (const auto& b : stack) out.push_back(b->id);
    return out;
  };
  EXPECT_EQ(ids(board_->clanButtons), (std::vector<std::string>{"elk_clan", "eagle_clan", "bear_clan", "clanless"}));
  EXPECT_EQ(ids(board_->religionButtons), (std::vector<std::string>{"christian", "pagan", "worldly"}));
  EXPECT_EQ(board_->personalityButtons.front()->id, "conservative");
  EXPECT_EQ(board_->personalityButtons.back()->id, "stable");

  // The faith without a perk keeps the anchor's place empty.
  const platform::Vector3 anchor = board_->religionButtonPos->transform().position();
  // Faith buttons are one unit apart and start one below the anchor, so index 2 stands 3 below it.
  const platform::Vector3 first = board_->religionButtons[0]->transform().position();
  EXPECT_FLOAT_EQ(first.y, anchor.y - 1.0f);
  EXPECT_FLOAT_EQ(first.x, anchor.x);
  EXPECT_FLOAT_EQ(board_->religionButtons[2]->transform().position().y, anchor.y - 3.0f);
  EXPECT_EQ(board_->religionButtons[0]->transform().parent(), &board_->religionButtonPos->transform());
  // Personalities have no gap at the top: index 9 stands 9 below, not 10, which with the same
  // spacing puts index 0 on the anchor itself.
  EXPECT_FLOAT_EQ(board_->personalityButtons[9]->transform().position().y,
                  board_->personalityButtonPos->transform().position().y - 9.0f);

  // The order of this list is a contract: slot 0 holds the clan, slot 1 the faith and slot 2 the
  // personality. Other tests read perks[0] and perks[2] on that basis.
  EXPECT_EQ(board_->tempChar->perks, (std::vector<std::string>{"elk_clan", "christian", "conservative"}));
  EXPECT_TRUE(board_->tempClan->isSelected);
  EXPECT_EQ(board_->tempReligion->id, "christian");
  EXPECT_EQ(board_->tempChar->gender, Gender::Female);
  EXPECT_EQ(board_->tempChar->name, "Ragnhild");
  // The expected text is built from the perk itself, so rewording a description does not break the
  // test; only the way the parts are joined and formatted is pinned.
  EXPECT_EQ(board_->clanDesc->text,
            CharacterCreation::FormatString(Perk::Get("elk_clan")->GetDescription(board_->tempChar.get()) + "\n\n" +
                                                Perk::GetEffectText(*Perk::Get("elk_clan")),
                                            40));
}

TEST_F(CreationBoardTest, TheEmblemAndTheFaithObjectsFollowTheChoice) {
  BuildBoards();
  Tap(ClanButton("bear_clan"));
  EXPECT_EQ(board_->tempClan->id, "bear_clan");
  EXPECT_FALSE(ClanButton("elk_clan").isSelected);
  EXPECT_TRUE(board_->clanRenderer->visible);
  EXPECT_EQ(board_->clanRenderer->sharedMaterial(), board_->clanMatBear);
  // A new clan replaces slot 0 instead of being appended.
  EXPECT_EQ(board_->tempChar->perks[0], "bear_clan");
  Tap(ClanButton("clanless"));
  EXPECT_FALSE(board_->clanRenderer->visible);

  const struct {
    const char* id;
    Religion religion;
    bool cross, hammer;
  } faiths[] = {{"pagan", Religion::Pagan, false, true},
                {"worldly", Religion::Worldly, false, false},
                {"christian", Religion::Christian, true, false}};
  // Christian is chosen at the start, so it comes last here; that way each of the three taps is a
  // real change of faith.
  for (const auto& f : faiths) {
    // Storing a different name per faith before the tap shows that the tap looks the name up again
    // and passes it on to the page's name mesh too.
    playerData().SetDefaultName(std::string("Name of ") + f.id, f.religion, Gender::Male);
    Tap(ReligionButton(f.id));
    EXPECT_EQ(board_->tempChar->religion, f.religion) << f.id;
    EXPECT_EQ(board_->religionObjChristian->activeSelf(), f.cross) << f.id;
    EXPECT_EQ(board_->religionObjPagan->activeSelf(), f.hammer) << f.id;
    EXPECT_EQ(board_->tempChar->name, std::string("Name of ") + f.id);
    EXPECT_EQ(page_->nameMesh->text, std::string("Name of ") + f.id);
  }
}

TEST_F(CreationBoardTest, ALockedPersonalityShowsItsNoticeAndAddsItsUnlockPrice) {
  BuildBoards();
  EXPECT_FALSE(board_->lockedPersonalityObject->activeSelf());
  const int unlockPrice = UnlockManager::GetPerkPrice("impulsive", 0);
  // With an unlock price of zero the sum checked below would equal the plain perk cost and prove
  // nothing.
  ASSERT_GT(unlockPrice, 0);
  PerkButton& impulsive = PersonalityButton("impulsive");
  ASSERT_TRUE(impulsive.isLocked);
  Tap(impulsive);
  EXPECT_TRUE(board_->lockedPersonalityObject->activeSelf());
  EXPECT_EQ(board_->lockedPersonalityText->text, UnlockManager::GetPerkLockText("impulsive", 0));
  EXPECT_EQ(board_->epicPrice, Perk::Get("impulsive")->epicCost + unlockPrice);
  EXPECT_EQ(board_->tempChar->perks[2], "impulsive");
  Tap(PersonalityButton("organized"));
  EXPECT_FALSE(board_->lockedPersonalityObject->activeSelf());
  // The unlock price has to leave the total along with the locked choice, not stay behind.
  EXPECT_EQ(board_->epicPrice, 0);
}

TEST_F(CreationBoardTest, EveryPriceDisplayShowsThePriceAndThePoints) {
  playerData().epicPoints = 70;
  BuildBoards();
  board_->tempChar->level = 3;
  board_->SetCharacterPrice();
  engine_->RunFrames(1);
  EXPECT_EQ(board_->priceDisplays[0]->text, "Character Cost \u20ac50\nCurrent \u20ac70");
}

TEST_F(CreationBoardTest, EachStackPressRunsOnceAfterTheBoardIsSwitchedOffAndOnAgain) {
  BuildBoards();
  // A handler added on every switch-on without being removed on switch-off would pile up: three
  // cycles would leave four on each button instead of one.
  for (int cycle = 0; cycle < 3; ++cycle) {
    board_->gameObject().SetActive(false);
    board_->gameObject().SetActive(true);
  }
  Tap(ClanButton("eagle_clan"));
  EXPECT_EQ(board_->tempClan->id, "eagle_clan");
  Tap(ReligionButton("worldly"));
  EXPECT_EQ(board_->tempChar->religion, Religion::Worldly);
  Tap(PersonalityButton("social"));
  EXPECT_EQ(board_->tempChar->perks[2], "social");
  // One handler per button: a press never runs twice.
  for (const auto& stack : {board_->clanButtons, board_->religionButtons, board_->personalityButtons}) {
    for (const auto& button : stack) EXPECT_EQ(button->OnButtonPress.size(), 1u) << button->id;
  }
  EXPECT_EQ(board_->toFirstPerkButton->OnButtonPress.size(), 1u);

  // Switched off, the board answers nothing.
  board_->gameObject().SetActive(false);
  Tap(ClanButton("bear_clan"));
  EXPECT_EQ(board_->tempClan->id, "eagle_clan");
}

}  // namespace
}  // namespace kelvard::test
