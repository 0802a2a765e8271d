/*
 * Plants a save of many separate records in the local dataset and checks that loading the player
 * turns it into one current record. Every test puts its records first; those with a run then call
 * StartRunWithServices, where Player::Load sets off the migration. The results are looked for in
 * the live managers, in the stored text and in the dataset itself. Old records go only once all of
 * them could be read.
 */
#include <gtest/gtest.h>

#include "SaveEdgeTestSupport.h"
#include "career/OpponentContainerList.h"
#include "online/PriorityMessageManager.h"
#include "online/SocialManager.h"
#include "platform/services/cloud/FakeCloudBackend.h"

namespace kelvard::test {
namespace {

// A save of the first cloud format: one record per record type in the dataset's copy on this device.
class MigrationCloudTest : public SaveEdgeTest {
 protected:
  // The settings and the factory are in place before a test first asks for GameData(), so its
  // records reach the fake client. The lambda holds a shared pointer to the backend, so every
  // client it makes works on the same one.
  void SetUp() override {
    SaveEdgeTest::SetUp();
    platform::Config::Current().Set("cloudIdentityPoolId", kTestPool);
    platform::Config::Current().Set("offline", "1");
    SaveManager::SetSyncClientFactory([backend = backend_](auto credentials, const auto& config) {
      return std::make_shared<platform::FakeCloudSyncClient>(std::move(credentials), backend, "device-1", config);
    });
  }

  // A failed ASSERT returns from this helper only; the test that called it goes on.
  static void Put(const std::string& key, const std::string& value) {
    ASSERT_NE(SaveManager::GameData(), nullptr);
    ASSERT_TRUE(SaveManager::GameData()->Put(key, value));
  }
  template <class T>
  static void PutRecord(const std::string& key, const T& record) {
    Put(key, platform::json::Dump(platform::Json(record)));
  }

  void PutFirstFormatSave() {
    TotalStats stats;
    stats.totalGlory = 42000;
    stats.deaths = 2;
    PutRecord("TotalStats", stats);
    CharacterData character;
    character.id = 3;
    character.name = "Gudrun";
    character.isAlive = true;
    PutRecord("Character", character);
    CareerData career;
    career.money = 777;
    career.memories = {"MIKLAGARD"};
    PutRecord("Career", career);
    PlayerData player;
    player.epicPoints = 901;
    PutRecord("PlayerData", player);
    OpponentContainerList opponents;
    // Eight opponents are two more than the migration keeps, so the limit of six shows.
    for (int n = 0; n < 8; ++n) {
      auto data = std::make_shared<CharacterData>();
      data->name = "raider " + std::to_string(n);
      opponents.opponents.emplace_back(100 + n, "_raider", data);
    }
    PutRecord("Opponents", opponents);
    Put("Player-completedAchievements", "Mortality;Hunter");
    Put("Player-completedAchievementsParts", "First Blood;Accuracy");
    Put("Player-unlocked_items", "0:hunter");
    // The doubled bars here, like the doubled comma in the read messages below, produce an empty
    // item between two real ones. The migration has to drop it.
    Put("Player-equipment_persistence", "iron_helmet||fur_cloak");
    Put("General-readPriorityMessages", "m1,,m2");
    Put("General-consumedActions", "a1");
  }

  // Both services are attached before Player::Load, so the load finds them and can hand them the
  // migrated achievements and messages.
  Managers StartRunWithServices() {
    Managers m = MakeManagers();
    auto& object = *platform::GameObject::Find("GameManager");
    social_ = &object.AddComponent<SocialManager>();
    messages_ = &object.AddComponent<PriorityMessageManager>();
    HookDispatcher();
    Player::Load();
    return m;
  }

