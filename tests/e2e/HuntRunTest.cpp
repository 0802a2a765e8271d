// A hunt through the real executable: the avatar walks to the home fishing
// spot, the player hunts, and a seeded run catches the same every time.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "core/CareerData.h"
#include "core/GameSaveState.h"
#include "core/PlayerData.h"
#include "e2e/KelvardProcess.h"
#include "platform/os/Config.h"
#include "platform/storage/EncryptedSettings.h"
#include "platform/storage/PlayerSettings.h"
#include "support/TestEngine.h"

namespace kelvard::test {
namespace {

constexpr const char* kStoreKey = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
constexpr const char* kVerifyKey = "ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100";

// A player's machine with a living character at home.
class HuntMachine {
 public:
  HuntMachine() {
    config_ = dir_.path() / "config.json";
    std::ofstream(config_) << R"({"storeKey": ")" << kStoreKey << R"(", "storeVerifyKey": ")" << kVerifyKey << R"("})";
    std::filesystem::permissions(config_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    data_ = dir_.path() / "data";
    // Made a choice already (no introduction), cannot level up, 80 silver.
    StoreSave(R"({"guid":"","careerData":{"money":80,"experience":10,"choices":[100],"lastRegion":1},)"
              R"("playerData":{"playerState":1},"totalStats":{"gamesStarted":1},)"
              R"("characterData":{"id":1,"name":"Ulf","level":2,"isAlive":true,)"
              R"("perks":["clanless","christian","honor_code"],"equipment":["basicsword","basicshield"]}})");
  }

  std::shared_ptr<GameSaveState> StoredSave() {
    Open();
    const auto text = platform::EncryptedSettings::GetString("GameStateLocal", "");
    platform::PlayerSettings::Close();
    return GameSaveState::FromJson(text);
  }

  ProcessResult Hunt(int seed) const {
    const auto script = dir_.path() / "input.txt";
    std::ofstream(script) << "activate HuntingSpot_Fishing\nactivate HuntButton\nwait 300\n";
    return RunKelvard({"--headless", "--data-dir", data_.string(), "--config", config_.string(), "--frames", "1500",
                       "--trace", "--seed", std::to_string(seed), "--input", script.string()});
  }

 private:
  void StoreSave(const std::string& json) {
    std::filesystem::create_directories(data_);
    Open();
    platform::EncryptedSettings::SetString("GameStateLocal", json);
    platform::PlayerSettings::SetInt("ExitGracefully", 1);
    platform::PlayerSettings::Save();
    platform::PlayerSettings::Close();
  }
  void Open() {
    platform::Config::SetCurrent(platform::Config::Load(config_));
    ASSERT_TRUE(platform::PlayerSettings::Open(data_ / "settings.db"));
    platform::EncryptedSettings::UseConfigKeys();
  }

  TempDir dir_;
  std::filesystem::path config_;
  std::filesystem::path data_;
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
