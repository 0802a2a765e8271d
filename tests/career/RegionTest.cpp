/*
 * Checks how entry point ids map to regions, which names regions show and what travelling does.
 * The first two tests call Region directly with plain values. The travel tests list scenes through
 * UseScenes, build the managers and load the player, then call Region::LoadRegion and run one
 * frame before they look at the active scene and the last region in the career data.
 */
#include <gtest/gtest.h>

#include "core/CoreTestSupport.h"
#include "presentation/LoadingScreen.h"

namespace kelvard::test {
namespace {

class RegionTest : public CoreTest {};

TEST_F(RegionTest, EntryPointsBelongToTheirRegionsBlock) {
  // The cases sit on the edges of blocks of a hundred ids: 99 is still Home, 100 already
  // RuinedVillage. A negative id counts as Home, and 400, past the last block, gives Undefined.
  const std::pair<int, RegionId> cases[] = {{-5, RegionId::Home},
                                            {0, RegionId::Home},
                                            {99, RegionId::Home},
                                            {100, RegionId::RuinedVillage},
                                            {199, RegionId::RuinedVillage},
                                            {250, RegionId::ForeignStronghold},
                                            {399, RegionId::Thickwood},
                                            {400, RegionId::Undefined}};
  for (auto [id, region] : cases) EXPECT_EQ(Region::GetEntrypointRegion(id), region) << id;
}

TEST_F(RegionTest, DisplayNames) {
  EXPECT_EQ(Region::GetRegionName(RegionId::Home), "Home");
  EXPECT_EQ(Region::GetRegionName(RegionId::RuinedVillage), "Ruined Village");
  EXPECT_EQ(Region::GetRegionName(RegionId::ForeignStronghold), "Foreign Stronghold");
  EXPECT_EQ(Region::GetRegionName(RegionId::Thickwood), "Thickwood");
  EXPECT_EQ(Region::GetRegionName(RegionId::Undefined), "Unknown");
  EXPECT_EQ(Region::GetRegionName(static_cast<RegionId>(9)), "Unknown");
}

TEST_F(RegionTest, TravelSetsTheRegionAndLoadsItsScene) {
  UseScenes({"Splash", "GameLoader", "MainMenu", "Home", "RuinedVillage", "ForeignStronghold", "Thickwood"});
  auto m = MakeManagers();
  Player::Load();
  // The flag is static, so it is cleared here; true at the end then comes from this travel.
  LoadingScreen::loading = false;
  Region::LoadRegion(RegionId::Thickwood);
  engine_->RunFrames(1);
  EXPECT_EQ(ActiveScene(), "Thickwood");
  EXPECT_EQ(Region::current, RegionId::Thickwood);
  EXPECT_EQ(m.controller->careerData->lastRegion, RegionId::Thickwood);
  EXPECT_TRUE(LoadingScreen::loading);
}

TEST_F(RegionTest, TravelToUndefinedGoesHome) {
  UseScenes({"Splash", "GameLoader", "MainMenu", "Home", "Thickwood"});
  auto m = MakeManagers();
  Player::Load();
  // Starting from Thickwood shows that Home is the result of this travel and not a starting value.
  m.controller->careerData->SetRegion(RegionId::Thickwood);
  Region::LoadRegion(RegionId::Undefined);
  engine_->RunFrames(1);
  EXPECT_EQ(ActiveScene(), "Home");
  EXPECT_EQ(m.controller->careerData->lastRegion, RegionId::Home);
}

}  // namespace
}  // namespace kelvard::test
