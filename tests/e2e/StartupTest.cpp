// The start-up and resume road, through the real executable.

#include <gtest/gtest.h>

#include <fstream>

#include "e2e/KelvardProcess.h"
#include "platform/os/Config.h"
#include "platform/storage/EncryptedSettings.h"
#include "platform/storage/PlayerSettings.h"
#include "support/TestEngine.h"

namespace kelvard::test {
namespace {

// Prepares a player's data on disk, starts the game on it and reads from the trace which scene it
// reaches. Machine writes a config file with these two keys, StoreSave can add a saved game, and
// Run starts the executable on the same paths. The test process encrypts the save that the game
// has to decrypt, so both must take their keys from that one config file. A second Run on the same
// Machine is a restart. The command line test at the end works without a Machine.
constexpr const char* kStoreKey = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
constexpr const char* kVerifyKey = "ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100";

// A player's machine: a data folder and a config file with known store keys.
class Machine {
 public:
  Machine() {
    config_ = dir_.path() / "config.json";
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before its permissions change.
    std::ofstream(config_) << R"({"storeKey": ")" << kStoreKey << R"(", "storeVerifyKey": ")" << kVerifyKey << R"("})";
    std::filesystem::permissions(config_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    data_ = dir_.path() / "data";
  }

  // Stores a saved game and the clean-exit flag as the game itself would.
  void StoreSave(const std::string& json, int exitGracefully = 1) {
    std::filesystem::create_directories(data_);
    // The order matters: the config becomes current before UseConfigKeys, and the keys are in use
    // before SetString encrypts the save.
    platform::Config::SetCurrent(platform::Config::Load(config_));
    ASSERT_TRUE(platform::PlayerSettings::Open(data_ / "settings.db"));
    platform::EncryptedSettings::UseConfigKeys();
    platform::EncryptedSettings::SetString("GameStateLocal", json);
    platform::PlayerSettings::SetInt("ExitGracefully", exitGracefully);
    platform::PlayerSettings::Save();
    platform::PlayerSettings::Close();
  }

  // It is const for the Machine only: the game may change the data folder, and the next Run starts
  // from what this one left there.
  ProcessResult Run(int frames, std::vector<std::string> extraEnv = {}) const {
    return RunKelvard({"--headless", "--data-dir", data_.string(), "--config", config_.string(), "--frames",
                       std::to_string(frames), "--trace"},
                      extraEnv);
  }

  const std::filesystem::path& data() const { return data_; }

 private:
  TempDir dir_;
  std::filesystem::path config_;
  std::filesystem::path data_;
};

// Only the two values that decide about resuming vary: SaveWith(1, true) gives "playerState":1 and
// "isAlive":true. The boolean is spelled out because std::to_string would write it as 1 or 0.
std::string SaveWith(int playerState, bool alive) {
  return std::string(R"({"guid":"","careerData":{"money":80,"lastRegion":1},"playerData":{"playerState":)") +
         std::to_string(playerState) + R"(},"totalStats":{"gamesStarted":1},"characterData":{"id":1,"name":"Ulf","level":2,"isAlive":)" +
         (alive ? "true" : "false") + "}}";
}

}  // namespace

TEST(Startup, AFreshMachineGoesFromTheSplashThroughTheLoaderToTheTitle) {
  Machine machine;
  const auto result = machine.Run(200);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  std::vector<std::string> road;
  for (const auto& line : result.Lines()) {
    if (line.rfind("scene: ", 0) == 0 || line.rfind("spinner: ", 0) == 0) road.push_back(line);
  }
  // The whole list is compared, so an extra, repeated or swapped scene fails as well as a missing
  // one.
  EXPECT_EQ(road, (std::vector<std::string>{"scene: Splash", "scene: GameLoader", "spinner: Loading", "scene: MainMenu"}));
}

TEST(Startup, ALivingCharacterAtHomeResumesIntoTheHomeRegion) {
  Machine machine;
  machine.StoreSave(SaveWith(/*Home*/ 1, true));
  const auto result = machine.Run(200);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const auto scenes = result.LinesWith("scene: ");
  // Calling back() on an empty list is undefined, so a run without scenes has to stop here.
  ASSERT_FALSE(scenes.empty());
  EXPECT_EQ(scenes.back(), "scene: Home");
}

TEST(Startup, AFinishedGameOrADeadCharacterOpensTheTitle) {
  // Each pair changes one value of the save that resumes, {1, true}, which shows that either
  // change alone leads to the title.
  for (const auto& [state, alive] : {std::pair{0, true}, std::pair{1, false}}) {
    Machine machine;
    machine.StoreSave(SaveWith(state, alive));
    const auto result = machine.Run(200);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.LinesWith("scene: ").back(), "scene: MainMenu") << "state " << state << " alive " << alive;
  }
}

TEST(Startup, ARunThatDidNotExitCleanlyOpensTheTitleWithOops) {
  Machine machine;
  machine.StoreSave(SaveWith(/*Home*/ 1, true), /*exitGracefully=*/0);
  const auto result = machine.Run(200);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.LinesWith("scene: ").back(), "scene: MainMenu");
  EXPECT_EQ(result.LinesWith("loading: "), (std::vector<std::string>{"loading: Oops."}));
  // The flag is set back, so the next start resumes.
  const auto again = machine.Run(200);
  EXPECT_EQ(again.LinesWith("scene: ").back(), "scene: Home");
}

TEST(Startup, AnOutdatedApplicationShowsTheIncompatibleVersionDialog) {
  Machine machine;
  // The version comes in through the environment, so the same executable can pose as an older one.
  const auto result = machine.Run(200, {"KELVARD_APP_VERSION=1.4.14"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.LinesWith("dialog: "), (std::vector<std::string>{"dialog: Incompatible version"}));
}

TEST(Startup, TheSavedGameSurvivesARestartAndResumesAgain) {
  Machine machine;
  machine.StoreSave(SaveWith(/*Home*/ 1, true));
  // Nothing is stored between the runs, so the second resumes only if the first left both the save
  // and the clean-exit flag in order.
  ASSERT_EQ(machine.Run(200).exitCode, 0);
  const auto second = machine.Run(200);
  EXPECT_EQ(second.LinesWith("scene: ").back(), "scene: Home");
}

TEST(CommandLine, BadOptionsAndAnUnusableDataFolderFailWithAReason) {
  const auto bad = RunKelvard({"--frames", "many"});
  EXPECT_NE(bad.exitCode, 0);
  EXPECT_NE(bad.err.find("--frames"), std::string::npos);
  const auto unknown = RunKelvard({"--fly"});
  EXPECT_NE(unknown.exitCode, 0);
  TempDir dir;
  // A folder cannot be made beneath a plain file, whatever rights the user has, so this path fails
  // on any account.
  const auto blocked = dir.path() / "file";
  std::ofstream(blocked) << "not a folder";
  const auto unusable = RunKelvard({"--headless", "--config", (dir.path() / "config.json").string(), "--data-dir",
                                    (blocked / "sub").string(), "--frames", "1"});
  EXPECT_NE(unusable.exitCode, 0);
  EXPECT_FALSE(unusable.err.empty());
  const auto version = RunKelvard({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out.rfind("Kelvard v", 0), 0u);
}

}  // namespace kelvard::test
