// The self-playing driver installed in-process on a headless engine: it builds
// a character on the shipped title's boards through their own buttons, and it
// gives up loudly on a screen where nothing moves.

#include <gtest/gtest.h>

#include "career/AdventureAutoPlay.h"
#include "core/CoreTestSupport.h"
#include "core/PlayerData.h"
#include "core/TotalStats.h"
#include "core/CharacterData.h"
#include "menus/MainMenu.h"
#include "platform/engine/Random.h"
#include "presentation/LoadingScreen.h"

namespace kelvard::test {
namespace {

class AutoPlayTitleTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    Engine();
    Perk::LoadPerks();
    m_ = MakeManagers();
    Player::Load();
    FinishSplash();
    engine_->RunFrames(1);
    LoadingScreen::loading = false;
  }
  void TearDown() override {
    LoadingScreen::loading = false;
    CoreTest::TearDown();
  }
  Managers m_;
};

TEST_F(AutoPlayTitleTest, AFreshAccountGetsACharacterOfFourPerksThroughTheCreationBoards) {
  ASSERT_FALSE(MainMenu::HasLivingCharacter());
  platform::Random::SeedGameplay(6);
  AdventureAutoPlay* play = AdventureAutoPlay::Install(std::nullopt, true);
  ASSERT_NE(play, nullptr);
  platform::SceneManager::LoadScene("MainMenu");
  for (int frame = 0; frame < 3000 && !MainMenu::HasLivingCharacter(); ++frame) engine_->RunFrames(1);
  ASSERT_TRUE(MainMenu::HasLivingCharacter()) << "the finishing page's start was pressed";
  const auto character = m_.controller->characterData;
  // The clan, the faith, the personality and the first perk, each chosen on its board.
  ASSERT_GE(character->perks.size(), 4u);
  EXPECT_FALSE(character->name.empty());
  EXPECT_EQ(play->outcome(), AdventureAutoPlay::Outcome::Playing);
}

TEST_F(AutoPlayTitleTest, AnAccountWhoseLifeEndedInAFuneralBeginsTheNextLifeFromThePlayBoard) {
  // As a start after a kill during the funeral finds it: the life dead, the funeral its last state.
  m_.controller->characterData->isAlive = false;
  m_.controller->characterData->name = "Ulf";
  m_.player->totalStats->gamesStarted = 3;
  m_.player->totalStats->deaths = 3;
  m_.player->playerData->playerState = PlayerData::State::Funeral;
  ASSERT_FALSE(MainMenu::HasLivingCharacter());
  platform::Random::SeedGameplay(11);
  AdventureAutoPlay* play = AdventureAutoPlay::Install(std::nullopt, true);
  ASSERT_NE(play, nullptr);
  platform::SceneManager::LoadScene("MainMenu");
  for (int frame = 0; frame < 6000 && !MainMenu::HasLivingCharacter(); ++frame) engine_->RunFrames(1);
  ASSERT_TRUE(MainMenu::HasLivingCharacter()) << AdventureAutoPlay::ScreenDescription();
  EXPECT_EQ(m_.player->totalStats->gamesStarted, 4);
  EXPECT_EQ(play->outcome(), AdventureAutoPlay::Outcome::Playing);
}

TEST_F(AutoPlayTitleTest, AScreenWhereNothingMovesEndsTheRunAsAStall) {
  AdventureAutoPlay* play = AdventureAutoPlay::Install(std::nullopt, true);
  ASSERT_NE(play, nullptr);
  play->stallFrames = 50;
  platform::SceneManager::LoadScene("Empty");
  engine_->RunFrames(40);
  EXPECT_EQ(play->outcome(), AdventureAutoPlay::Outcome::Playing) << "not yet: the scene is still new";
  engine_->RunFrames(40);
  EXPECT_EQ(play->outcome(), AdventureAutoPlay::Outcome::Stalled);
  EXPECT_TRUE(engine_->engine().quitRequested());
}

}  // namespace
}  // namespace kelvard::test
