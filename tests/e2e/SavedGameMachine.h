/*
 * Prepares a temporary folder with a config and an encrypted save, runs the executable on it and
 * reads the save back. The test process and the executable share nothing but those files, so both
 * take the store's keys from the same config. StoreSave comes before Run when the run should
 * resume a character, and StoredSave after it to see what the run left. Each access opens the
 * settings and closes them again, so the test doesn't hold the store while the executable runs.
 */
#pragma once

// A player's machine for runs of the real executable: its own config with the
// store's keys, a data folder holding a saved game, and the saved game read back.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/GameSaveState.h"
#include "e2e/KelvardProcess.h"
#include "platform/os/Config.h"
#include "platform/storage/EncryptedSettings.h"
#include "platform/storage/PlayerSettings.h"
#include "support/TestEngine.h"

namespace kelvard::test {

inline constexpr const char* kStoreKey = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
inline constexpr const char* kVerifyKey = "ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100";

class SavedGameMachine {
 public:
  SavedGameMachine() {
    config_ = dir_.path() / "config.json";
    std::ofstream(config_) << R"({"storeKey": ")" << kStoreKey << R"(", "storeVerifyKey": ")" << kVerifyKey << R"("})";
    // Permissions can only be set on an existing file. The temporary stream above is closed at the
    // end of its statement, so the config is complete by now.
    std::filesystem::permissions(config_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    data_ = dir_.path() / "data";
  }

  void StoreSave(const std::string& json) {
    // The data folder isn't made by the constructor, so it must be created before Open() puts
    // settings.db in it.
    std::filesystem::create_directories(data_);
    Open();
    platform::EncryptedSettings::SetString("GameStateLocal", json);
    platform::PlayerSettings::SetInt("ExitGracefully", 1);
    platform::PlayerSettings::Save();
    platform::PlayerSettings::Close();
  }

  std::shared_ptr<GameSaveState> StoredSave() {
    Open();
    const auto text = platform::EncryptedSettings::GetString("GameStateLocal", "");
    platform::PlayerSettings::Close();
    return GameSaveState::FromJson(text);
  }

  ProcessResult Run(int frames, std::vector<std::string> extra = {}) const {
    std::vector<std::string> args{"--headless", "--data-dir", data_.string(), "--config", config_.string(),
                                  "--frames", std::to_string(frames), "--trace"};
    // Extra arguments go after the fixed ones, in the order given.
    args.insert(args.end(), extra.begin(), extra.end());
    return RunKelvard(args);
  }

  const std::filesystem::path& dataDir() const { return data_; }
  const std::filesystem::path& configFile() const { return config_; }

  std::string WriteScript(const std::string& text) const {
    // The name is fixed, so a second script on the same machine replaces the first.
    const auto path = dir_.path() / "input.txt";
    std::ofstream(path) << text;
    return path.string();
  }

 private:
  void Open() {
    // The config must be current before UseConfigKeys() below, which takes the keys from it.
    platform::Config::SetCurrent(platform::Config::Load(config_));
    // ASSERT macros return without a value, so they need a void function like this one.
    ASSERT_TRUE(platform::PlayerSettings::Open(data_ / "settings.db"));
    platform::EncryptedSettings::UseConfigKeys();
  }

  TempDir dir_;
  std::filesystem::path config_;
  std::filesystem::path data_;
};

}  // namespace kelvard::test
