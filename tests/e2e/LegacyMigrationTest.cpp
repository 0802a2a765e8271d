// A player of the oldest versions starts this one: the slot files that the
// older game's own serialiser wrote, and the slot cycler's stored index, in
// the data folder. The real executable migrates the career and stores it.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "core/GameSaveState.h"
#include "e2e/KelvardProcess.h"
#include "platform/os/Config.h"
#include "platform/storage/EncryptedSettings.h"
#include "platform/storage/PlayerSettings.h"
#include "support/LegacySlotFixtures.h"
#include "support/TestEngine.h"

namespace kelvard::test {
namespace {

// Seeds a temporary data folder with fixture slot files and a stored slot index, lets the
// executable run on it as a child process, then reads the settings store from the test process and
// compares the save field by field. Both processes get their keys from the same config file, so
// what one stores the other can read. They also share the settings database: the test closes it
// before each run and opens it again only after the child has exited. A second run on the same
// folder checks that the stored save is resumed.
constexpr const char* kStoreKey = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
constexpr const char* kVerifyKey = "ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100";

class OlderPlayersMachine {
 public:
  OlderPlayersMachine() {
    config_ = dir_.path() / "config.json";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before its permissions change and before anything loads it.
    std::ofstream(config_) << R"({"storeKey": ")" << kStoreKey << R"(", "storeVerifyKey": ")" << kVerifyKey
                           << R"(", "legacySaveChecksumSalt": ")" << kFixtureChecksumSalt << R"("})";
    std::filesystem::permissions(config_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    data_ = dir_.path() / "data";
    // copy_file does not create folders, so this one must exist before PutOlderSave.
    std::filesystem::create_directories(data_);
  }

  // The older game's slot files and its cycler's index, as it left them.
  void PutOlderSave() {
    const auto career = LegacyFixturesDir() / "career";
    for (const char* slot : {"save-1.sav", "save-2.sav"}) {
      std::filesystem::copy_file(career / slot, data_ / slot);
    }
    // std::stoi throws if the fixture holds no number, which fails the test here rather than
    // storing a wrong index.
    const int index = std::stoi(ReadFixture(career / "SaveSlotCycler_currentSlotIndex.txt"));
    OpenSettings();
    platform::PlayerSettings::SetInt("SaveSlotCycler_currentSlotIndex", index);
    platform::PlayerSettings::Save();
    // Closed here so that the child opens the database with the index already saved in it.
    platform::PlayerSettings::Close();
  }

  ProcessResult Run(int frames) const {
    return RunKelvard({"--headless", "--data-dir", data_.string(), "--config", config_.string(), "--frames",
                       std::to_string(frames), "--trace"});
  }

  // Must return void, because ASSERT_TRUE leaves by a plain return. Works on process-wide state,
  // so every call is paired with a later PlayerSettings::Close.
  void OpenSettings() const {
    platform::Config::SetCurrent(platform::Config::Load(config_));
    ASSERT_TRUE(platform::PlayerSettings::Open(data_ / "settings.db"));
    platform::EncryptedSettings::UseConfigKeys();
  }

  const std::filesystem::path& data() const { return data_; }

 private:
  // The other two members are paths below this folder, filled in by the constructor.
  TempDir dir_;
  std::filesystem::path config_;
  std::filesystem::path data_;
};

}  // namespace

