/*
 * Works the finishing page, its keyboard and the start button by taps, and checks what reaches the
 * character being made, the price, the texts and the player's default names. A test sets the
 * account's values, builds the boards and usually taps the list's next button, which makes the
 * page read those values again. Taps on the page's own buttons then change board_->tempChar, the
 * one character that board, page and keyboard work on. Where the start button's caption is
 * checked, a frame runs first so that it can catch up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/Random.h"

#include "menus/CreationTestSupport.h"

namespace kelvard::test {
namespace {

class FinalizeCharacterTest : public CreationTest {
 protected:
  // Reads the button object's own switch, which is what the page changes to show or hide it.
  bool Shown(const platform::Ref<GenericButton>& button) { return button->gameObject().activeSelf(); }
  platform::TextMesh& StartCaption() {
    return *board_->startGameButton->gameObject().GetComponentInChildren<platform::TextMesh>(true);
  }
};

TEST_F(FinalizeCharacterTest, TheLevelButtonsFollowTheAccountsBestLevel) {
  // Minus needs a level above 1; plus needs one below both the account's best and 5. A best of 3
  // at level 2 shows both, at level 3 only minus. A best of 9 at level 5 still hides plus, because
  // 5 is the top for any account.
  const struct {
    int best;
    int level;
    bool minus, plus;
  } cases[] = {{1, 1, false, false}, {2, 1, false, true},  {3, 2, true, true},
               {3, 3, true, false},  {9, 4, true, true},   {9, 5, true, false}};
  BuildBoards();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.best) + " at " + std::to_string(c.level));
    totalStats().maxLevel = c.best;
    board_->tempChar->level = c.level;
    // The same boards serve all the cases, so this tap has to work out both buttons afresh from
    // the values just set.
    Tap(list_->nextButton);
    EXPECT_EQ(Shown(page_->levelMinusButton), c.minus);
    EXPECT_EQ(Shown(page_->levelAddButton), c.plus);
  }
}

TEST_F(FinalizeCharacterTest, PlusAndMinusChangeTheLevelItsTextAndThePrice) {
  totalStats().maxLevel = 3;
  // Having no points does not stop the level from rising: the buttons only work out a price.
  playerData().epicPoints = 0;
  BuildBoards();
  Tap(list_->nextButton);
  ASSERT_EQ(page_->levelTextObject->text, "Level 1");
  Tap(page_->levelAddButton);
  EXPECT_EQ(board_->tempChar->level, 2);
  EXPECT_EQ(page_->levelTextObject->text, "Level 2");
  // The price belongs to the level reached: 0 at level 1, 20 at level 2 and 50 at level 3. Going
  // back down to level 1 brings it to 0 again, so nothing piles up from the steps between.
  EXPECT_EQ(board_->epicPrice, 20);
  Tap(page_->levelAddButton);
  EXPECT_EQ(board_->tempChar->level, 3);
  EXPECT_EQ(board_->epicPrice, 50);
  EXPECT_FALSE(Shown(page_->levelAddButton));
  Tap(page_->levelAddButton);  // hidden: no fourth level for this account
  EXPECT_EQ(board_->tempChar->level, 3);
  Tap(page_->levelMinusButton);
  Tap(page_->levelMinusButton);
  EXPECT_EQ(board_->tempChar->level, 1);
  EXPECT_EQ(board_->epicPrice, 0);
  EXPECT_FALSE(Shown(page_->levelMinusButton));
  // Held between 1 and 5 whatever asks.
  page_->levelMinusButton->gameObject().SetActive(true);
  // The button was switched on by hand, so this tap tests the page's own lower limit and not just
  // the hiding of the button.
  Tap(page_->levelMinusButton);
  EXPECT_EQ(board_->tempChar->level, 1);
}

TEST_F(FinalizeCharacterTest, TheReuseRowShowsFromTheSecondDeathOn) {
  BuildBoards();
  for (const auto& [deaths, shown] : {std::pair{0, false}, std::pair{1, false}, std::pair{2, true}, std::pair{5, true}}) {
    totalStats().deaths = deaths;
    // Each tap on next sets the choice again from the number of deaths: 0 and 1 turn it off, 2 and
    // 5 turn it on. The row, the stored choice and the checkmark have to agree.
    Tap(list_->nextButton);
    EXPECT_EQ(Shown(page_->reuseEquipmentButton), shown) << deaths;
    EXPECT_EQ(board_->reuseEquipment, shown) << deaths;
    EXPECT_EQ(page_->reuseEquipmentCheckmark->activeSelf(), shown) << deaths;
  }
  // A row that has just appeared begins ticked, so the first tap turns reuse off and the second
  // turns it on again.
  Tap(page_->reuseEquipmentButton);
  EXPECT_FALSE(board_->reuseEquipment);
  EXPECT_FALSE(page_->reuseEquipmentCheckmark->activeSelf());
  Tap(page_->reuseEquipmentButton);
  EXPECT_TRUE(board_->reuseEquipment);
}

TEST_F(FinalizeCharacterTest, TheKeyboardTakesTwentyLettersTheFirstInUpperCase) {
  BuildBoards();
  board_->tempChar->name = "Old";
  Tap(page_->switchNameButton);
  EXPECT_EQ(keyboard_->characterName, "Old");
  EXPECT_EQ(keyboard_->nameObject->text, "Old");
  // Three taps remove the three letters of "Old". The fourth finds an empty text and must leave it
  // so.
  for (int i = 0; i < 3; ++i) Tap(keyboard_->backspace);
  Tap(keyboard_->backspace);  // nothing left to remove
  EXPECT_EQ(keyboard_->characterName, "");
  keyboard_->keyButtons[7]->OnMouseUpAsButtonCustom();  // H
  // Asks for 25 more letters, A to Y. H already fills one of the 20 places, so the 19 letters a to
  // s are taken and the last six presses change nothing. Only a letter typed into an empty name
  // becomes a capital.
  for (int i = 0; i < 25; ++i) keyboard_->keyButtons[static_cast<std::size_t>(i % 26)]->OnMouseUpAsButtonCustom();
  EXPECT_EQ(keyboard_->characterName, "Habcdefghijklmnopqrs");
  EXPECT_EQ(keyboard_->characterName.size(), 20u);
  EXPECT_EQ(keyboard_->nameObject->text, "Habcdefghijklmnopqrs");

  Tap(keyboard_->okButton);
  EXPECT_EQ(board_->tempChar->name, "Habcdefghijklmnopqrs");
  EXPECT_EQ(page_->nameMesh->text, "Habcdefghijklmnopqrs");
  // OK also files the name as the default for the character's faith and gender, which are
  // Christian and male on freshly built boards.
  EXPECT_EQ(playerData().GetDefaultName(Religion::Christian, Gender::Male), "Habcdefghijklmnopqrs");
}

TEST_F(FinalizeCharacterTest, OkOnAnEmptyNameKeepsTheOldOneAndCancelForgetsTheTyping) {
  BuildBoards();
  board_->tempChar->name = "Bjorn";
  Tap(page_->switchNameButton);
  // Five taps empty "Bjorn", so the OK that follows meets an empty text.
  for (int i = 0; i < 5; ++i) Tap(keyboard_->backspace);
  Tap(keyboard_->okButton);
  EXPECT_EQ(board_->tempChar->name, "Bjorn");
  // Typed by key code, without a key button. The text is still empty after the refused OK, so the
  // letter stays a capital; Cancel later replaces it with the character's name.
  keyboard_->OnKeyPress(platform::KeyCode::U);
  keyboard_->OnKeyPress(platform::KeyCode::Alpha1);  // no letter: ignored
  EXPECT_EQ(keyboard_->characterName, "U");
  Tap(keyboard_->cancelButton);
  EXPECT_EQ(keyboard_->characterName, "Bjorn");
  EXPECT_EQ(board_->tempChar->name, "Bjorn");
}

TEST_F(FinalizeCharacterTest, TheGenderSwitchTakesTheDefaultNameOfTheNewGender) {
  playerData().SetDefaultName("Gudrun", Religion::Pagan, Gender::Female);
  BuildBoards();
  // The faith is chosen before the gender switch because the default name is looked up by both.
  // Only the pair Pagan and Female holds "Gudrun".
  Tap(ReligionButton("pagan"));
  Tap(list_->nextButton);
  auto& caption = *page_->genderButton->gameObject().GetComponentInChildren<platform::TextMesh>(true);
  EXPECT_EQ(caption.text, "Male");
  Tap(page_->genderButton);
  EXPECT_EQ(board_->tempChar->gender, Gender::Female);
  EXPECT_EQ(caption.text, "Female");
  EXPECT_EQ(board_->tempChar->name, "Gudrun");
  EXPECT_EQ(page_->nameMesh->text, "Gudrun");
  // The keyboard has to follow as well, or the next edit would begin with the name of the other
  // gender.
  EXPECT_EQ(keyboard_->characterName, "Gudrun");
  Tap(page_->genderButton);
  EXPECT_EQ(board_->tempChar->gender, Gender::Male);
}

TEST_F(FinalizeCharacterTest, TheRandomNameBecomesTheDefaultOfItsFaithAndGender) {
  BuildBoards();
  Tap(ReligionButton("worldly"));
  Tap(page_->randomNameButton);
  const std::string name = board_->tempChar->name;
  EXPECT_FALSE(name.empty());
  EXPECT_EQ(page_->nameMesh->text, name);
  // The drawn name is stored under the faith tapped before the draw, so the order of the two taps
  // decides where it goes.
  EXPECT_EQ(playerData().GetDefaultName(Religion::Worldly, Gender::Male), name);
}

TEST_F(FinalizeCharacterTest, RandomNamesRepeatForTheSameGameplaySeed) {
  BuildBoards();
  Tap(ReligionButton("worldly"));
  const auto names = [this] {
    std::vector<std::string> drawn;
    for (int press = 0; press < 8; ++press) {
      Tap(page_->randomNameButton);
      drawn.push_back(board_->tempChar->name);
    }
    return drawn;
  };
  // Seeding right before each run of eight presses starts both runs from the same state. Any seed
  // would serve, as long as both runs use the same one.
  platform::Random::SeedGameplay(41);
  const auto first = names();
  platform::Random::SeedGameplay(41);
  EXPECT_EQ(names(), first);
  // Eight presses from one seed do not all give one name: the presses draw anew.
  EXPECT_NE(std::count(first.begin(), first.end(), first.front()), 8);
}

TEST_F(FinalizeCharacterTest, TheStartButtonReadsGetMoreWhileThePointsAreShort) {
  playerData().epicPoints = 20;
  totalStats().maxLevel = 5;
  BuildBoards();
  // This account begins at level 2, since a single plus below reaches level 3. Its 20 points
  // exactly cover the price of 20, and an equal amount is enough for "Start Game"; at 50 the
  // points fall short.
  Tap(list_->nextButton);
  engine_->RunFrames(1);
  EXPECT_EQ(StartCaption().text, "Start Game");
  Tap(page_->levelAddButton);  // level 3: 50
  engine_->RunFrames(1);
  EXPECT_EQ(StartCaption().text, "Get More \u20ac");
  Tap(board_->startGameButton);
  // The tap goes on to the store button and does nothing else: no points are spent and no life
  // begins.
  EXPECT_EQ(storeTaps_->taps, 1);
  EXPECT_EQ(playerData().epicPoints, 20);
  EXPECT_FALSE(m_.controller->characterData->isAlive);
}

TEST_F(FinalizeCharacterTest, TheSummaryListsThePerksScrollsAndKeepsItsChoice) {
  BuildBoards();
  Tap(board_->toFirstPerkButton);
  Tap(list_->nextButton);
  ASSERT_EQ(page_->perkButtons.size(), 4u);
  EXPECT_EQ(page_->selection->id, "elk_clan");
  // The rows go down one unit each, so the fourth button, index 3, sits at -3.
  EXPECT_FLOAT_EQ(page_->perkButtons[3]->transform().localPosition.y, -3.0f);
  EXPECT_EQ(page_->perkButtons[3]->transform().parent(), &page_->perkButtonsPos->transform());
  EXPECT_FLOAT_EQ(page_->dragArea->moveLimit, 0.5f);
  EXPECT_FLOAT_EQ(follower_->offset.y, 0.15f);

  Tap(*page_->perkButtons[2]);
  EXPECT_EQ(page_->selection->id, "conservative");
  EXPECT_FALSE(page_->perkButtons[0]->isSelected);
  const Perk conservative = *Perk::Get("conservative");
  // The description and the effect are formatted apart, with 40 and 39, and joined by an empty
  // line and a space. A change to any of these parts fails here.
  EXPECT_EQ(page_->descObject->text,
            CharacterCreation::FormatString(conservative.GetDescription(board_->tempChar.get()), 40) + "\n\n " +
                CharacterCreation::FormatString(Perk::GetEffectText(conservative), 39));
  // A copy and not a reference, so a refresh that altered the character's list would be noticed.
  const auto perksBefore = board_->tempChar->perks;
  Tap(list_->nextButton);  // refreshed: the choice stays, the character is untouched
  EXPECT_EQ(page_->selection->id, "conservative");
  EXPECT_EQ(board_->tempChar->perks, perksBefore);

  // Ten perks are put straight on the character to get a list longer than the boards themselves
  // produce.
  board_->tempChar->perks = {"elk_clan", "christian", "conservative", "hunter", "trader", "warrior",
                             "thief",    "isolated",  "eagle_eyes",   "bearsoul"};
  Tap(list_->nextButton);
  EXPECT_EQ(page_->perkButtons.size(), 10u);
  // With ten rows instead of four, the drag limit grows from 0.5 to 4 and the follow offset from
  // 0.15 to 0.45, so both depend on the length of the list.
  EXPECT_FLOAT_EQ(page_->dragArea->moveLimit, 4.0f);
  EXPECT_FLOAT_EQ(follower_->offset.y, 0.45f);
}

TEST_F(FinalizeCharacterTest, AnEmptyPerkPlaceGetsNoButton) {
  BuildBoards();
  // The last place holds an empty id. It is left out instead of getting a blank button, so four
  // places give three buttons.
  board_->tempChar->perks = {"elk_clan", "christian", "conservative", ""};
  Tap(list_->nextButton);
  ASSERT_EQ(page_->perkButtons.size(), 3u);
  for (const auto& button : page_->perkButtons) EXPECT_FALSE(button->id.empty());
}

}  // namespace
}  // namespace kelvard::test
