// A region scene through the real executable: the resume lands in a region
// that sets itself up, the display's own screens at arrival, and travel.

#include <gtest/gtest.h>

#include <fstream>

#include "core/CareerData.h"
#include "core/GameSaveState.h"
#include "core/PlayerData.h"
#include "e2e/KelvardProcess.h"
#include "e2e/SavedGameMachine.h"
#include "platform/os/Config.h"
#include "platform/storage/EncryptedSettings.h"
#include "platform/storage/PlayerSettings.h"
#include "support/TestEngine.h"

namespace kelvard::test {
namespace {


// A living character who has made a choice (so no introduction opens) and cannot level up.
std::string LivingCharacter(int playerState, int lastRegion, int wounds, const std::string& extraPlayer = "") {
  // The save text is built by plain concatenation, so extraPlayer is spliced in right after the
  // playerState number, still inside playerData. It must therefore start with its own comma, as in
  // ,"lastAdventureId":12, and must hold complete key and value pairs. Left empty, it leaves the
  // object valid.
  return R"({"guid":"","careerData":{"money":80,"experience":10,"choices":[100],"lastRegion":)" +
         std::to_string(lastRegion) + R"(},"playerData":{"playerState":)" + std::to_string(playerState) + extraPlayer +
         R"(},"totalStats":{"gamesStarted":1},"characterData":{"id":1,"name":"Ulf","level":2,"isAlive":true,"wounds":)" +
         std::to_string(wounds) + R"(,"perks":["clanless","christian","honor_code"],"equipment":["basicsword","basicshield"]}})";
}


}  // namespace

TEST(RegionRun, ALivingCharacterAtHomeStartsTheRegionOnceAndSavesItStarted) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "the traces are read from a debug build";
  SavedGameMachine machine;
  machine.StoreSave(LivingCharacter(/*Home*/ 1, 1, 0));
  const auto result = machine.Run(400);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // The back() below is undefined on an empty vector, so an empty trace has to end the test here.
  ASSERT_FALSE(result.LinesWith("scene: ").empty());
  EXPECT_EQ(result.LinesWith("scene: ").back(), "scene: Home");
  const auto regions = result.LinesWith("region: ");
  // Exactly one line is expected: none would mean the region never set itself up, two that it did
  // so twice. The front() below relies on this check as well.
  ASSERT_EQ(regions.size(), 1u) << result.out;
  // rfind with position 0 can only match at the very start, so this is a prefix test. Whatever
  // follows "offer " is left open.
  EXPECT_EQ(regions.front().rfind("region: Home offer ", 0), 0u) << regions.front();
  EXPECT_TRUE(result.LinesWith("hud: ").empty()) << "nothing opens for a healthy character";
  const auto save = machine.StoredSave();
  // ASSERT ends the test when the save or either part is null, which keeps the dereferences below
  // valid.
  ASSERT_TRUE(save && save->playerData && save->careerData);
  EXPECT_EQ(save->playerData->playerState, PlayerData::State::Home);
  // The JSON from LivingCharacter has no gameStarted entry, so this reads what the save holds
  // after the run.
  EXPECT_TRUE(save->careerData->gameStarted);
}

TEST(RegionRun, AWoundedCharacterArrivesInTheSauna) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "the traces are read from a debug build";
  SavedGameMachine machine;
  machine.StoreSave(LivingCharacter(/*Home*/ 1, 1, 2));
  const auto result = machine.Run(60);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // Comparing the whole list demands the sauna and nothing else: a second screen opened on arrival
  // would fail here too.
  EXPECT_EQ(result.LinesWith("hud: "), (std::vector<std::string>{"hud: sauna"}));
}

TEST(RegionRun, AnAdventureThatCannotBeRestoredFromAnUnknownRegionFallsBackHome) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "the traces are read from a debug build";
  SavedGameMachine machine;
  // The character was saved in the middle of an adventure, with region 9 as the place to go back
  // to. The last argument adds the adventure and screen ids to playerData. After the run both the
  // region and the player state must read Home, so neither stored value may survive.
  machine.StoreSave(LivingCharacter(/*Adventure*/ 2, 9, 0, R"(,"lastAdventureId":12,"lastScreen":987654)"));
  const auto result = machine.Run(400);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  ASSERT_FALSE(result.LinesWith("scene: ").empty());
  EXPECT_EQ(result.LinesWith("scene: ").back(), "scene: Home");
  // The fallback must still set up one region only; a first attempt at another region would show
  // as an extra line.
  EXPECT_EQ(result.LinesWith("region: ").size(), 1u) << result.out;
  const auto save = machine.StoredSave();
  ASSERT_TRUE(save && save->careerData && save->playerData);
  EXPECT_EQ(save->careerData->lastRegion, RegionId::Home);
  EXPECT_EQ(save->playerData->playerState, PlayerData::State::Home) << "the region took over as the resume point";
  EXPECT_TRUE(save->careerData->gameStarted) << "the region ran past its start";
}

TEST(RegionRun, ThePortalHomeFromThickwoodTravelsAndRemembersWhereTheAvatarLeft) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "--scene and --input are developer options";
  SavedGameMachine machine;
  machine.StoreSave(LivingCharacter(/*Home*/ 1, 1, 0));
  // The save puts the character at Home, but --scene starts the run in Thickwood. The script's
  // single step then activates the portal, and 900 frames leave room for the walk, the loading and
  // the arrival.
  const auto result = machine.Run(900, {"--scene", "Thickwood", "--input", machine.WriteScript("activate PortalHome\n")});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const auto scenes = result.LinesWith("scene: ");
  // size() is unsigned, so with fewer than two scenes the index size() - 2 would wrap around to a
  // huge number.
  ASSERT_GE(scenes.size(), 2u);
  // Only the last two scenes are compared, so scenes traced before Thickwood don't matter.
  EXPECT_EQ(scenes[scenes.size() - 2], "scene: Thickwood");
  EXPECT_EQ(scenes.back(), "scene: Home");
  const auto loading = result.LinesWith("loading: ");
  ASSERT_FALSE(loading.empty());
  EXPECT_EQ(loading.back(), "loading: Home");
  EXPECT_EQ(result.LinesWith("input: "), (std::vector<std::string>{"input: activate PortalHome"}));
  const auto save = machine.StoredSave();
  ASSERT_TRUE(save && save->careerData);
  EXPECT_EQ(save->careerData->lastRegion, RegionId::Home);
  // The position is looked up under the region that was left, not the one arrived in. The bound of
  // 3 is half the six-unit walk: an avatar that never moved fails, while one that stops a little
  // short of the portal's centre still passes.
  const platform::Vector3 offset = save->careerData->GetRegionPosition(RegionId::Thickwood);
  // The avatar walked from the spawn point to the portal six units ahead.
  EXPECT_GT(offset.z, 3.0f) << offset.ToString();
  EXPECT_EQ(save->careerData->GetRegionPosition(RegionId::Home), platform::Vector3{}) << "nothing stored for the destination";
}

}  // namespace kelvard::test
