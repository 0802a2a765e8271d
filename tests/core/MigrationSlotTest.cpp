/*
 * Plants numbered slot files, save-0 to save-4, together with the settings that went with them,
 * and checks how the first load turns them into the current save. The search starts at the current
 * slot index and steps backwards with wrap-around; the first file found is taken, and after a
 * successful migration all slot files go. Most tests prepare files and settings, call StartRun,
 * and then look at the managers, the stored save, the remaining files and the two cycler keys. The
 * later tests work directly on SaveManagerLegacy and SaveSlotCycler.
 */
#include <gtest/gtest.h>

#include "SaveEdgeTestSupport.h"
#include "support/LegacySlotFixtures.h"

#include "platform/engine/GameObject.h"
#include "presentation/OverlayMessageManager.h"

namespace kelvard::test {
namespace {

using platform::nrbf::LegacyDictionary;
using platform::nrbf::LegacySlot;
using SaveManagers::SaveManagerLegacy;

// A slot file of a player in the middle of a life, as the oldest versions wrote it.
LegacySlot PlayedSlot(int money = 640) {
  // The money is the only value that varies, so a test can tell from it which slot was taken.
  LegacySlot slot;
  slot.booleans = LegacyDictionary<bool>{{"career_gamestarted", true}, {"character_isalive", true}};
  // The opponents are numbered 0 and 2 with no 1 between them. The reader must go on past the gap
  // instead of stopping at the first missing number.
  slot.integers = LegacyDictionary<int32_t>{
      {"character_id", 4},          {"character_level", 6},          {"character_aging", 2},
      {"character_wounds", 1},      {"character_gender", 2},         {"career_victories", 9},
      {"career_glory", 5100},       {"career_experience", 3300},     {"career_money", money},
      {"career_lastregion", 2},     {"career_version", 2},           {"career_title_glory", 5100},
      {"player_epicpoints", 345},   {"player_state", 1},             {"player_lastadventure", 12},
      {"preferred_gender", 2},      {"totalstats_gamesstarted", 4},  {"totalstats_deaths", 3},
      {"totalstats_victories", 40}, {"totalstats_totalglory", 88000}, {"totalstats_maxlevel", 11},
      {"genericopponent-adventureid_0", 77}, {"genericopponent-adventureid_2", 78},
  };
  // A position is spread over three floats whose keys end in --x, --y and --z; GetVector3 puts
  // them together again.
  slot.floats = LegacyDictionary<float>{
      {"career_positions_home--x", 1.5f}, {"career_positions_home--y", 0.0f}, {"career_positions_home--z", -3.25f}};
  // The separators differ by key: semicolons in most lists, bars in equipment_persistence and
  // between the fields of an opponent. In "102|0|0|Bjorn|||||5" the fourth field is the name.
  slot.strings = LegacyDictionary<std::optional<std::string>>{
      {"character_name", "Astrid"},
      {"character_equipment", "basicsword;basicshield;iron_helmet"},
      {"character_selectedequipment", "basicsword;iron_helmet"},
      {"character_model", "female_a"},
      {"career_memories", "MIKLAGARD;TRIBAL_KING"},
      {"career_huntcounts", "Beaver:2"},
      {"career_position_regions", "Home"},
      {"totalstats_bestcharacter", "Astrid the Bold"},
      {"unlocked_items", "0:hunter;2:Beaver"},
      {"equipment_persistence", "iron_helmet|fur_cloak"},
      {"gameversionshort", "1.2.7"},
      {"characterdata-genericopponent_0", "101|0|0|Ulf|||||3"},
      {"genericopponent-basename_0", "_raider"},
      {"characterdata-genericopponent_2", "102|0|0|Bjorn|||||5"},
      {"genericopponent-basename_2", "_berserker"},
  };
  // The checksum is worked out last because it covers the content. A test that changes the slot
  // afterwards leaves it out of step.
  slot.checksum = platform::nrbf::LegacySlotChecksum(slot);
  return slot;
}

std::string Slot(int n) { return "save-" + std::to_string(n); }

class MigrationSlotTest : public SaveEdgeTest {
 protected:
  void UseSlots(int currentIndex) {
    platform::PlayerSettings::SetInt(SaveSlotCycler::kCurrentSlotIndexKey, currentIndex);
  }
  // The range is the same five slots that the cycler goes through.
  int SlotFiles() const {
    int count = 0;
    for (int n = 0; n < 5; ++n) count += SlotExists(Slot(n)) ? 1 : 0;
    return count;
  }
};

TEST_F(MigrationSlotTest, ASlotFileBecomesTheCurrentSaveAndTheOldFilesGo) {
  // These three lists were kept in the settings, not in the slot file, so the migration has to
  // join both sources into one save.
  platform::PlayerSettings::SetString("completedAchievements", "Mortality;7");
  platform::PlayerSettings::SetString("readPriorityMessages", "news-1,news-2");
  platform::PlayerSettings::SetString("consumedActions", "gift-1");
  UseSlots(2);
  WriteSlot(Slot(2), PlayedSlot());
  // An older slot with a money of 1 shows two things: it is not the one taken, and it is deleted
  // along with the rest.
  WriteSlot(Slot(1), PlayedSlot(1));

  auto m = StartRun();
  const auto& character = *m.controller->characterData;
  const auto& career = *m.controller->careerData;
  EXPECT_EQ(character.name, "Astrid");
  EXPECT_EQ(character.id, 4);
  EXPECT_EQ(character.level, 6);
  EXPECT_TRUE(character.isAlive);
  EXPECT_EQ(character.gender, Gender::Female);
  EXPECT_EQ(career.money, 640) << "the newest slot is the current one";
  EXPECT_EQ(career.glory, 5100);
  EXPECT_EQ(career.memories, (std::vector<std::string>{"MIKLAGARD", "TRIBAL_KING"}));
  // ASSERT guards the pointer that the next line dereferences.
  ASSERT_NE(career.positions.data.Find(RegionId::Home), nullptr);
  EXPECT_EQ(career.positions.data.Find(RegionId::Home)->z, -3.25f);
  EXPECT_EQ(m.player->playerData->epicPoints, 345);
  EXPECT_EQ(m.player->totalStats->totalGlory, 88000);
  // The slot has no session count, so it starts from 0 and this run makes it 1. The restart below
  // makes it 2.
  EXPECT_EQ(m.player->totalStats->sessionCount, 1);
  ASSERT_EQ(GenericOpponent::Opponents().size(), 2u);
  // The opponent numbered 2 in the slot moves up to index 1, because the gap is closed.
  EXPECT_EQ(GenericOpponent::Opponents()[1].adventureId, 78);
  EXPECT_EQ(GenericOpponent::Opponents()[1].baseName, "_berserker");
  EXPECT_EQ(GenericOpponent::Opponents()[1].data->name, "Bjorn");
  EXPECT_TRUE(UnlockManager::Instance().IsUnlockedId("hunter"));
  EXPECT_TRUE(EquipmentPersistentData::IsUnlocked("fur_cloak"));
  EXPECT_EQ(GameVersion::VersionInfo()->firstVersionCode, "1.2.7");

  // Stored, and only then the old files and the cycler's key are gone.
  const auto stored = GameSaveState::FromJson(StoredText());
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->characterData->name, "Astrid");
  EXPECT_EQ(stored->careerData->money, 640);
  // Names and numbers may stand side by side in this list, and it is stored just as it was.
  EXPECT_EQ(stored->completedAchievements, "Mortality;7");
  EXPECT_EQ(stored->readMessages.read, (std::vector<std::string>{"news-1", "news-2"}));
  EXPECT_EQ(stored->consumedMessageActions.consumed, std::vector<std::string>{"gift-1"});
  EXPECT_EQ(stored->versionInfo->firstVersionCode, "1.2.7");
  EXPECT_EQ(SlotFiles(), 0);
  EXPECT_FALSE(platform::PlayerSettings::HasKey(SaveSlotCycler::kCurrentSlotIndexKey));
  EXPECT_EQ(platform::PlayerSettings::GetInt(SaveSlotCycler::kRemovedKey, 0), 1);