  std::shared_ptr<platform::FakeCloudBackend> backend_ = platform::FakeCloudBackend::Create();
  // These two point to components owned by the game object. They are null until
  // StartRunWithServices has run.
  SocialManager* social_ = nullptr;
  PriorityMessageManager* messages_ = nullptr;
};

TEST_F(MigrationCloudTest, TheKeysOfTheOldStores) {
  // The prefixes are part of the stored data, including the three p's. A corrected spelling would
  // no longer find the records already written.
  EXPECT_EQ(SaveManager::Key(Datastore::Opponents, "x"), "Oppponent-x");
  EXPECT_EQ(SaveManager::Key(Datastore::PlayerData, "unlocked_items"), "Player-unlocked_items");
  EXPECT_EQ(SaveManager::Key(Datastore::General, "consumedActions"), "General-consumedActions");
  EXPECT_EQ(SaveManager::Key(Datastore::None, "TotalStats"), "TotalStats");
}

TEST_F(MigrationCloudTest, AFirstFormatSaveBecomesTheCurrentOneAndItsRecordsGo) {
  PutFirstFormatSave();
  ASSERT_TRUE(SaveManager::HasSyncV1Save());
  auto m = StartRunWithServices();

  EXPECT_EQ(m.controller->characterData->name, "Gudrun");
  EXPECT_EQ(m.controller->careerData->money, 777);
  EXPECT_EQ(m.player->playerData->epicPoints, 901);
  EXPECT_EQ(m.player->totalStats->totalGlory, 42000);
  // Raider 0 to raider 5 stay and raiders 6 and 7 are dropped, so the front of the old list counts
  // as the newest.
  ASSERT_EQ(GenericOpponent::Opponents().size(), 6u) << "the six newest opponents only";
  EXPECT_EQ(GenericOpponent::Opponents()[5].data->name, "raider 5");
  EXPECT_TRUE(social_->IsAchievementCompleted(SocialManager::Achievement::Hunter));
  EXPECT_TRUE(UnlockManager::Instance().IsUnlockedId("hunter"));
  const auto& unlocked = EquipmentPersistentData::GetUnlocks();
  // Other unlocks may follow, so the test asks for at least two and checks only that the migrated
  // ones come first.
  ASSERT_GE(unlocked.size(), 2u);
  EXPECT_EQ(unlocked[0], "iron_helmet");
  EXPECT_EQ(unlocked[1], "fur_cloak");
  EXPECT_EQ(messages_->ReadMessageIds, (std::vector<std::string>{"m1", "m2"}));

  // The stored text is read back because a migration that lived only in memory would be lost once
  // the old records are deleted.
  const auto stored = GameSaveState::FromJson(StoredText());
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->characterData->name, "Gudrun");
  // The old format named its achievements; the current one stores numbers, so "Mortality;Hunter"
  // becomes "1;28".
  EXPECT_EQ(stored->completedAchievements, "1;28");
  EXPECT_EQ(stored->completedAchievementParts, "First Blood;Accuracy");
  EXPECT_EQ(stored->consumedMessageActions.consumed, std::vector<std::string>{"a1"});
  EXPECT_EQ(stored->unlocks.unlocks.size(), 1u);

  // Every old record is gone from the dataset; the current one stays.
  EXPECT_FALSE(SaveManager::HasSyncV1Save());
  // A deleted record may still be listed with its deletion mark, so the loop accepts either that
  // mark or the current key.
  for (const auto& record : SaveManager::GameData()->GetAllRecords()) {
    EXPECT_TRUE(record.IsDeleted() || record.key == SaveManager::saveKey) << record.key;
  }
  auto next = Restart();
  EXPECT_EQ(next.controller->characterData->name, "Gudrun");
}

// Migration is all or nothing. One unreadable record keeps the others from being deleted, even
// those that read well, so no progress is lost.
TEST_F(MigrationCloudTest, AnOldRecordThatDoesNotReadKeepsTheWholeOldSave) {
  PutFirstFormatSave();
  // This overwrites the good career with one whose money is a text where a number is needed.
  Put("Career", "{\"money\": \"lots\"}");
  LogRecorder log;
  auto m = StartRunWithServices();
  EXPECT_EQ(m.controller->careerData->money, CareerData{}.money);
  EXPECT_TRUE(SaveManager::HasSyncV1Save());
  EXPECT_TRUE(SaveManager::HasKey(Datastore::PlayerData, "unlocked_items"));
  EXPECT_TRUE(log.Contains("[SaveManager] GetSerializable exception"));
}

TEST_F(MigrationCloudTest, MissingOldRecordsGiveNewOnes) {
  // A single record is enough to count as an old save. An absent record gives defaults, unlike an
  // unreadable one, and doesn't stop the migration.
  Put("TotalStats", "{\"deaths\": 4}");
  auto m = StartRunWithServices();
  EXPECT_EQ(m.player->totalStats->deaths, 4);
  EXPECT_EQ(m.controller->careerData->money, CareerData{}.money);
  EXPECT_TRUE(GenericOpponent::Opponents().empty());
  EXPECT_FALSE(SaveManager::HasSyncV1Save());
}

TEST_F(MigrationCloudTest, AnOldVersionRecordCarriesTheMinimumVersion) {
  Put("VersionInfo", "{\"versionCode\":\"1.0.0\",\"firstVersionCode\":\"0.9.1\",\"minCompatibleVersion\":\"\"}");
  // No run is started here: asking for the version information finds the old record by itself.
  EXPECT_EQ(GameVersion::VersionInfo()->firstVersionCode, "0.9.1");
}

}  // namespace
}  // namespace kelvard::test
