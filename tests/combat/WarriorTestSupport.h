#pragma once

// Two fighters built from the shipped figure template on a headless engine,
// standing on a floor, with the fight in play and no fight controller: the
// tests step the fighters themselves.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "combat/Combat.h"
#include "combat/CombatData.h"
#include "combat/CombatZone.h"
#include "combat/Shield.h"
#include "combat/Warrior.h"
#include "combat/Weapon.h"
#include "core/CharacterData.h"
#include "core/Game.h"
#include "platform/anim/Animation.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/physics/BoxCollider.h"
#include "support/TestEngine.h"

namespace kelvard::test {

inline std::shared_ptr<CharacterData> MakeCharacter(const std::string& name, std::vector<std::string> perks = {}) {
  auto data = std::make_shared<CharacterData>();
  data->name = name;
  data->level = 1;
  data->perks = std::move(perks);
  data->isAlive = true;
  return data;
}

class FightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Random::SeedAll(1234);
    previousState_ = Combat::state;
    Combat::state = Gamestate::Play;
    Game::SetIsPaused(false);
    platform::GameObject& floor = platform::GameObject::Create("Floor");
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<platform::BoxCollider>().size = {60, 1, 60};
  }
  void TearDown() override { Combat::state = previousState_; }

  // A fighter from the template, its items mounted, started by one frame.
  Warrior& MakeFighter(const std::string& name, platform::Vector3 position,
                       std::shared_ptr<CharacterData> data = nullptr) {
    if (!data) data = MakeCharacter(name);
    platform::GameObject* figure = platform::GameObject::Instantiate("CharacterModels/warrior_male");
    EXPECT_NE(figure, nullptr);
    figure->name = name;
    figure->transform().SetPosition(position);
    Warrior& warrior = *figure->GetComponent<Warrior>();
    warrior.SetCombatData(std::make_unique<CombatData>(data));
    warrior.SetCharacterData(data);
    warrior.InitEquipment(false);
    return warrior;
  }

  // Two fighters facing each other along z, started.
  void MakePair(float apart = 3.0f, std::shared_ptr<CharacterData> first = nullptr,
                std::shared_ptr<CharacterData> second = nullptr) {
    one = &MakeFighter("One", {0, 0, 0}, std::move(first));
    two = &MakeFighter("Two", {0, 0, apart}, std::move(second));
    one->other = two;
    two->other = one;
    engine.RunFrames(1);
  }

  // One frame of the engine (clips advance, events are sent), then the fighters' play steps.
  void Frame(bool stepOne = true, bool stepTwo = true) {
    engine.RunFrames(1);
    if (stepOne) one->PlayStep();
    if (stepTwo) two->PlayStep();
  }

  // Frames until pred holds; false when it never did.
  bool FramesUntil(const std::function<bool()>& pred, int maxFrames = 600, bool stepOne = true, bool stepTwo = true) {
    for (int i = 0; i < maxFrames; ++i) {
      Frame(stepOne, stepTwo);
      if (pred()) return true;
    }
    return false;
  }

  TestEngine engine;
  Warrior* one = nullptr;
  Warrior* two = nullptr;

 private:
  Gamestate previousState_ = Gamestate::Uninteractive;
};

}  // namespace kelvard::test