  // The next start reads the current save; nothing is migrated twice.
  m.controller->careerData->money = 650;
  // The new amount tells the two sources apart: a second migration would bring back 640 instead of
  // 650.
  SaveManager::Save(false);
  auto next = Restart();
  EXPECT_EQ(next.controller->characterData->name, "Astrid");
  EXPECT_EQ(next.controller->careerData->money, 650);
  EXPECT_EQ(next.player->totalStats->sessionCount, 2);
}

// From slot 1 the search goes to 0 and then wraps to 4, where it stops. Slot 3 is never read, but
// it is deleted with the others.
TEST_F(MigrationSlotTest, TheSearchGoesBackFromTheCurrentSlotAndWrapsAround) {
  UseSlots(1);
  WriteSlot(Slot(4), PlayedSlot(444));
  WriteSlot(Slot(3), PlayedSlot(333));
  auto m = StartRun();
  EXPECT_EQ(m.controller->careerData->money, 444) << "slots 1 and 0 are missing, 4 is the newest found";
  EXPECT_EQ(SlotFiles(), 0);
  EXPECT_EQ(platform::PlayerSettings::GetInt(SaveSlotCycler::kRemovedKey, 0), 1);
}

// The steps are 3, 2, 1, 0, 4 and back to 3. As nothing was migrated, the removal mark must not be
// set either.
TEST_F(MigrationSlotTest, NoSlotFileAtAllLeavesTheCyclerAsItWas) {
  UseSlots(3);
  auto m = StartRun();
  EXPECT_EQ(m.controller->careerData->money, CareerData{}.money);
  EXPECT_EQ(platform::PlayerSettings::GetInt(SaveSlotCycler::kCurrentSlotIndexKey, -1), 3)
      << "five steps back lead to the same slot";
  EXPECT_NE(platform::PlayerSettings::GetInt(SaveSlotCycler::kRemovedKey, 0), 1);
}

TEST_F(MigrationSlotTest, MissingSlotsAreLoggedOnlyWhileSomeSlotFileExists) {
  if (!platform::Debug::isDebugBuild()) GTEST_SKIP() << "the line belongs to development builds";
  {
    // The inner block ends this capture before the second one starts, so each sees only its own
    // run.
    LogCapture log;
    StartRun();
    EXPECT_FALSE(log.Contains("Could not load from slot")) << "a fresh start has no slot files to look for";
  }
  UseSlots(1);
  WriteSlot(Slot(4), PlayedSlot(444));
  LogCapture log;
  // A run has already been started above, so this one is a restart that now finds a slot file.
  auto m = Restart();
  EXPECT_EQ(m.controller->careerData->money, 444);
  EXPECT_TRUE(log.Contains("Could not load from slot 1"));
  EXPECT_TRUE(log.Contains("Could not load from slot 0"));
  EXPECT_FALSE(log.Contains("Could not load from slot 4"));
}

TEST_F(MigrationSlotTest, OnlyADevelopmentOrBetaBuildAnnouncesTheMigrationWithABanner) {
  const auto type = GameVersion::versionType();
  const bool announced = type == GameVersion::VersionType::Development || type == GameVersion::VersionType::Beta;
  UseSlots(2);
  WriteSlot(Slot(2), PlayedSlot());
  // The managers are made by hand instead of through StartRun, so that the banner component is
  // there before the load that may announce something.
  Managers m = MakeManagers();
  auto& banners = platform::GameObject::Create("Banners").AddComponent<OverlayMessageManager>();
  HookDispatcher();
  Player::Load();
  // The migration itself happens in every build type; only the banner depends on it.
  EXPECT_EQ(m.controller->careerData->money, 640) << "migrated";
  ASSERT_EQ(banners.messages().size(), announced ? 1u : 0u);
  if (announced) {
    EXPECT_EQ(banners.messages().front().title, "Data migration complete");
    EXPECT_EQ(banners.messages().front().message, "Migrated save game to new format");
  }
}

TEST_F(MigrationSlotTest, AFreshInstallationLeavesNoMarkOfSlotFiles) {
  StartRun();
  EXPECT_FALSE(platform::PlayerSettings::HasKey(SaveSlotCycler::kCurrentSlotIndexKey));
  EXPECT_FALSE(SaveSlotCycler::HasSaveSlot());
}

TEST_F(MigrationSlotTest, ASlotThatReappearsIsFoundByTheForcedPass) {
  // The mark says that the slot files were removed earlier, and no current index is set. A file
  // that turns up all the same must still be found.
  platform::PlayerSettings::SetInt(SaveSlotCycler::kRemovedKey, 1);
  WriteSlot(Slot(0), PlayedSlot(123));
  auto m = StartRun();
  EXPECT_EQ(m.controller->careerData->money, 123);
  EXPECT_FALSE(SlotExists(Slot(0)));
}

// A current save in the cloud copy outranks a slot file that reappears. The slot is neither read
// nor deleted, so it stays available for later.
TEST_F(MigrationSlotTest, TheForcedPassWaitsWhileTheCloudHoldsACurrentSave) {
  platform::Config::Current().Set("cloudIdentityPoolId", kTestPool);
  platform::Config::Current().Set("offline", "1");
  auto backend = platform::FakeCloudBackend::Create();
  // The factory is set before the first GameData() call, so the current save below goes into the
  // fake client's dataset.
  SaveManager::SetSyncClientFactory([backend](auto credentials, const auto& config) {
    return std::make_shared<platform::FakeCloudSyncClient>(std::move(credentials), backend, "device-1", config);
  });
  ASSERT_NE(SaveManager::GameData(), nullptr);
  ASSERT_TRUE(SaveManager::GameData()->Put(SaveManager::saveKey, GameSaveState{}.ToJson()));
  platform::PlayerSettings::SetInt(SaveSlotCycler::kRemovedKey, 1);
  WriteSlot(Slot(0), PlayedSlot(123));
  auto m = StartRun();
  EXPECT_EQ(m.controller->careerData->money, CareerData{}.money);
  EXPECT_TRUE(SlotExists(Slot(0)));
}

TEST_F(MigrationSlotTest, AFileThatDoesNotMatchItsChecksumIsStillTaken) {
  UseSlots(0);
  LegacySlot slot = PlayedSlot(77);
  // The checksum is replaced after PlayedSlot computed it, so it no longer matches. A mismatch
  // alone doesn't reject a file that can be parsed.
  slot.checksum = "AAAAAAAAAAAAAAAAAAAAAAAAAAA=";
  WriteSlot(Slot(0), slot);
  auto m = StartRun();
  EXPECT_EQ(m.controller->careerData->money, 77);
}

// An unreadable slot is not treated like a missing one. The search doesn't move on to the good
// slot 0, because that would quietly bring back older progress and then delete the newer file.
TEST_F(MigrationSlotTest, AnUnreadableSlotFileFailsTheMigrationAndNothingIsDeleted) {
  const auto good = platform::nrbf::WriteLegacySlot(PlayedSlot());
  const std::string goodBytes(good.begin(), good.end());
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The garbage literal is given its length of 9, since it starts with a zero byte and would
  // otherwise end there as a C string. Dropping just the final byte checks that a missing end
  // record counts as unreadable, even though the data before it is complete.
  const Case cases[] = {
      {"truncated", goodBytes.substr(0, goodBytes.size() / 2)},
      {"cut before its end record", goodBytes.substr(0, goodBytes.size() - 1)},
      {"garbage", std::string("\x00\x01\x00\x00\x00\xff\xff\xff\xff", 9) + "junk and more junk"},
      {"text", "{\"careerData\":{}}"},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetRunState();
    ResetEdges();
    // A current save left by an earlier round would be loaded in place of the slots, so the local
    // one is deleted first.
    platform::EncryptedSettings::DeleteKey(SaveManager::saveKeyLocal);
    UseSlots(1);
    ASSERT_TRUE(platform::WriteFileAtomic(dataDir() / "save-1.sav", c.bytes));
    WriteSlot(Slot(0), PlayedSlot(55));
    LogRecorder log;
    auto m = StartRun();
    // The default is expected here, not the 55 of slot 0.
    EXPECT_EQ(m.controller->careerData->money, CareerData{}.money) << "nothing is taken from a file that does not read";
    EXPECT_TRUE(SlotExists(Slot(1)));
    EXPECT_TRUE(SlotExists(Slot(0)));
    EXPECT_EQ(ReadBytes("save-1.sav"), c.bytes);
    EXPECT_TRUE(platform::PlayerSettings::HasKey(SaveSlotCycler::kCurrentSlotIndexKey));
    EXPECT_NE(platform::PlayerSettings::GetInt(SaveSlotCycler::kRemovedKey, 0), 1);
    EXPECT_TRUE(log.Contains("could not be read; it was not migrated and is kept"));
    // This ends the round's run before the next round resets the state and starts its own.
    engine_.reset();
  }
}

TEST_F(MigrationSlotTest, TheSlotReaderGivesDefaultsForMissingKeys) {
  UseSlots(0);
  LegacySlot slot;
  // Two tables are missing as a whole, while the integer table exists with a single key. Both
  // cases must give the default: false, an empty text or 0.
  slot.booleans.reset();
  slot.strings.reset();
  slot.integers = LegacyDictionary<int32_t>{{"career_money", 5}};
  WriteSlot(Slot(0), slot);
  SaveManagerLegacy legacy;
  ASSERT_TRUE(legacy.Load(Slot(0)));
  EXPECT_TRUE(legacy.HasInt("career_money"));
  EXPECT_EQ(legacy.GetInt("career_money"), 5);
  EXPECT_EQ(legacy.GetInt("absent"), 0);
  EXPECT_FALSE(legacy.HasString("character_name"));
  EXPECT_EQ(legacy.GetString("character_name"), "");
  EXPECT_FALSE(legacy.GetBool("career_gamestarted"));
  EXPECT_FALSE(legacy.HasVector3("career_positions_home"));
  EXPECT_EQ(legacy.GetVector3("career_positions_home"), platform::Vector3{});
  EXPECT_FALSE(legacy.Load("save-9")) << "no such file";
  EXPECT_FALSE(SaveManagerLegacy::FileExists("../save-0"));
  // A name that steps up to the parent directory must not write outside the save directory, and
  // the call reports that with false.
  EXPECT_FALSE(SaveManagerLegacy::WriteSaveFile("../escape", "x"));
}

// Files the older game's own serialiser wrote, under its own library and position class.
TEST_F(MigrationSlotTest, TheOlderGamesOwnFilesReadThroughTheTypedReads) {
  // The fixture is copied under a slot name because Load finds its file by that name in the data
  // directory.
  std::filesystem::copy_file(LegacyFixturesDir() / "slots" / "few-entries.sav", dataDir() / "save-0.sav");
  SaveManagerLegacy legacy;
  ASSERT_TRUE(legacy.Load(Slot(0)));
  EXPECT_EQ(legacy.GetString("hunter"), "hunter");
  EXPECT_EQ(legacy.GetString("equipment_backup"), "axe|shield");
  // The lowest 32-bit value checks that the sign and all bits survive the read.
  EXPECT_EQ(legacy.GetInt("lowest"), INT32_MIN);
  EXPECT_EQ(legacy.GetInt("career_money"), 640);
  EXPECT_TRUE(legacy.GetBool("tutorial_done"));
  EXPECT_FALSE(legacy.GetBool("music_muted"));
  ASSERT_TRUE(legacy.HasVector3("career_positions_home"));
  EXPECT_EQ(legacy.GetVector3("career_positions_home"), platform::Vector3(1.5f, -0.25f, 12.75f));

  std::filesystem::copy_file(LegacyFixturesDir() / "strings" / "graveyard.sav", dataDir() / "older-graveyard.sav");
  // This file holds one text, not tables of values, so it is read through ReadFileContents. Its
  // entries are texts inside a text, hence the two levels of escaping.
  EXPECT_EQ(SaveManagerLegacy::ReadFileContents("older-graveyard"),
            "{\"0\":\"{\\\"name\\\":\\\"Hallveig the Grey\\\",\\\"glory\\\":48200}\"}");
}

TEST_F(MigrationSlotTest, TheCyclerWrapsItsIndex) {
  SaveSlotCycler::SetCurrentSlotIndex(5);
  EXPECT_EQ(platform::PlayerSettings::GetInt(SaveSlotCycler::kCurrentSlotIndexKey, -1), 0);
  // A plain remainder would not do here, because in C++ -1 % 5 is -1 and not 4.
  SaveSlotCycler::SetCurrentSlotIndex(-1);
  EXPECT_EQ(platform::PlayerSettings::GetInt(SaveSlotCycler::kCurrentSlotIndexKey, -1), 4);
  EXPECT_EQ(SaveSlotCycler::GetCurrentSaveSlot(), "save-4");
  // Both calls move the current index as well as returning a name. From 4 the next slot is 0, and
  // the previous one from there is 4 again; had the index stayed at 4, the second call would give
  // save-3.
  EXPECT_EQ(SaveSlotCycler::GetNextSaveSlot(), "save-0");
  EXPECT_EQ(SaveSlotCycler::GetPreviousSlot(), "save-4");
  EXPECT_TRUE(SaveSlotCycler::HasSaveSlot());
  // Clear drops the stored index and sets the removal mark, the same state that a finished
  // migration leaves behind.
  SaveSlotCycler::Clear();
  EXPECT_FALSE(SaveSlotCycler::HasSaveSlot());
  EXPECT_EQ(platform::PlayerSettings::GetInt(SaveSlotCycler::kRemovedKey, 0), 1);
  // A stored index outside the five slots is taken in range.
  platform::PlayerSettings::SetInt(SaveSlotCycler::kCurrentSlotIndexKey, 9);
  // Wrapping 9 would give 4, but after Reset the index is 0.
  SaveSlotCycler::Reset();
  EXPECT_EQ(SaveSlotCycler::CurrentSlotIndex(), 0);
}

}  // namespace
}  // namespace kelvard::test
