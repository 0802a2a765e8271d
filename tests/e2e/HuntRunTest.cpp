// A hunt through the real executable: the avatar walks to the home fishing
// spot, the player hunts, and a seeded run catches the same every time.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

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

// A player's machine with a living character at home.
class HuntMachine : public SavedGameMachine {
 public:
  HuntMachine() {
    // Made a choice already (no introduction), cannot level up, 80 silver.
    StoreSave(R"({"guid":"","careerData":{"money":80,"experience":10,"choices":[100],"lastRegion":1},)"
              R"("playerData":{"playerState":1},"totalStats":{"gamesStarted":1},)"
              R"("characterData":{"id":1,"name":"Ulf","level":2,"isAlive":true,)"
              R"("perks":["clanless","christian","honor_code"],"equipment":["basicsword","basicshield"]}})");
  }

  ProcessResult Hunt(int seed) const {
    const std::string script = WriteScript("activate HuntingSpot_Fishing\nactivate HuntButton\nwait 300\n");
    return Run(1500, {"--seed", std::to_string(seed), "--input", script});
  }
};

}  // namespace

TEST(HuntRun, ASeededHuntAtTheHomeFishingSpotCatchesTheSameAndIsSaved) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "--seed and --input are developer options";
  std::vector<std::string> catches;
  for (int run = 0; run < 2; ++run) {
    HuntMachine machine;
    const auto result = machine.Hunt(7);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.LinesWith("input: "),
              (std::vector<std::string>{"input: activate HuntingSpot_Fishing", "input: activate HuntButton", "input: wait 300"}))
        << result.out;
    const auto hunts = result.LinesWith("hunt: ");
    ASSERT_EQ(hunts.size(), 1u) << result.out;
    catches.push_back(hunts.front());

    // "hunt: Fishing 4 Salmons - $40": the catch's silver is in the career with the count and the memory.
    std::smatch match;
    ASSERT_TRUE(std::regex_match(hunts.front(), match, std::regex(R"(hunt: Fishing .+ - \$(\d+))"))) << hunts.front();
    const int silver = std::stoi(match[1]);
    const auto save = machine.StoredSave();
    ASSERT_TRUE(save && save->careerData);
    EXPECT_EQ(save->careerData->GetHuntCount("Fishing"), 1);
    const auto& memories = save->careerData->memories;
    EXPECT_NE(std::find(memories.begin(), memories.end(), "HUNTED_FISHING"), memories.end());
    EXPECT_EQ(save->careerData->money, 80 + silver);
  }
  EXPECT_EQ(catches[0], catches[1]);
}

}  // namespace kelvard::test
