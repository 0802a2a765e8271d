#pragma once

// Shared set-up of the arena tests: the core test's fresh user folder and
// managers, the shipped data, and the fight's process-wide state of a new run.

#include <memory>
#include <string>

#include "combat/Combat.h"
#include "combat/CombatLocation.h"
#include "combat/DeveloperOptions.h"
#include "core/CoreTestSupport.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"

namespace kelvard::test {

inline void ResetFightState() {
  // The engine tears a test's objects down without their hooks, so the notices they
  // followed are emptied here.
  Game::OnStateChange.Clear();
  PlayerController::OnInitialized.Clear();
  Combat::opponent.reset();
  Combat::state = Gamestate::Uninteractive;
  DeveloperOptions::Reset();
}

class ArenaTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    ResetFightState();
  }
  void TearDown() override {
    ResetFightState();
    CoreTest::TearDown();
    // Leave the shipped catalogue behind, as a fresh process would find it on first use.
    platform::Resources::SetRoot(ShippedDataRoot());
    Perk::LoadPerks();
  }

  // The managers of a started game with a living test character and, unless told, the shipped catalogue.
  Managers StartGame() {
    Engine();
    Perk::LoadPerks();
    auto m = MakeManagers();
    FinishSplash();
    // The splash asks for the loader scene; an empty scene stands in, the managers carry over.
    platform::SceneManager::LoadScene("Empty");
    engine_->RunFrames(1);
    Player::Load();
    PlayerController::SetTestCharacter(m.controller->characterData);
    m.controller->characterData->isAlive = true;
    if (!m.controller->careerData) m.controller->careerData = std::make_shared<CareerData>();
    return m;
  }

  // Loads an arena scene and runs its first frames.
  void EnterArena(const std::string& scene = "Arena") {
    platform::SceneManager::LoadScene(scene);
    engine_->RunFrames(3);
  }

  Combat* Fight() const { return Combat::Instance(); }

  // A started game standing in a fight just begun (after "Fight").
  Combat& FightUnderWay(const std::string& scene = "Arena") {
    managers_ = StartGame();
    EnterArena(scene);
    Combat* fight = Fight();
    EXPECT_TRUE(fight);
    EXPECT_EQ(Combat::state, Gamestate::Intro);
    fight->StartCombat();
    engine_->RunFrames(2);
    EXPECT_TRUE(fight->warriorOne && fight->warriorTwo);
    return *fight;
  }

  Managers managers_;
};

}  // namespace kelvard::test
