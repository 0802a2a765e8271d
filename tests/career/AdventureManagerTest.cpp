/*
 * Covers the static side of AdventureManager with no overlay in the scene: saving a state and
 * resuming must cope with Instance being null. SetUp makes the managers and loads the player,
 * whose data the tests then read through m.
 */
#include <gtest/gtest.h>

#include "core/CoreTestSupport.h"

namespace kelvard::test {
namespace {

class AdventureManagerTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    m = MakeManagers();
    Player::Load();
  }
  Managers m;
};

TEST_F(AdventureManagerTest, NoOverlayOutsideRegionScenes) { EXPECT_EQ(AdventureManager::Instance(), nullptr); }

TEST_F(AdventureManagerTest, SaveStateKeepsTheResumePosition) {
  AdventureManager::currentEntryPointId = 45;
  AdventureManager::SaveState(PlayerData::State::CombatIntro);
  EXPECT_EQ(m.player->playerData->playerState, PlayerData::State::CombatIntro);
  EXPECT_EQ(m.player->playerData->lastAdventureId, 45);
  // Without an overlay there is no current screen, and -10 is stored for none.
  EXPECT_EQ(m.player->playerData->lastScreen, -10);

  AdventureManager::currentEntryPointId = 46;
  AdventureManager::SaveState(PlayerData::State::Funeral);
  EXPECT_EQ(m.player->playerData->playerState, PlayerData::State::Funeral);
  EXPECT_EQ(m.player->playerData->lastAdventureId, 45) << "the funeral keeps the adventure that led to it";
}

TEST_F(AdventureManagerTest, WithoutContentNothingCanBeResumed) {
  m.controller->careerData->lastRegion = RegionId::ForeignStronghold;
  // With no content even valid ids lead nowhere, so each state gives 101 and its own number: state
  // 2 gives 101-2.
  for (int state = 0; state <= 8; ++state) {
    m.player->playerData->playerState = static_cast<PlayerData::State>(state);
    platform::PlayerSettings::SetInt(Player::kExitGracefullyKey, 1);
    Region::current = RegionId::Home;
    const auto result = AdventureManager::LoadFromSave(45, 120, 300);
    EXPECT_EQ(result, "101-" + std::to_string(state));
    EXPECT_EQ(Region::current, RegionId::ForeignStronghold);
    // The key was set to 1 above and a missing one would read as 7, so 0 proves that the resume
    // wrote it.
    EXPECT_EQ(platform::PlayerSettings::GetInt(Player::kExitGracefullyKey, 7), 0);
  }
  EXPECT_EQ(AdventureManager::currentEntryPointId, 45);
  AdventureManager::LoadFromSave(0, 0, 0);
  EXPECT_EQ(AdventureManager::currentEntryPointId, 45) << "an id of 0 keeps the current adventure";
}

}  // namespace
}  // namespace kelvard::test
