/*
 * Checks how the loading screen chooses its text, what it draws and when it stops. SetLoading
 * stores a flag and an optional text that are shared by all screens; without a text, one is
 * derived from the player's state when the screen draws. The flag stays up until a sceneLoaded
 * event reaches an enabled screen. Because that state is static, the fixture clears it before and
 * after each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PresentationTestSupport.h"
#include "career/AdventureManager.h"
#include "career/Region.h"
#include "core/CareerData.h"
#include "core/Player.h"
#include "core/PlayerController.h"
#include "core/PlayerData.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/gui/GuiContext.h"
#include "platform/gui/GuiQuery.h"
#include "presentation/LoadingScreen.h"
#include "presentation/ScreenManager.h"

using namespace platform;

namespace kelvard {
namespace {

class LoadingScreenTest : public test::PresentationTest {
 protected:
  // DeriveText reads the player's state and the career title, so both data objects and the link
  // from player to controller have to exist before a test asks for a text.
  LoadingScreenTest() {
    GameObject& manager = GameObject::Create("GameManager");
    player = &manager.AddComponent<Player>();
    player->playerData = std::make_shared<PlayerData>();
    controller = &manager.AddComponent<PlayerController>();
    controller->careerData = std::make_shared<CareerData>();
    player->controller = Ref<PlayerController>(*controller);
    LoadingScreen::SetLoading(false, std::nullopt);
  }
  ~LoadingScreenTest() override {
    LoadingScreen::SetLoading(false, std::nullopt);
    Region::current = RegionId::Home;
  }

  void SetState(PlayerData::State state) { player->playerData->playerState = state; }

  Player* player = nullptr;
  PlayerController* controller = nullptr;
};

TEST_F(LoadingScreenTest, TextIsWorkedOutFromTheResumeState) {
  using State = PlayerData::State;
  Region::current = RegionId::Home;
  struct Case {
    State state;
    std::string expected;
  };
  const std::vector<Case> cases{
      {State::Home, Region::GetRegionName(RegionId::Home)},
      {State::Aging, "Aging"},
      {State::Levelup, "Level Up"},
      {State::Funeral, "Obituary"},
      {State::GameOver, "Title Menu"},
      {State::Adventure, "Title Menu"},  // no adventure overlay in this scene
      {State::Combat, "Loading"},        // no last choice to name the opponent
  };
  for (const auto& c : cases) {
    SetState(c.state);
    EXPECT_EQ(LoadingScreen::DeriveText(), c.expected) << static_cast<int>(c.state);
  }
  // A career title takes the place of "Obituary", so the Funeral case above holds only while the
  // title is empty.
  controller->careerData->title.title = "Ulf the Unbowed";
  SetState(State::Funeral);
  EXPECT_EQ(LoadingScreen::DeriveText(), "Ulf the Unbowed");
}

TEST_F(LoadingScreenTest, DrawsTheDerivedTextOnceWhileLoadingAndNothingWhileLocked) {
  GameObject::Create("Loader").AddComponent<LoadingScreen>();
  SetState(PlayerData::State::Levelup);
  Frames(1);
  EXPECT_FALSE(GuiQuery::IsTextVisible("Level Up"));

  // Passing no text asks for a derived one, which is filled in by the next frame.
  LoadingScreen::SetLoading(true, std::nullopt);
  Frames(1);
  EXPECT_TRUE(GuiQuery::IsTextVisible("Level Up"));
  EXPECT_EQ(LoadingScreen::text, std::optional<std::string>("Level Up"));
  // Worked out once per SetLoading.
  SetState(PlayerData::State::Aging);
  Frames(1);
  EXPECT_TRUE(GuiQuery::IsTextVisible("Level Up"));

  // The title is sized from the screen height: 720 x 60 / 1024 = 42.19 -> 42.
  const auto& commands = GuiContext::Current().Commands();
  // Order matters: the backdrop covers the whole 1280 x 720 screen and the title is drawn over it.
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].kind, GuiCommandKind::Texture);
  EXPECT_EQ(commands[0].rect, (Rect{0, 0, 1280, 720}));
  EXPECT_EQ(commands[0].color, LoadingScreen::kBackdrop);  // no picture set
  // The title band is a tenth of the height, 72, and is centred: (720 - 72) / 2 = 324.
  EXPECT_EQ(commands[1].rect, (Rect{0, 324, 1280, 72}));
  EXPECT_EQ(commands[1].fontSize, 42);
  EXPECT_EQ(commands[1].styleName, "title");

  // The loading flag is still set here, so the empty command list is due to the lock alone.
  ScreenManager::RenderOnGUI = false;  // a popup is up
  Frames(1);
  EXPECT_TRUE(GuiContext::Current().Commands().empty());
  ScreenManager::RenderOnGUI = true;

  // A text that is passed in wins over the player's state, which is still Aging.
  LoadingScreen::SetLoading(true, "Thickwood");
  Frames(1);
  EXPECT_TRUE(GuiQuery::IsTextVisible("Thickwood"));
}

TEST_F(LoadingScreenTest, LoadingStaysSetUntilASceneHasLoadedWhileAScreenIsEnabled) {
  LoadingScreen& screen = GameObject::Create("Loader").AddComponent<LoadingScreen>();
  LoadingScreen::SetLoading(true, "Arena");
  Frames(5);
  EXPECT_TRUE(LoadingScreen::loading);
  // Raised by hand in place of a real load. Only the flag is cleared; the text stays until the
  // next SetLoading.
  SceneManager::sceneLoaded.Raise(Scene{"Arena", 3, 42});
  EXPECT_FALSE(LoadingScreen::loading);
  EXPECT_EQ(LoadingScreen::text, std::optional<std::string>("Arena"));

  // A disabled screen does not react to the event, so the flag remains set until something else
  // clears it.
  screen.SetEnabled(false);
  LoadingScreen::SetLoading(true, "Home");
  SceneManager::sceneLoaded.Raise(Scene{"Home", 4, 43});
  EXPECT_TRUE(LoadingScreen::loading);
}

}  // namespace
}  // namespace kelvard
