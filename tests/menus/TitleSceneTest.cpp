// The shipped title scene in a headless engine: it opens for a living
// character whatever its record holds, its graveyard board lists the dead, and
// its 3D buttons are pressed by caption through the menu camera, never when
// their board is out of the camera's view.

#include <gtest/gtest.h>

#include "career/GraveyardView.h"
#include "core/CoreTestSupport.h"
#include "core/Graveyard.h"
#include "menus/MainMenu.h"
#include "menus/PreviousCharacterView.h"
#include "platform/engine/Transform.h"
#include "platform/engine/InputSteps.h"
#include "platform/gui/TextMesh.h"
#include "platform/tween/Tween.h"
#include "presentation/LoadingScreen.h"
#include "presentation/ScriptedInput.h"

namespace kelvard::test {
namespace {

class TitleSceneTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    Engine();
    Perk::LoadPerks();
    m_ = MakeManagers();
    Player::Load();
    FinishSplash();
    engine_->RunFrames(1);
    // A start elsewhere in the process may have left the loading screen up, which holds every tap.
    LoadingScreen::loading = false;
  }
  void TearDown() override {
    LoadingScreen::loading = false;
    CoreTest::TearDown();
  }
  std::shared_ptr<CharacterData> character() { return m_.controller->characterData; }

  void OpenTitle() {
    platform::SceneManager::LoadScene("MainMenu");
    engine_->RunFrames(3);
    ASSERT_EQ(ActiveScene(), "MainMenu");
  }
  static platform::GameObject* CameraObject() { return platform::GameObject::Find("Menu Camera"); }
  // Taps a 3D button by its caption, as a player would, and lets the camera move.
  bool Press(const std::string& caption) {
    const auto point = ScriptedInput::Find3DButton(caption);
    if (!point) return false;
    platform::InputSteps::Tap(engine_->engine(), *point);
    engine_->RunFrames(60);
    return true;
  }

  Managers m_;
};

TEST_F(TitleSceneTest, ALivingCharacterWithFewerThanTwoPerksStillOpensTheTitleAndItsView) {
  character()->isAlive = true;
  character()->name = "Hakon";
  character()->perks = {"elk_clan"};
  m_.player->playerData->playerState = PlayerData::State::Home;
  OpenTitle();
  auto* view = platform::GameObject::FindObjectOfType<PreviousCharacterView>();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->gameObject().activeInHierarchy());
  ASSERT_TRUE(view->nameTextObject);
  EXPECT_EQ(view->nameTextObject->text, "Hakon");
  EXPECT_TRUE(ScriptedInput::Find3DButton("Continue"));
}

TEST_F(TitleSceneTest, TheGraveyardBoardListsTheDead) {
  auto dead = std::make_shared<CharacterData>(*character());
  dead->name = "Astrid";
  dead->isAlive = false;
  auto life = std::make_shared<CareerData>(*m_.controller->careerData);
  life->glory = 777;
  ASSERT_TRUE(Graveyard().AddCharacter(dead, life));
  character()->isAlive = false;
  OpenTitle();
  auto* graveyard = platform::GameObject::FindObjectOfType<GraveyardView>();
  ASSERT_NE(graveyard, nullptr);
  ASSERT_TRUE(graveyard->textObj);
  EXPECT_NE(graveyard->textObj->text.find("Astrid"), std::string::npos) << graveyard->textObj->text;
  EXPECT_NE(graveyard->textObj->text.find("777"), std::string::npos) << graveyard->textObj->text;
  // No one to continue: the play board shows no continue button.
  EXPECT_FALSE(ScriptedInput::Find3DButton("Continue"));
}

TEST_F(TitleSceneTest, ButtonsArePressedByCaptionOnlyWhileTheirBoardIsInView) {
  character()->isAlive = true;
  m_.player->playerData->playerState = PlayerData::State::Home;
  m_.player->totalStats->gamesStarted = 3;
  OpenTitle();
  // The statistics board's own button is out of view from the play board.
  EXPECT_FALSE(ScriptedInput::Find3DButton("Show Totals"));
  const platform::Vector3 start = CameraObject()->transform().position();
  ASSERT_TRUE(Press("Statistics"));
  const auto* board = platform::GameObject::Find("Boards")->transform().Find("StatisticsBoard");
  ASSERT_NE(board, nullptr);
  EXPECT_NEAR(CameraObject()->transform().position().x, board->position().x, 1e-3);
  EXPECT_TRUE(ScriptedInput::Find3DButton("Show Totals"));
  EXPECT_FALSE(ScriptedInput::Find3DButton("Statistics"));
  ASSERT_TRUE(Press("Back"));
  EXPECT_NEAR(CameraObject()->transform().position().x, start.x, 1e-3);
  EXPECT_NEAR(CameraObject()->transform().position().z, start.z, 1e-3);
}

TEST_F(TitleSceneTest, EveryBoardCanBeReachedAndLeft) {
  character()->isAlive = false;
  m_.player->totalStats->gamesStarted = 3;
  OpenTitle();
  const struct {
    const char* way;
    const char* back;
  } boards[] = {{"Statistics", "Back"}, {"Graveyard", "Back"}, {"Store", "Back"}, {"New Game", "Back"}};
  const platform::Vector3 start = CameraObject()->transform().position();
  for (const auto& b : boards) {
    SCOPED_TRACE(b.way);
    ASSERT_TRUE(Press(b.way));
    EXPECT_GT((CameraObject()->transform().position() - start).magnitude(), 5.0f);
    ASSERT_TRUE(Press(b.back));
    EXPECT_LT((CameraObject()->transform().position() - start).magnitude(), 1e-3f);
  }
  // From the new-game board on into creation and its pages, and back each time.
  ASSERT_TRUE(Press("New Game"));
  ASSERT_TRUE(Press("Create Warrior"));
  EXPECT_TRUE(ScriptedInput::Find3DButton("Choose Perk"));
  ASSERT_TRUE(Press("Back"));
  EXPECT_LT((CameraObject()->transform().position() - start).magnitude(), 1e-3f);
}

}  // namespace
}  // namespace kelvard::test
