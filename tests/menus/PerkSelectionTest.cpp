/*
 * Checks the perk list of character creation together with the board that opens it: which perks it
 * offers, what it writes into the character being made and how a locked perk is priced. Each test
 * builds the boards first and then opens the list, by a tap or by calling Init with a level. A
 * chosen perk goes into tempChar->perks behind three entries for clan, faith and personality, so
 * level 1 fills index 3 and level 2 index 4.
 */
#include <gtest/gtest.h>

#include "menus/CreationTestSupport.h"
#include "rules/UnlockManager.h"

namespace kelvard::test {
namespace {

class PerkSelectionTest : public CreationTest {
 protected:
  std::vector<std::string> Offered() const {
    std::vector<std::string> ids;
    // Keeps the order of the buttons, so comparing the result also checks the order of the offer.
    for (const auto& b : list_->perkButtons) ids.push_back(b->id);
    return ids;
  }
};

TEST_F(PerkSelectionTest, OpeningTheListOffersThePerksAndChoosesTheFirst) {
  BuildBoards();
  std::vector<std::string> expected;
  // Read before the tap, because opening the list chooses a perk and so changes the character the
  // offer is made for.
  for (const Perk* perk : Perk::GetPerkList(*board_->tempChar)) expected.push_back(perk->id);
  Tap(board_->toFirstPerkButton);
  EXPECT_EQ(list_->titleObject->text, "Choose Perk for level 1");
  ASSERT_FALSE(list_->perkButtons.empty());
  EXPECT_EQ(Offered(), expected);
  ASSERT_NE(list_->selection(), nullptr);
  EXPECT_EQ(list_->selection(), list_->perkButtons.front().get());
  EXPECT_TRUE(list_->selection()->isSelected);
  ASSERT_EQ(board_->tempChar->perks.size(), 4u);
  EXPECT_EQ(board_->tempChar->perks[3], expected.front());
  // Each row sits one unit below the last, which puts the third button, index 2, at -2.
  EXPECT_FLOAT_EQ(list_->perkButtons[2]->transform().localPosition.y, -2.0f);
  EXPECT_EQ(list_->perkButtons[2]->transform().parent(), &list_->perkButtonsPos->transform());
  const float n = static_cast<float>(expected.size());
  // The drag limit is the number of perks less six, but not below zero: 9 perks give 3, and 4 give
  // 0.
  EXPECT_FLOAT_EQ(list_->dragArea->moveLimit, std::max(n - 6.0f, 0.0f));
}

TEST_F(PerkSelectionTest, ReopeningKeepsTheChosenPerk) {
  BuildBoards();
  Tap(board_->toFirstPerkButton);
  ASSERT_GE(list_->perkButtons.size(), 3u);
  Tap(*list_->perkButtons[2]);
  // Copied as a string, so it stays good even if reopening the list replaces the buttons.
  const std::string chosen = list_->perkButtons[2]->id;
  EXPECT_FALSE(list_->perkButtons[0]->isSelected);
  EXPECT_EQ(board_->tempChar->perks[3], chosen);
  Tap(board_->toFirstPerkButton);
  ASSERT_NE(list_->selection(), nullptr);
  EXPECT_EQ(list_->selection()->id, chosen);
  EXPECT_EQ(board_->tempChar->perks[3], chosen);
  // The choice takes the place of the earlier one at index 3; it is not added behind it.
  EXPECT_EQ(board_->tempChar->perks.size(), 4u);
  int selected = 0;
  for (const auto& b : list_->perkButtons) selected += b->isSelected ? 1 : 0;
  EXPECT_EQ(selected, 1);
}

TEST_F(PerkSelectionTest, ChoosingALockedPerkShowsTheNoticeAndPricesTheUnlock) {
  BuildBoards();
  Tap(board_->toFirstPerkButton);
  PerkButton* locked = nullptr;
  for (const auto& b : list_->perkButtons) {
    if (b->isLocked && !locked) locked = b.get();
  }
  ASSERT_NE(locked, nullptr) << "the catalogue offers a glory-locked first perk";
  Tap(*locked);
  EXPECT_TRUE(list_->lockedPerkObject->activeSelf());
  EXPECT_EQ(list_->lockedPerkText->text, UnlockManager::GetPerkLockText(locked->id, 0));
  // A locked perk costs its own epic points and the price of the unlock together.
  EXPECT_EQ(board_->epicPrice, Perk::Get(locked->id)->epicCost + UnlockManager::GetPerkPrice(locked->id, 0));
  // Moves on to an open perk that costs nothing, so both the notice and the price have to go away.
  for (const auto& b : list_->perkButtons) {
    if (!b->isLocked && Perk::Get(b->id)->epicCost == 0) {
      Tap(*b);
      break;
    }
  }
  EXPECT_FALSE(list_->lockedPerkObject->activeSelf());
  EXPECT_EQ(board_->epicPrice, 0);
}

TEST_F(PerkSelectionTest, AListForALaterLevelMakesRoomForItsOwnPlace) {
  BuildBoards();
  list_->Init(2);
  ASSERT_EQ(board_->tempChar->perks.size(), 5u);
  // Level 1 was skipped, so its place is filled with an empty string to keep level 2 at index 4.
  EXPECT_EQ(board_->tempChar->perks[3], "");
  ASSERT_NE(list_->selection(), nullptr);
  EXPECT_EQ(board_->tempChar->perks[4], list_->selection()->id);
  EXPECT_EQ(list_->titleObject->text, "Choose Perk for level 2");
}

TEST_F(PerkSelectionTest, AnEmptyOfferChoosesNothingAndTheStartAddsNothing) {
  // A catalogue of clans, faiths and personalities only: nothing to take as a first perk.
  PerkCatalogue traits;
  std::ifstream in(ShippedDataRoot() / "Perks" / "01_clans.txt");
  // The extra parentheses around the first iterator keep the line from being read as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  traits.Parse(text, "01_clans.txt");
  Perk::SetPerks(std::move(traits));
  // Comes after the catalogue is swapped, so the boards are built from the reduced one.
  BuildBoards();
  ASSERT_TRUE(Perk::GetPerkList(*board_->tempChar).empty());
  Tap(board_->toFirstPerkButton);
  EXPECT_TRUE(list_->perkButtons.empty());
  EXPECT_EQ(list_->selection(), nullptr);
  ASSERT_EQ(board_->tempChar->perks.size(), 4u);
  EXPECT_EQ(board_->tempChar->perks[3], "");
  EXPECT_EQ(board_->epicPrice, 0);

  Tap(list_->nextButton);
  EXPECT_EQ(page_->perkButtons.size(), 3u);
  Tap(board_->startGameButton);
  ASSERT_TRUE(m_.controller->characterData->isAlive);
  // The empty fourth place is dropped at the start, which leaves the three traits.
  EXPECT_EQ(m_.controller->characterData->perks, (std::vector<std::string>{"elk_clan", "christian", "conservative"}));
}

}  // namespace
}  // namespace kelvard::test