TEST(LegacyMigration, AnOlderPlayersSlotFilesBecomeTheStoredSave) {
  OlderPlayersMachine machine;
  machine.PutOlderSave();
  const auto result = machine.Run(200);
  // A child ended by a signal gives 128 plus its number, such as 139 for signal 11, and one that
  // could not be spawned gives -1.
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const auto scenes = result.LinesWith("scene: ");
  ASSERT_FALSE(scenes.empty());
  // Only the last scene counts; the run may pass through others first.
  EXPECT_EQ(scenes.back(), "scene: Home") << "the migrated life resumes at home";

  EXPECT_FALSE(std::filesystem::exists(machine.data() / "save-1.sav"));
  EXPECT_FALSE(std::filesystem::exists(machine.data() / "save-2.sav"));

  // RunKelvard has waited for the child's exit, so these reads see its final state.
  machine.OpenSettings();
  EXPECT_FALSE(platform::PlayerSettings::HasKey("SaveSlotCycler_currentSlotIndex"));
  EXPECT_EQ(platform::PlayerSettings::GetInt("SaveSlotCycler_Removed", 0), 1);
  const auto text = platform::EncryptedSettings::GetString("GameStateLocal", "");
  platform::PlayerSettings::Close();
  const auto stored = GameSaveState::FromJson(text);
  ASSERT_TRUE(stored) << "no stored save";

  // The newest slot (the cycler's current one) is the one taken.
  const auto& character = *stored->characterData;
  // Compared byte for byte, so the letters outside ASCII also prove that the text encoding
  // survives migration and storage.
  EXPECT_EQ(character.name, "Ástríðr");
  EXPECT_EQ(character.id, 7);
  EXPECT_EQ(character.level, 9);
  EXPECT_EQ(character.aging, 3);
  EXPECT_EQ(character.wounds, 2);
  EXPECT_TRUE(character.isAlive);
  EXPECT_EQ(character.gender, Gender::Female);
  EXPECT_EQ(character.model, "female_a");
  // Whole vectors are compared, so order and length count too.
  EXPECT_EQ(character.selectedEquipment, (std::vector<std::string>{"basicsword", "basicshield", "helmet_norman"}));
  EXPECT_EQ(character.perks, (std::vector<std::string>{"elk_clan", "warrior", "hunter"}));

  const auto& career = *stored->careerData;
  EXPECT_EQ(career.money, 1275);
  EXPECT_EQ(career.victories, 23);
  EXPECT_EQ(career.glory, 12450);
  EXPECT_EQ(career.experience, 8120);
  EXPECT_TRUE(career.gameStarted);
  EXPECT_EQ(career.version, 2);
  EXPECT_EQ(career.memories, (std::vector<std::string>{"MIKLAGARD", "TRIBAL_KING"}));
  EXPECT_EQ(career.adventures, (std::vector<int>{12, 31, 44}));
  ASSERT_NE(career.positions.data.Find(RegionId::Home), nullptr);
  // Exact equality works because these coordinates, such as 12.5 and -7.75, are binary fractions
  // that a float holds without rounding.
  EXPECT_EQ(*career.positions.data.Find(RegionId::Home), platform::Vector3(12.5f, 0.0f, -7.75f));
  ASSERT_NE(career.positions.data.Find(RegionId::Thickwood), nullptr);
  EXPECT_EQ(*career.positions.data.Find(RegionId::Thickwood), platform::Vector3(-30.25f, 1.5f, 4.0f));
  ASSERT_NE(career.huntCounts.data.Find("Elk"), nullptr);
  EXPECT_EQ(*career.huntCounts.data.Find("Elk"), 1);

  EXPECT_EQ(stored->playerData->epicPoints, 815);
  EXPECT_EQ(stored->totalStats->totalGlory, 164300);
  EXPECT_EQ(stored->totalStats->deaths, 5);
  EXPECT_EQ(stored->totalStats->bestCharacter, "Hallveig the Grey");
  // Stops the test on a wrong count, since the checks below index entries 0 and 1.
  ASSERT_EQ(stored->opponents.opponents.size(), 2u);
  EXPECT_EQ(stored->opponents.opponents[0].adventureId, 31);
  EXPECT_EQ(stored->opponents.opponents[0].baseName, "_raider");
  ASSERT_NE(stored->opponents.opponents[0].data, nullptr);
  EXPECT_EQ(stored->opponents.opponents[0].data->name, "Ulf the Raider");
  EXPECT_EQ(stored->opponents.opponents[1].data->name, "Bjorn");
  // The older save's unlocked pieces come first; the game adds the basic ones it always holds.
  const auto& unlocked = stored->persistentEquipment.equipment;
  // Guards begin() + 2 below; further entries are allowed, but the first two must match in order.
  ASSERT_GE(unlocked.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(unlocked.begin(), unlocked.begin() + 2),
            (std::vector<std::string>{"helmet_norman", "necklace_thor"}));
  std::vector<std::string> unlockIds;
  for (const auto& unlock : stored->unlocks.unlocks) unlockIds.push_back(unlock.id);
  // Looked up by id anywhere in the list, so extra unlocks or another order do not matter.
  EXPECT_NE(std::find(unlockIds.begin(), unlockIds.end(), "hunter"), unlockIds.end());
  EXPECT_NE(std::find(unlockIds.begin(), unlockIds.end(), "Beaver"), unlockIds.end());
  ASSERT_NE(stored->versionInfo, nullptr);
  EXPECT_EQ(stored->versionInfo->firstVersionCode, "1.3.2");

  // The next start resumes the stored save; nothing is migrated twice.
  const auto again = machine.Run(200);
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.LinesWith("scene: ").back(), "scene: Home");
}

}  // namespace kelvard::test
