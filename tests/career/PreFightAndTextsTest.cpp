/*
 * Checks the screen shown before a fight and the texts and data that other parts derive from the
 * adventure overlay. The fixture fills a fake data source with one screen, one fight choice, its
 * opponent and the adventure's entry; the tests either open the preview through the GUI and read
 * the drawn commands, or set the overlay's last choice by hand. That last choice is the shared
 * state here: the loading text, the life title and the arena's context are read from it, so it has
 * to be set before they are asked.
 */
#include <gtest/gtest.h>

#include "career/FlowTestSupport.h"
#include "rules/LifeTitleFactory.h"

namespace kelvard::test {
namespace {

class PreFightAndTextsTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    AdventureChoice fight = Choice(12, "Fight the wolf", 3);
    // The id ties the choice to the wolf stored under 9001 below; the preview and the loading text
    // find the opponent through it.
    fight.characterId = 9001;
    fake->screens[1] = Screen(1, "The Ford", {fight});
    CharacterData wolf;
    wolf.name = "Grey Wolf";
    wolf.level = 4;
    wolf.clan = Clan::Bear;
    wolf.religion = Religion::None;
    fake->characters[9001] = wolf;
    AdventureEntryPoint entry;
    entry.id = 45;
    entry.adventureName = "The Ford";
    fake->entryPoints[45] = entry;
    character().clan = Clan::Elk;
    character().religion = Religion::Pagan;
  }
  void OpenPreFight() {
    Start(1);
    Press("Fight the wolf");
    // The press changes the state; a further frame draws the preview whose texts and buttons the
    // tests look for.
    RunFrames(1);
  }
};

TEST_F(PreFightAndTextsTest, BothPanelsNameTheFightersAndTheirClans) {
  OpenPreFight();
  EXPECT_TRUE(Engine().IsVisible("Asa (You)"));
  EXPECT_TRUE(Engine().IsVisible("Grey Wolf"));
  EXPECT_TRUE(Engine().IsVisible("Elk, Pagan"));
  EXPECT_TRUE(Engine().IsVisible("Bear")) << "a fighter without religion shows its clan alone";
  EXPECT_TRUE(ButtonNamed("4")) << "the opponent's level button";
  const auto* back = ButtonNamed("Back");
  const auto* fight = ButtonNamed("Fight");
  ASSERT_TRUE(back && fight);
  EXPECT_EQ(back->styleName, "buttonSquare");
  // On a page of 1280 by 720 this is y = 576, and the Fight button starts at x = 1280 - 144 =
  // 1136. Its inset is measured from the height, not the width.
  EXPECT_FLOAT_EQ(back->rect.y, 0.8f * 720.0f);
  EXPECT_FLOAT_EQ(fight->rect.x, 1280.0f - 0.2f * 720.0f);
}

TEST_F(PreFightAndTextsTest, FightersWithoutPerksSplitTheOddsBarInHalves) {
  OpenPreFight();
  std::vector<const platform::GuiDrawCommand*> bar;
  // The bar has no name to search for; its parts are recognised by the plain white texture they
  // are drawn with.
  for (const auto& c : platform::GuiContext::Current().Commands()) {
    if (c.kind == platform::GuiCommandKind::Texture && c.texture == overlay->whiteImage) bar.push_back(&c);
  }
  ASSERT_EQ(bar.size(), 2u);
  // The bar starts at x = 512 and is 256 wide in total, so equal ratings give 128 to either
  // fighter. The player's part is drawn first, on the left.
  EXPECT_FLOAT_EQ(bar[0]->rect.width, bar[1]->rect.width);
  EXPECT_FLOAT_EQ(bar[0]->rect.x, 0.4f * 1280.0f);
  EXPECT_FLOAT_EQ(bar[0]->rect.width + bar[1]->rect.width, 0.2f * 1280.0f);
  EXPECT_GT(bar[0]->color.r, bar[0]->color.g) << "the player's share is red";
}

TEST_F(PreFightAndTextsTest, TheGloryTextStartsWithTheLineBreakWithoutAMotivation) {
  OpenPreFight();
  const std::string& text = overlay->combatPreview.opponentGloryString;
  // Searching backwards from position 0 can match at the very start alone, which makes this a test
  // for the prefix.
  EXPECT_EQ(text.rfind("\nGlory from winning: ", 0), 0u) << text;
  EXPECT_EQ(text.back(), '+');
  EXPECT_EQ(text.find("Glorious Death"), std::string::npos);
}

