/*
 * Checks how the game's record is written to the encrypted store and read back. A test starts a
 * run, changes the live objects through the returned Managers, saves, and then looks at the
 * decrypted text, the raw bytes or the state after a restart. The managers must exist and
 * Player::Load must have run before a save stores anything. SaveManager's state is shared by the
 * whole process, so a restart has to drop both the engine and that state.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "CoreTestSupport.h"
#include "platform/storage/AtomicFile.h"

namespace kelvard::test {
namespace {

// Its StartRun and Restart are the plain ones: unlike those of SaveEdgeTest they hook no
// dispatcher and reset no cloud state.
class SaveManagerTest : public CoreTest {
 protected:
  // A run that has loaded its saved game.
  Managers StartRun() {
    Managers m = MakeManagers();
    Player::Load();
    return m;
  }

  // A restart: the process-wide state is forgotten and the managers come again.
  Managers Restart() {
    // The old engine goes before the state is reset, so a test must carry on with the Managers
    // returned here.
    engine_.reset();
    ResetRunState();
    return StartRun();
  }

  // Stores a value under the real name that only a foreign key can decrypt.
  static void TamperStoredValue(const std::string& plain) {
    // Only the first key differs while the value is written. The last call must bring back the
    // usual pair, or the value would verify and later saves would use the foreign key.
    platform::EncryptedSettings::SetKeys(TestKey(200), TestKey(97));
    platform::EncryptedSettings::SetString(SaveManager::saveKeyLocal, plain);
    platform::EncryptedSettings::SetKeys(TestKey(11), TestKey(97));
  }

  // The bytes as stored, still encrypted. An absent value also gives an empty string, so tests of
  // absence ask GetRaw directly.
  static std::string Raw() { return platform::EncryptedSettings::GetRaw(SaveManager::saveKeyLocal).value_or(""); }
};

TEST_F(SaveManagerTest, TheStoredTextIsTheRecordsJsonInFieldOrder) {
  auto m = StartRun();
  m.controller->careerData->money = 77;
  SaveManager::Save(false);
  const std::string text = StoredText();
  ASSERT_FALSE(text.empty());
  const auto j = platform::json::Parse(text);
  std::vector<std::string> keys;
  // Relies on the parser keeping the order of the text; sorted keys would put careerData before
  // guid.
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  // A field added to or removed from the record changes this count.
  ASSERT_EQ(keys.size(), 16u);
  EXPECT_EQ(keys.front(), "guid");
  EXPECT_EQ(keys[1], "careerData");
  EXPECT_EQ(keys.back(), "versionInfo");
  EXPECT_EQ(j["careerData"]["money"], 77);
  EXPECT_EQ(j["lastDevice"], platform::OS::DeviceModel());
  EXPECT_EQ(j["versionInfo"]["minCompatibleVersion"], "1.4.15");
  // Writing the record again gives the stored text, so device and version are set in the record
  // itself and not just added to the text.
  EXPECT_EQ(text, SaveManager::LocalSave()->ToJson());
}

TEST_F(SaveManagerTest, AfterASaveTheRecordHoldsTheLiveObjects) {
  auto m = StartRun();
  SaveManager::Save(false);
  auto save = SaveManager::LocalSave();
  EXPECT_EQ(save->careerData.get(), m.controller->careerData.get());
  EXPECT_EQ(save->characterData.get(), m.controller->characterData.get());
  EXPECT_EQ(save->playerData.get(), m.player->playerData.get());
  EXPECT_EQ(save->totalStats.get(), m.player->totalStats.get());
  // The record shares its objects with the game, so a change shows in it at once, without another
  // save.
  m.controller->careerData->glory = 5;
  EXPECT_EQ(save->careerData->glory, 5);
}

TEST_F(SaveManagerTest, TwoSavesOfTheSameStateGiveTheSameTextAndOneWrite) {
  StartRun();
  SaveManager::Save(false);
  const std::string first = StoredText();
  const std::string raw = Raw();
  SaveManager::Save(false);
  EXPECT_EQ(StoredText(), first);
  // Each write encrypts with a fresh nonce, so unchanged bytes mean no write.
  EXPECT_EQ(Raw(), raw);
}

// Has the managers but skips Player::Load. Saving then would replace a stored game with the empty
// starting state. The save asks for sync, which would otherwise make a guid, so the empty guid
// shows that it stopped early.
TEST_F(SaveManagerTest, ASaveBeforeTheLoadStoresNothing) {
  MakeManagers();
  SaveManager::Save(true);
  EXPECT_FALSE(platform::EncryptedSettings::GetRaw(SaveManager::saveKeyLocal).has_value());
  EXPECT_TRUE(SaveManager::LocalSave()->guid.empty());
}

// Only the engine exists here, so the save finds no player to take data from and has to return
// without writing.
TEST_F(SaveManagerTest, ASaveWithoutPlayerFacadeStoresNothing) {
  Engine();
  SaveManager::Save(false);
  EXPECT_FALSE(platform::EncryptedSettings::GetRaw(SaveManager::saveKeyLocal).has_value());
}

// Follows the count through four saves. The first, without sync, leaves the guid empty. The second
// stores 0 and then raises the live count to 1. The third stores that 1 without counting. The
// fourth finds the text unchanged, so it neither writes nor counts.
TEST_F(SaveManagerTest, SaveCountAndGuidRules) {
  auto m = StartRun();
  SaveManager::Save(false);
  EXPECT_TRUE(SaveManager::LocalSave()->guid.empty()) << "saves without sync never make a guid";

  SaveManager::Save(true);
  const auto stored = platform::json::Parse(StoredText());
  const std::string guid = stored["guid"];
  // The pattern is that of a random UUID: the third group starts with the version digit 4 and the
  // fourth with 8, 9, a or b.
  EXPECT_TRUE(std::regex_match(guid, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << guid;
  EXPECT_EQ(stored["totalStats"]["saveCount"], 0) << "the stored text carries the count before the increment";
  EXPECT_EQ(m.player->totalStats->saveCount, 1);

  // Needed for the next step: the stored text still says 0 while the live count is 1, so a sync
  // save right away would find a change and write.
  SaveManager::Save(false);
  EXPECT_EQ(platform::json::Parse(StoredText())["totalStats"]["saveCount"], 1);
  EXPECT_EQ(m.player->totalStats->saveCount, 1);

  // Unchanged text with sync: no write, a sync is asked for, the count stays.
  const std::string raw = Raw();
  SaveManager::Save(true);
  EXPECT_EQ(Raw(), raw);
  EXPECT_EQ(m.player->totalStats->saveCount, 1);
  EXPECT_EQ(SaveManager::LocalSave()->guid, guid);
}

// An id of 0 means none was given. The save fills it in before the text is made, so the live
// character and the stored one both get 6.
TEST_F(SaveManagerTest, ACharacterWithoutIdGetsTheCountOfGamesStarted) {
  auto m = StartRun();
  m.player->totalStats->gamesStarted = 6;
  m.controller->characterData->id = 0;
  SaveManager::Save(false);
  EXPECT_EQ(m.controller->characterData->id, 6);
  EXPECT_EQ(platform::json::Parse(StoredText())["characterData"]["id"], 6);
}

// These values are set on the record itself and not on a manager's object. A save that rebuilt the
// record from the live objects alone would lose them, so saves with and without sync are mixed.
TEST_F(SaveManagerTest, OwnersFieldsSurviveAnyNumberOfSaves) {
  StartRun();
  auto save = SaveManager::LocalSave();
  save->consumedPromoCodes.consumed = {"Midsummer"};
  save->completedAchievements = "1;28";
  save->completedAchievementParts = "First Blood";
  SaveManager::Save(false);
  SaveManager::Save(true);
  SaveManager::Save(false);
  const auto j = platform::json::Parse(StoredText());
  EXPECT_EQ(j["consumedPromoCodes"]["consumed"][0], "Midsummer");
  EXPECT_EQ(j["completedAchievements"], "1;28");
  EXPECT_EQ(j["completedAchievementParts"], "First Blood");
}

TEST_F(SaveManagerTest, ARestartLoadsWhatWasSaved) {
  auto m = StartRun();
  m.controller->careerData->tags = {Adventure::Tag::Brave};
  m.controller->careerData->title = LifeTitle("the Brave", 10);
  m.controller->careerData->combatStats->hitsFast = 3;
  m.controller->characterData->name = "Sigrid";
  m.player->playerData->epicPoints = 12;
  SaveManager::Save(false);
  const std::string text = StoredText();

  auto again = Restart();
  EXPECT_EQ(again.controller->characterData->name, "Sigrid");
  EXPECT_EQ(again.controller->careerData->tags, std::vector<Adventure::Tag>{Adventure::Tag::Brave});
  // The title and the fight counters were set before the save but start empty again after a
  // restart, unlike the tags and the name.
  EXPECT_TRUE(again.controller->careerData->title.title.empty());
  EXPECT_EQ(again.controller->careerData->combatStats->hitsFast, 0);
  EXPECT_EQ(again.player->playerData->epicPoints, 12);
  EXPECT_EQ(again.player->combatStats->GetTotalAttacks(), 0);
  EXPECT_EQ(SaveManager::LocalSave()->careerData.get(), again.controller->careerData.get());
  // After a load the kept JSON is the text that was read, not a newly written one.
  EXPECT_EQ(SaveManager::saveGameJsonTemp(), text);
}

// Repeated loads within a run must not count. The save before the restart is what carries the 1
// over, so the next run reaches 2.
TEST_F(SaveManagerTest, TheSessionCountGrowsOncePerRun) {
  auto m = StartRun();
  Player::Load();
  Player::Load();
  EXPECT_EQ(m.player->totalStats->sessionCount, 1);
  SaveManager::Save(false);
  auto again = Restart();
  Player::Load();
  EXPECT_EQ(again.player->totalStats->sessionCount, 2);
}

TEST_F(SaveManagerTest, AValueFailingVerificationIsKeptAsideAndReplaced) {
  auto m = StartRun();
  m.controller->characterData->name = "Ulf";
  SaveManager::Save(false);

  // StoredText() is evaluated before the call swaps the keys, so the text itself is whole and only
  // its encryption is foreign.
  TamperStoredValue(StoredText());
  const std::string tampered = Raw();
  ASSERT_FALSE(platform::EncryptedSettings::Verify(SaveManager::saveKeyLocal));

  // Must exist before the restart, since the corrupt value is found and logged during the load.
  LogCapture log;
  auto again = Restart();
  EXPECT_TRUE(log.Contains("[SaveManager] Corrupt data"));
  EXPECT_EQ(again.controller->characterData->name, "") << "a new record replaces the unusable one";

  const auto backups = BackupFiles();
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_TRUE(backups[0].filename().string().starts_with("GameStateLocal.corrupt-"));
  EXPECT_EQ(backups[0].extension(), ".bak");
  // The backup keeps the raw bytes as stored, so nothing is lost although they cannot be decrypted
  // with the current keys.
  EXPECT_EQ(platform::ReadFile(backups[0]).value_or(""), tampered);
  EXPECT_TRUE(log.Contains(backups[0].string()));

  // The first save overwrites the bad value with a sound one.
  SaveManager::Save(false);
  EXPECT_TRUE(platform::EncryptedSettings::Verify(SaveManager::saveKeyLocal));
  EXPECT_EQ(StoredText(), SaveManager::LocalSave()->ToJson());
}

TEST_F(SaveManagerTest, AVerifiedTextThatIsNoSavedGameIsKeptAsideToo) {
  // All five are encrypted with the right keys and fail only later: a cut-off text, a text where a
  // number belongs, a list at the top, a number too large for its field, and 100 lists nested
  // inside an object.
  const std::string cases[] = {"{\"guid\": tru", R"({"careerData":{"money":"plenty"}})", "[]",
                               R"({"careerData":{"defeatedReligions":[88888888888888888888]}})",
                               "{\"guid\":\"g\",\"x\":" + std::string(100, '[') + std::string(100, ']') + "}"};
  for (const auto& text : cases) {
    platform::EncryptedSettings::SetString(SaveManager::saveKeyLocal, text);
    const std::string raw = Raw();
    LogCapture log;
    // Drops the record held in memory, so that LocalSave has to read the store again.
    SaveManager::SetSaveGameTemp(nullptr);
    const auto record = SaveManager::LocalSave();
    EXPECT_TRUE(log.Contains("[SaveManager] Corrupt data")) << text;
    // 200 is what a new record starts with, which shows that nothing from the broken text was
    // used.
    EXPECT_EQ(record->playerData->epicPoints, 200) << text;
    EXPECT_FALSE(SaveManager::saveGameJsonTemp().has_value()) << text;
    bool kept = false;
    // Backups are found by content because their names are not known here. The fresh nonce of each
    // write keeps the raw values of the cases apart.
    for (const auto& file : BackupFiles()) kept = kept || platform::ReadFile(file).value_or("") == raw;
    EXPECT_TRUE(kept) << text;
  }
  EXPECT_EQ(BackupFiles().size(), std::size(cases)) << "no backup overwrites another";
}

// The plain store is only a fallback for reading. Saves go to the encrypted one, which wins from
// then on, and the older text stays as it was.
TEST_F(SaveManagerTest, WithoutAnEncryptedValueThePlainStoreIsRead) {
  GameSaveState older;
  older.playerData->epicPoints = 321;
  platform::PlayerSettings::SetString(SaveManager::saveKey, older.ToJson());
  auto m = StartRun();
  EXPECT_EQ(m.player->playerData->epicPoints, 321);

  m.player->playerData->epicPoints = 5;
  SaveManager::Save(false);
  EXPECT_EQ(platform::json::Parse(StoredText())["playerData"]["epicPoints"], 5);
  EXPECT_EQ(platform::PlayerSettings::GetString(SaveManager::saveKey), older.ToJson()) << "left alone";
}

TEST_F(SaveManagerTest, SaveGameTempReplacesTheRecord) {
  auto replacement = std::make_shared<GameSaveState>();
  replacement->guid = "abc";
  SaveManager::SetSaveGameTemp(replacement);
  EXPECT_EQ(SaveManager::LocalSave().get(), replacement.get());
  SaveManager::SetSaveGameTemp(nullptr);
  // Setting null does not leave LocalSave without a record: it gets another one, distinct from the
  // replacement.
  EXPECT_NE(SaveManager::LocalSave(), nullptr);
  EXPECT_NE(SaveManager::LocalSave().get(), replacement.get());
}

TEST_F(SaveManagerTest, OwnedItemsAreUnlockedAccountWide) {
  auto m = StartRun();
  m.controller->characterData->equipment.push_back("axe_crude");
  SaveManager::Save(false);
  EXPECT_TRUE(EquipmentPersistentData::IsUnlocked("axe_crude"));
  const auto j = platform::json::Parse(StoredText());
  const auto& list = j["persistentEquipment"]["equipment"];
  EXPECT_NE(std::find(list.begin(), list.end(), "axe_crude"), list.end());
}

// The limit of six applies on loading, not on saving. Opponents 0 to 7 are added and the newest
// comes first, so 7 down to 2 return while 1 and 0 drop out.
TEST_F(SaveManagerTest, TheOpponentCacheIsSavedWholeAndSixComeBack) {
  StartRun();
  for (int i = 0; i < 8; ++i) {
    auto data = std::make_shared<CharacterData>();
    data->name = "opponent " + std::to_string(i);
    GenericOpponent::AddOpponentToList(OpponentContainer(45, "_bandit" + std::to_string(i), data));
  }
  SaveManager::Save(false);
  EXPECT_EQ(platform::json::Parse(StoredText())["opponents"]["opponents"].size(), 8u);
  Restart();
  const auto& cache = GenericOpponent::Opponents();
  ASSERT_EQ(cache.size(), 6u);
  EXPECT_EQ(cache.front().data->name, "opponent 7") << "newest first";
  EXPECT_EQ(cache.back().data->name, "opponent 2");
}

TEST_F(SaveManagerTest, PausingTheApplicationSaves) {
  auto m = StartRun();
  m.controller->careerData->money = 999;
  // No explicit save follows the change, so the money can only have reached the store through the
  // pause.
  m.saveManager->OnApplicationPause(true);
  EXPECT_EQ(platform::json::Parse(StoredText())["careerData"]["money"], 999);
}

}  // namespace
}  // namespace kelvard::test
