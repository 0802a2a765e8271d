/*
 * Checks pausing, state changes and the rule that a run has one Game object. Pausing acts on the
 * time scale, the audio and an event, and depends on the active scene, so tests load a scene
 * first. The fixture records each raised event in a list, which lets tests check how often it
 * fired as well as its value. The tests at the end start without a Game to see how Instance finds
 * or makes one.
 */
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "platform/audio/AudioListener.h"
#include "platform/engine/Time.h"

namespace kelvard::test {
namespace {

class GameTest : public CoreTest {
 protected:
  // UseScenes must come before the first object is created: it starts the engine on the folder
  // with these scenes, and a later Engine call would return the existing engine whatever root it
  // is given.
  void SetUp() override {
    CoreTest::SetUp();
    UseScenes({"Splash", "GameLoader", "MainMenu", "Home"});
    game = &platform::GameObject::Create("GameManager").AddComponent<Game>();
    pauseToken = Game::OnPauseGame.Add([this](bool paused) { pauses.push_back(paused); });
    stateToken = Game::OnStateChange.Add([this](Gamestate s) { states.push_back(s); });
  }
  // The events are static and the callbacks capture this fixture, so they must go before it is
  // destroyed. Removing them first also keeps the unpausing in CoreTest::TearDown from reaching
  // them.
  void TearDown() override {
    Game::OnPauseGame.Remove(pauseToken);
    Game::OnStateChange.Remove(stateToken);
    CoreTest::TearDown();
  }
  // The scene is checked after one frame has run. A failed ASSERT here only leaves this helper;
  // the calling test carries on.
  void Load(const std::string& scene) {
    platform::SceneManager::LoadScene(scene);
    engine_->RunFrames(1);
    ASSERT_EQ(ActiveScene(), scene);
  }

  Game* game = nullptr;
  std::vector<bool> pauses;
  std::vector<Gamestate> states;
  int pauseToken = 0;
  int stateToken = 0;
};

TEST_F(GameTest, PausingIsRefusedInTheLoaderAndTitleScenes) {
  for (const char* scene : {"GameLoader", "MainMenu"}) {
    Load(scene);
    Game::SetIsPaused(true);
    EXPECT_FALSE(Game::IsPaused()) << scene;
    EXPECT_EQ(platform::Time::timeScale, 1.0f);
  }
  // A refused pause must not raise the event either, or listeners would believe the game had
  // stopped.
  EXPECT_TRUE(pauses.empty());
}

TEST_F(GameTest, PausingTwiceRaisesOnceAndStopsTime) {
  Load("Home");
  Game::SetIsPaused(true);
  // The second call changes nothing, so the list below holds a single true.
  Game::SetIsPaused(true);
  EXPECT_TRUE(Game::IsPaused());
  EXPECT_EQ(platform::Time::timeScale, 0.0f);
  EXPECT_EQ(pauses, std::vector<bool>{true});
  Game::SetIsPaused(false);
  EXPECT_EQ(platform::Time::timeScale, 1.0f);
  EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
}

TEST_F(GameTest, PausingPausesTheAudioUnlessToldNotTo) {
  Load("Home");
  Game::SetIsPaused(true);
  EXPECT_TRUE(platform::AudioListener::pause);
  Game::SetIsPaused(false);
  EXPECT_FALSE(platform::AudioListener::pause);
  // Time still stops with this off; only the audio keeps running.
  game->pauseSounds = false;
  Game::SetIsPaused(true);
  EXPECT_EQ(platform::Time::timeScale, 0.0f);
  EXPECT_FALSE(platform::AudioListener::pause);
  Game::SetIsPaused(false);
}

TEST_F(GameTest, UnpausingIsAllowedEverywhere) {
  Load("Home");
  Game::SetIsPaused(true);
  // MainMenu refuses a new pause, but one carried into it can still be lifted; otherwise the time
  // scale would stay at 0 there.
  Load("MainMenu");
  Game::SetIsPaused(false);
  EXPECT_FALSE(Game::IsPaused());
}

TEST_F(GameTest, SettingTheSameStateRaisesNothing) {
  EXPECT_EQ(game->State(), Gamestate::Undefined);
  // Undefined is already the initial state, so this is no change. Of the three calls that follow,
  // the repeated Play is dropped too, leaving two entries.
  game->SetState(Gamestate::Undefined);
  EXPECT_TRUE(states.empty());
  game->SetState(Gamestate::Play);
  game->SetState(Gamestate::Play);
  game->SetState(Gamestate::Uninteractive);
  EXPECT_EQ(states, (std::vector<Gamestate>{Gamestate::Play, Gamestate::Uninteractive}));
}

TEST_F(GameTest, ASecondGameManagerDestroysItself) {
  EXPECT_EQ(Game::Instance(), game);
  LogCapture log;
  auto& second = platform::GameObject::Create("GameManager");
  second.AddComponent<Game>();
  // The duplicate is switched off at once, while AddComponent runs; the count of remaining Game
  // components is taken only after a frame.
  EXPECT_FALSE(second.activeSelf());
  engine_->RunFrames(1);
  EXPECT_EQ(platform::GameObject::FindObjectsOfType<Game>(true).size(), 1u);
  EXPECT_EQ(Game::Instance(), game);
}

// The test scenes contain no objects, so a GameManager found after two loads can only be the one
// made in SetUp.
TEST_F(GameTest, TheGameManagerSurvivesSceneLoads) {
  Load("Home");
  Load("MainMenu");
  EXPECT_EQ(Game::Instance(), game);
  EXPECT_NE(platform::GameObject::Find("GameManager"), nullptr);
}

class GameInstanceTest : public CoreTest {};

TEST_F(GameInstanceTest, InstanceMakesAGameManagerWhenThereIsNone) {
  // Nothing has been written to this folder, so no scene can supply a GameManager and Instance has
  // to create it.
  Engine(sceneRoot_.path());
  Game* game = Game::Instance();
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->gameObject().name, "GameManager");
  EXPECT_EQ(Game::Instance(), game);
}

TEST_F(GameInstanceTest, InstanceFindsTheObjectNamedGameManager) {
  Engine();
  auto& object = platform::GameObject::Create("GameManager");
  auto& game = object.AddComponent<Game>();
  EXPECT_EQ(Game::Instance(), &game);
}

}  // namespace
}  // namespace kelvard::test