TEST_F(PreFightAndTextsTest, AGloriousFightSaysSo) {
  // Set before the preview opens, because its text is made from the choice that was pressed.
  fake->screens[1].choices[0].isGlorious = true;
  OpenPreFight();
  const std::string& text = overlay->combatPreview.opponentGloryString;
  EXPECT_NE(text.find("\nGlorious Death"), std::string::npos) << text;
}

TEST_F(PreFightAndTextsTest, ARatingIsAtLeastOne) {
  CharacterData plain;
  CharacterData old;
  old.aging = 3;  // the age's penalties would rate it below zero
  // The aged fighter takes either place in turn, so the floor of 1 is checked for both argument
  // orders.
  EXPECT_FLOAT_EQ(CombatPreview::CalculateCharacterCombatEffectiveness(plain, old, std::nullopt), 1.0f);
  EXPECT_FLOAT_EQ(CombatPreview::CalculateCharacterCombatEffectiveness(old, plain, std::nullopt), 1.0f);
}

TEST_F(PreFightAndTextsTest, TheLevelButtonLeavesThePreFightScreenUpWhenTheSheetCannotOpen) {
  OpenPreFight();
  Press("4");
  EXPECT_TRUE(overlay->enabled());
  EXPECT_EQ(overlay->AdventureState(), AdventureManager::State::CombatPreview);
}

TEST_F(PreFightAndTextsTest, TheLoadingTextNamesTheAdventureAndTheFight) {
  Start(1);
  playerData().playerState = PlayerData::State::Adventure;
  EXPECT_EQ(LoadingScreen::DeriveText(), "The Ford");
  // There is no entry 99 in the fake data, so the text falls back to the general word; 45 is then
  // restored for the rest of the test.
  AdventureManager::currentEntryPointId = 99;
  EXPECT_EQ(LoadingScreen::DeriveText(), "Adventure");
  AdventureManager::currentEntryPointId = 45;

  overlay->LastChoice(std::make_shared<AdventureChoice>(fake->screens[1].choices[0]));
  for (auto state : {PlayerData::State::CombatIntro, PlayerData::State::Combat, PlayerData::State::CombatOutro}) {
    playerData().playerState = state;
    EXPECT_EQ(LoadingScreen::DeriveText(), "Asa\nvs\nGrey Wolf");
  }
  // The state is still CombatOutro and the choice still points to 9001, but the lookup now finds
  // nobody.
  fake->characters.clear();
  EXPECT_EQ(LoadingScreen::DeriveText(), "Loading") << "no opponent to name";
}

TEST_F(PreFightAndTextsTest, TheLastChoiceWeighsInTheLifeTitleByLevel) {
  career().glory = 9000;
  // Two glory tags in the career give the first title. A single pride tag on the last choice then
  // outweighs both at level 4, although the career itself is unchanged.
  career().tags = {Adventure::Tag::MotivationGlory, Adventure::Tag::MotivationGlory};
  character().level = 4;
  EXPECT_EQ(LifeTitleFactory::GetTitle(career(), character()).title, "the Glorious");
  AdventureChoice proud = Choice(50, "Stand tall");
  proud.tags = {Adventure::Tag::MotivationPride};
  overlay->LastChoice(std::make_shared<AdventureChoice>(proud));
  EXPECT_EQ(LifeTitleFactory::GetTitle(career(), character()).title, "the Self-Righteous");
}

TEST_F(PreFightAndTextsTest, TheArenaReadsTheFightsChoiceFromTheOverlay) {
  // Read before any choice is made: the overlay is there, and the glory factor stays at 1.
  const CombatAdventureContext none = Combat::ReadAdventureOverlay();
  EXPECT_TRUE(none.hasOverlay);
  EXPECT_FALSE(none.hasLastChoice) << "a fight without a choice behaves as a plain duel";
  EXPECT_FLOAT_EQ(none.gloryCombat, 1.0f);

  Start(1);
  // A copy, so the changes below reach the arena through LastChoice and not through the fake's
  // screen.
  AdventureChoice fight = fake->screens[1].choices[0];
  fight.gloryCombat = 2.5f;
  fight.isGlorious = true;
  fight.tags = {Adventure::Tag::CombatRandom, Adventure::Tag::MotivationHonor};
  overlay->LastChoice(std::make_shared<AdventureChoice>(fight));
  const CombatAdventureContext read = Combat::ReadAdventureOverlay();
  EXPECT_TRUE(read.hasLastChoice);
  EXPECT_EQ(read.choiceId, 12);
  EXPECT_FLOAT_EQ(read.gloryCombat, 2.5f);
  EXPECT_TRUE(read.isGlorious);
  EXPECT_EQ(read.tags, fight.tags);
  EXPECT_EQ(read.screenId, 1);
}

}  // namespace
}  // namespace kelvard::test
