/*
 * Gathers the scenes the chooser can return, then checks them by name and count, and again by
 * loading each one and looking at the fight that stands in it. A last test loads two arenas with
 * drops and reads the message on their death volumes. The tests that load scenes call StartGame
 * before EnterArena.
 */
#include <gtest/gtest.h>

#include <set>

#include "career/ArenaSceneChooser.h"
#include "combat/CollisionDeath.h"
#include "combat/CombatTestSupport.h"
#include "combat/CombatZone.h"
#include "combat/Warrior.h"
#include "platform/engine/Log.h"

namespace kelvard::test {
namespace {

// Every scene a fight can be sent to.
std::set<std::string> ArenaScenes() {
  std::set<std::string> scenes{ArenaSceneChooser::kDefaultScene};
  for (Adventure::Tag tag : Adventure::AllTags()) {
    if (auto scene = ArenaSceneChooser::GetPlaceScene(tag); !scene.empty()) scenes.insert(scene);
  }
  for (int quality = 1; quality <= 3; ++quality) {
    // Repeats fold together in the set and empty results are skipped, so the 312 calls made here
    // (3 qualities by 104 draws) add just the distinct names.
    for (int draw = 0; draw < 104; ++draw) {
      if (auto scene = ArenaSceneChooser::GetRandomScene(draw, quality, 4); !scene.empty()) scenes.insert(scene);
    }
  }
  return scenes;
}

class ArenaScenesTest : public ArenaTest {};

TEST_F(ArenaScenesTest, TheArenaAndTwentyTwoPlaces) {
  const auto scenes = ArenaScenes();
  // The default scene counts too: 1 + 22 places = 23. A new place in the chooser changes this
  // number.
  EXPECT_EQ(scenes.size(), 23u);
  for (const auto& scene : scenes) EXPECT_TRUE(scene == "Arena" || scene.starts_with("Arena-")) << scene;
}

TEST_F(ArenaScenesTest, EveryArenaStandsBothFightersOnTheGround) {
  managers_ = StartGame();
  auto scenes = ArenaScenes();
  scenes.insert(Combat::kTestArenaScene);
  for (const auto& scene : scenes) {
    ASSERT_TRUE(platform::SceneManager::SceneExists(scene)) << scene;
    int errors = 0;
    std::string firstError;
    // The lambda holds references to this pass's locals, so it is removed before the first check
    // that can leave the test.
    const int token = platform::Debug::AddListener([&](platform::LogLevel level, std::string_view line) {
      if (level != platform::LogLevel::Error) return;
      // The old count is compared, so the text of the first error is kept and later ones are just
      // counted.
      if (errors++ == 0) firstError = line;
    });
    // The opponent is static and outlasts a scene, so one left from the last arena could otherwise
    // enter this one.
    Combat::opponent.reset();
    EnterArena(scene);
    engine_->RunFrames(30);
    platform::Debug::RemoveListener(token);
    EXPECT_EQ(errors, 0) << scene << ": " << firstError;
    Combat* fight = Fight();
    ASSERT_TRUE(fight) << scene;
    ASSERT_TRUE(fight->warriorOne && fight->warriorTwo) << scene;
    for (Warrior* w : {fight->warriorOne.get(), fight->warriorTwo.get()}) {
      EXPECT_TRUE(w->IsAlive()) << scene << " " << w->gameObject().name;
      EXPECT_TRUE(w->weapon && w->shield) << scene;
      // Settled on a floor, not fallen through it.
      EXPECT_GT(w->transform().position().y, -0.5f) << scene;
    }
    EXPECT_EQ(Combat::state, Gamestate::Intro) << scene;
    EXPECT_FALSE(platform::GameObject::FindObjectsOfType<CombatZone>().empty()) << scene << " has no edge";
  }
}

TEST_F(ArenaScenesTest, CliffAndPlatformArenasHaveTheirDrops) {
  managers_ = StartGame();
  const std::pair<const char*, const char*> drops[] = {{"Arena-Cliffside", "cliff"},
                                                       {"Arena-ForeignStronghold", "platform"}};
  for (auto [scene, message] : drops) {
    EnterArena(scene);
    const auto volumes = platform::GameObject::FindObjectsOfType<CollisionDeath>();
    ASSERT_FALSE(volumes.empty()) << scene;
    for (const auto* volume : volumes) EXPECT_EQ(volume->message, message) << scene;
  }
}

}  // namespace
}  // namespace kelvard::test
