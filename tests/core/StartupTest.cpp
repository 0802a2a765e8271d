/*
 * Runs the start of the game frame by frame: the splash, the loader that picks the first scene,
 * and the focus and version components. Each test prepares the settings or the stored save, adds
 * the component to a new object and runs frames until the effect should show. A requested scene
 * becomes active only with a later frame, so frames must run before the active scene is checked.
 * Saves and settings have to be in place before the component is added, because the loader acts on
 * them at once.
 */
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "core/FocusManager.h"
#include "core/GameLoader.h"
#include "core/GameStats.h"
#include "core/VersionDisplay.h"
#include "platform/engine/Application.h"
#include "platform/gui/TextMesh.h"
#include "presentation/QualityMenu.h"
#include "presentation/ScreenManager.h"

namespace kelvard::test {
namespace {

class SplashTest : public CoreTest {};

TEST_F(SplashTest, TheSplashFixesTheScreenThenLoadsTheLoader) {
  UseScenes({"Splash", "GameLoader"});
  // Starts from the opposite of what the splash should set, so that the checks cannot pass on
  // values left from before.
  platform::Screen::orientation = platform::ScreenOrientation::Portrait;
  platform::Screen::autorotateToPortrait = true;
  platform::Application::targetFrameRate = -1;
  platform::GameObject::Create("Splash").AddComponent<SplashScreen>();

  engine_->RunFrames(1);
  EXPECT_EQ(platform::Screen::orientation, platform::ScreenOrientation::LandscapeLeft);
  EXPECT_FALSE(platform::Screen::autorotateToPortrait);
  EXPECT_FALSE(platform::Screen::autorotateToPortraitUpsideDown);
  EXPECT_TRUE(platform::Screen::autorotateToLandscapeLeft);
  EXPECT_TRUE(platform::Screen::autorotateToLandscapeRight);
  EXPECT_EQ(platform::Application::targetFrameRate, 60);
  // The work is spread over frames: the first sets up the screen, the second reports completion,
  // and by the third the loader scene is active.
  EXPECT_FALSE(SplashScreen::SplashInitComplete());

  engine_->RunFrames(1);
  EXPECT_TRUE(SplashScreen::SplashInitComplete());
  engine_->RunFrames(1);
  EXPECT_EQ(ActiveScene(), "GameLoader");
}

class GameLoaderTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    UseScenes({"Splash", "GameLoader", "MainMenu", "Home", "RuinedVillage", "ForeignStronghold", "Thickwood",
               "Funeral-1"});
    // The scenes must be registered before one is loaded, and the frame after it makes GameLoader
    // the active scene that the tests wait to leave.
    platform::SceneManager::LoadScene("GameLoader");
    engine_->RunFrames(1);
  }

  // The loader scene's objects: the managers and the loader.
  GameLoader& StartLoader() {
    // The managers come first because the loader needs the player and the saved game as soon as it
    // is added.
    managers = MakeManagers();
    return platform::GameObject::Create("Loader").AddComponent<GameLoader>();
  }

  // A saved game as an earlier run left it.
  static void StoreSave(PlayerData::State state, bool alive) {
    GameSaveState save;
    save.playerData->playerState = state;
    save.characterData->isAlive = alive;
    save.characterData->name = "Ulf";
    // A nonzero id, so that the start-up save does not give the character a new one.
    save.characterData->id = 1;
    platform::EncryptedSettings::SetString(SaveManager::saveKeyLocal, save.ToJson());
  }

  // Returns the number of the frame in which the scene changed, counted from 1, or -1 after 300
  // frames. Tests that ignore the result notice a stall because the active scene is still
  // GameLoader.
  int FramesUntilLeavingTheLoader() {
    for (int frame = 1; frame <= 300; ++frame) {
      engine_->RunFrames(1);
      if (ActiveScene() != "GameLoader") return frame;
    }
    return -1;
  }

  Managers managers;
};

TEST_F(GameLoaderTest, WithoutASaveTheTitleOpensAfterTheShortWait) {
  StartLoader();
  const int frames = FramesUntilLeavingTheLoader();
  EXPECT_EQ(ActiveScene(), "MainMenu");
  // One frame before loading, 32 waiting, and the scene load takes the next frame.
  EXPECT_GE(frames, 33);
  EXPECT_LE(frames, 35);
  EXPECT_TRUE(ScreenManager::RenderOnGUI);
  EXPECT_TRUE(managers.player->IsLoaded());
  EXPECT_FALSE(StoredText().empty()) << "the start-up saves once";
  EXPECT_EQ(managers.player->totalStats->sessionCount, 1);
}

TEST_F(GameLoaderTest, ALivingSavedLifeResumes) {
  StoreSave(PlayerData::State::Home, /*alive=*/true);
  StartLoader();
  FramesUntilLeavingTheLoader();
  EXPECT_EQ(ActiveScene(), "Home");
  EXPECT_EQ(managers.controller->characterData->name, "Ulf");
}

TEST_F(GameLoaderTest, AGameOverOrADeadCharacterOpensTheTitle) {
  // The character is alive here, so the game-over state alone must lead to the title.
  StoreSave(PlayerData::State::GameOver, /*alive=*/true);
  StartLoader();
  FramesUntilLeavingTheLoader();
  EXPECT_EQ(ActiveScene(), "MainMenu");
}

TEST_F(GameLoaderTest, ADeadCharacterOpensTheTitle) {
  // The state would resume at Home, so being dead is the only reason left for the title.
  StoreSave(PlayerData::State::Home, /*alive=*/false);
  StartLoader();
  FramesUntilLeavingTheLoader();
  EXPECT_EQ(ActiveScene(), "MainMenu");
}

TEST_F(GameLoaderTest, CorruptDataNeverStallsTheStartUp) {
  // Encrypted with the right keys but cut off, so it passes verification and fails in the parser.
  platform::EncryptedSettings::SetString(SaveManager::saveKeyLocal, "{\"careerData\": [");
  LogCapture log;
  StartLoader();
  FramesUntilLeavingTheLoader();
  EXPECT_EQ(ActiveScene(), "MainMenu");
  EXPECT_TRUE(log.Contains("[SaveManager] Corrupt data"));
  EXPECT_EQ(BackupFiles().size(), 1u);
  EXPECT_TRUE(platform::EncryptedSettings::Verify(SaveManager::saveKeyLocal)) << "the first save replaced it";
}

TEST_F(GameLoaderTest, TheSavedQualityIsApplied) {
  platform::PlayerSettings::SetInt("quality_level", 1);
  StartLoader();
  // Checked before any frame runs: the level is applied as the loader is added, not later in its
  // wait.
  EXPECT_EQ(QualityMenu::QualityLevel(), 1);
  FramesUntilLeavingTheLoader();
}

TEST_F(GameLoaderTest, WithoutSavedQualityTheAutomaticLevelIsApplied) {
  platform::PlayerSettings::DeleteKey("quality_level");
  StartLoader();
  EXPECT_EQ(QualityMenu::QualityLevel(), QualityMenu::GetAutoQuality());
  FramesUntilLeavingTheLoader();
}

TEST_F(GameLoaderTest, StartGameRunsOnce) {
  auto& loader = StartLoader();
  loader.StartGame();
  platform::SceneManager::LoadScene("Home");
  // Must do nothing. If it began the loading again, the loader's own choice of scene could take
  // the place of Home.
  loader.StartGame();
  engine_->RunFrames(1);
  EXPECT_EQ(ActiveScene(), "Home");
}

TEST_F(GameLoaderTest, TheLoaderUnpausesAPausedGame) {
  managers = MakeManagers();
  platform::SceneManager::LoadScene("Home");
  engine_->RunFrames(1);
  Game::SetIsPaused(true);
  // Makes sure the pause took effect, or the check after the loader would prove nothing.
  ASSERT_TRUE(Game::IsPaused());
  platform::SceneManager::LoadScene("GameLoader");
  engine_->RunFrames(1);
  platform::GameObject::Create("Loader").AddComponent<GameLoader>();
  EXPECT_FALSE(Game::IsPaused());
  FramesUntilLeavingTheLoader();
}

class FocusTest : public CoreTest {};

TEST_F(FocusTest, EachChangeOfFocusIsReportedOnce) {
  Engine();
  auto& focus = platform::GameObject::Create("Focus").AddComponent<FocusManager>();
  // Losing focus first makes the next call a real change, whatever the component started with.
  focus.OnApplicationFocus(false);
  focus.OnApplicationFocus(true);
  EXPECT_TRUE(FocusManager::HasFocus());
  EXPECT_TRUE(GameStats::sessionStarted());
  // Ended by hand so that a repeated report would show: it would start the session again.
  GameStats::EndSession();
  focus.OnApplicationFocus(true);
  EXPECT_FALSE(GameStats::sessionStarted()) << "a second gain is not reported";
  // Started by hand so that the loss of focus has a session to end.
  GameStats::StartSession();
  focus.OnApplicationFocus(false);
  EXPECT_FALSE(FocusManager::HasFocus());
  EXPECT_FALSE(GameStats::sessionStarted());
}

class VersionDisplayTest : public CoreTest {};

TEST_F(VersionDisplayTest, TheVersionNumberIsShownOnThe3DText) {
  Engine();
  // The version and the text component are in place before the display is added, which then has a
  // frame to fill in the text.
  GameVersion::Init("1.5.2");
  auto& object = platform::GameObject::Create("Version");
  auto& text = object.AddComponent<platform::TextMesh>();
  object.AddComponent<VersionDisplay>();
  engine_->RunFrames(1);
  EXPECT_EQ(text.text, "1.5.2");
}

}  // namespace
}  // namespace kelvard::test
