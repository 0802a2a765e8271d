/*
 * Checks which save survives when the device and the cloud hold different ones. The first part
 * feeds pairs of statistics straight into SaveManager::IsRemoteNewer. The second part runs whole
 * synchronisations against a fake backend: a test starts a run, signs in, plants a remote save,
 * syncs until a named event and then compares the stored, remote and live state. A remote save can
 * be adopted silently, held back until the reload button is clicked, put to the player as a
 * choice, outvoted and overwritten, or ignored as unreadable.
 */
#include <gtest/gtest.h>

#include "CloudTestFixture.h"

namespace kelvard::test {
namespace {

// ---- the decision by statistics ------------------------------------------------------

struct Stats {
  // The order of these fields matters: the tests fill them by position, so {0, 25001, 0, 0, 0}
  // means 25001 glory and nothing else.
  int purchases = 0;
  int totalGlory = 0;
  int deaths = 0;
  int victories = 0;
  int saveCount = 0;
};

GameSaveState SaveWith(const Stats& s) {
  GameSaveState save;
  // Purchases are kept as a list of ids, so a count of n becomes n entries.
  for (int i = 0; i < s.purchases; ++i) save.totalStats->purchases.push_back("epic_points_c_3");
  save.totalStats->totalGlory = s.totalGlory;
  save.totalStats->deaths = s.deaths;
  save.totalStats->victories = s.victories;
  save.totalStats->saveCount = s.saveCount;
  return save;
}

// The remote statistics come before the local ones, in the same order as the arguments of
// IsRemoteNewer.
struct Row {
  const char* what;
  Stats remote;
  Stats local;
  bool remoteNewer;
};

TEST(CloudMergeRulesTest, TheFirstRuleThatDecidesWins) {
  // The rows follow the order of the rules: purchases, a glory lead above 25000, deaths,
  // victories, glory, save count. Later fields often favour the other side, to show that an
  // earlier rule wins. With 25001 glory against 0 the remote wins although it has fewer deaths;
  // with exactly 25000 the lead does not count, and 0 deaths against 1 give it to the device.
  const Row rows[] = {
      {"more purchases on the remote", {1, 0, 0, 0, 0}, {0, 90000, 5, 9, 9}, true},
      {"fewer purchases do not decide", {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, false},
      {"glory exactly 25000 above does not decide", {0, 25000, 0, 0, 0}, {0, 0, 1, 0, 0}, false},
      {"glory 25001 above decides", {0, 25001, 0, 0, 0}, {0, 0, 1, 0, 0}, true},
      {"more deaths on the remote", {0, 0, 2, 0, 0}, {0, 20000, 1, 9, 9}, true},
      {"fewer deaths on the remote", {0, 20000, 1, 9, 9}, {0, 0, 2, 0, 0}, false},
      {"equal deaths, more victories on the remote", {0, 0, 1, 3, 0}, {0, 20000, 1, 2, 9}, true},
      {"equal deaths, fewer victories on the remote", {0, 20000, 1, 2, 9}, {0, 0, 1, 3, 0}, false},
      {"equal victories, more glory on the remote", {0, 101, 1, 3, 0}, {0, 100, 1, 3, 9}, true},
      {"equal victories, less glory on the remote", {0, 100, 1, 3, 9}, {0, 101, 1, 3, 0}, false},
      {"all equal, more saves on the remote", {0, 100, 1, 3, 8}, {0, 100, 1, 3, 7}, true},
      {"all equal, equal saves: the device", {0, 100, 1, 3, 7}, {0, 100, 1, 3, 7}, false},
      {"all equal, fewer saves on the remote", {0, 100, 1, 3, 6}, {0, 100, 1, 3, 7}, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(SaveManager::IsRemoteNewer(SaveWith(row.remote), SaveWith(row.local)), row.remoteNewer) << row.what;
  }
}

TEST(CloudMergeRulesTest, GloryNearTheLargestNumbersDoesNotOverflow) {
  // 2147483647 is the largest 32-bit signed integer, so adding the 25000 margin to it would
  // overflow. Equal glory must leave the device in front, while a lead of 2147483547 must win
  // despite fewer deaths.
  EXPECT_FALSE(SaveManager::IsRemoteNewer(SaveWith({0, 2147483647, 0, 0, 0}), SaveWith({0, 2147483647, 0, 0, 0})));
  EXPECT_TRUE(SaveManager::IsRemoteNewer(SaveWith({0, 2147483647, 0, 0, 0}), SaveWith({0, 100, 1, 0, 0})));
}

// ---- the merge after a synchronisation ----------------------------------------------------

class CloudMergeTest : public CloudTest {};

TEST_F(CloudMergeTest, AFirstSyncUploadsTheDevicesSaveAndSettles) {
  auto m = StartRun();
  m.controller->careerData->money = 321;
  SignInAndSettle();
  ASSERT_TRUE(RemoteText().has_value());
  // The whole texts are compared, so the upload must be the stored save character for character.
  EXPECT_EQ(*RemoteText(), StoredText());
  EXPECT_EQ(GameSaveState::FromJson(*RemoteText())->careerData->money, 321);
  EXPECT_EQ(events("conflicted"), 0);
  EXPECT_TRUE(AllEventsOnMainThread());
}

TEST_F(CloudMergeTest, ANewerRemoteSaveIsAdoptedAtStartAndTheObjectsReloadedSilently) {
  auto m = StartRun();
  m.controller->careerData->money = 100;
  m.controller->characterData->equipment = {"basicshield", "basicsword", "local_axe"};
  SaveManager::PersistCharacterEquipment();
  // Nothing of this device is in the cloud dataset yet, so nothing conflicts.
  const std::string remote = VariantOf(SaveManager::LocalSave()->ToJson(), [](GameSaveState& s) {
    // One more death is enough for the remote to win, since purchases and glory are the same in
    // both saves.
    s.totalStats->deaths += 1;
    s.careerData->money = 900;
    s.persistentEquipment.equipment = {"remote_helmet"};
  });
  // Planted before the sign-in, so that the very first synchronisation already finds a save in the
  // cloud.
  backend_->PutRemoteRecord({kTestPool, provider_->identityId, SaveManager::kDatasetName}, SaveManager::saveKey, remote);

  SignIn();
  ASSERT_TRUE(Until([&] { return events("conflicted") > 0; }));
  Settle();
  EXPECT_EQ(SaveManager::saveGameJsonTemp().value_or(""), remote);
  EXPECT_EQ(StoredText(), remote) << "the adopted save is kept even if the run ends now";
  // The start-up's silent reload took the live objects from the adopted record.
  EXPECT_EQ(m.controller->careerData->money, 900);
  // Compares pointers: the controller and the local save must share one career object, or later
  // changes in play would not reach the record that gets saved.
  EXPECT_EQ(m.controller->careerData.get(), SaveManager::LocalSave()->careerData.get());
  EXPECT_FALSE(SaveManager::IsAwaitingReload());
  // The items unlocked in either save stay unlocked.
  const auto& unlocked = EquipmentPersistentData::GetUnlocks();
  EXPECT_NE(std::find(unlocked.begin(), unlocked.end(), "remote_helmet"), unlocked.end());
  EXPECT_NE(std::find(unlocked.begin(), unlocked.end(), "local_axe"), unlocked.end());
  // Until this save the stored text is still the remote one, without local_axe. Saving writes the
  // combined unlocks of both sides.
  SaveManager::Save(false);
  const auto stored = GameSaveState::FromJson(StoredText());
  EXPECT_EQ(stored->careerData->money, 900);
  const auto& kept = stored->persistentEquipment.equipment;
  EXPECT_NE(std::find(kept.begin(), kept.end(), "local_axe"), kept.end());
  EXPECT_NE(std::find(kept.begin(), kept.end(), "remote_helmet"), kept.end());
  EXPECT_TRUE(AllEventsOnMainThread());
}

TEST_F(CloudMergeTest, DuringPlayTheAdoptionWaitsForTheReloadButton) {
  auto m = StartRun();
  auto dialogs = MakeDialogs();
  HookDispatcher();
  SignInAndSettle();
  m.controller->careerData->money = 100;
  SaveManager::Save(false);

  const std::string remote = RemoteVariant([](GameSaveState& s) {
    // With purchases, glory and deaths equal, the five extra victories decide for the remote.
    s.totalStats->victories += 5;
    s.careerData->money = 4000;
  });
  PutRemote(remote);
  ASSERT_TRUE(SyncUntil("conflicted"));
  // Gives the dispatcher frames in which to put up the dialog before its texts are read.
  Engine().RunFrames(2);
  EXPECT_TRUE(Game::IsPaused());
  EXPECT_EQ(dialogs.title->text, "Save conflict");
  EXPECT_TRUE(SaveManager::IsAwaitingReload());

  // The device's objects still hold the old life: saving them now would undo the adoption.
  m.controller->careerData->money = 101;
  SaveManager::Save(false);
  Player::Save();
  EXPECT_EQ(StoredText(), remote);

  ASSERT_EQ(dialogs.primaryText->text, "RELOAD");
  dialogs.primary->Click();
  EXPECT_FALSE(SaveManager::IsAwaitingReload());
  EXPECT_EQ(Player::GetCareerData()->money, 4000);
  // A change made after the reload must reach storage again, which shows that the hold on saving
  // has ended.
  Player::GetCareerData()->money = 4001;
  SaveManager::Save(false);
  EXPECT_EQ(GameSaveState::FromJson(StoredText())->careerData->money, 4001);
}

TEST_F(CloudMergeTest, TheSameLifeEndedRemotelyIsAdoptedWhateverItsStatistics) {
  auto m = StartRun();
  m.controller->characterData->id = 7;
  m.controller->characterData->isAlive = true;
  m.player->totalStats->victories = 10;
  m.player->totalStats->totalGlory = 5000;
  SignInAndSettle();

  const std::string remote = RemoteVariant([](GameSaveState& s) {
    // The character id stays 7, so this is the same life, now over. By statistics the device would
    // win: glory is 10 against 5000, deaths are equal and victories are 1 against 10. The adoption
    // must therefore come from the ended life.
    s.characterData->isAlive = false;
    s.totalStats->victories = 1;
    s.totalStats->totalGlory = 10;
  });
  PutRemote(remote);
  ASSERT_TRUE(SyncUntil("conflicted"));
  EXPECT_FALSE(SaveManager::LocalSave()->characterData->isAlive);
}

TEST_F(CloudMergeTest, ALocalSaveThatWinsIsUploadedInTheNextCycle) {
  auto m = StartRun();
  SignInAndSettle();
  // Taken before the victories below are added, so it carries the older statistics. The other
  // device name makes its text differ from the one uploaded at sign-in.
  const std::string olderRemote = RemoteVariant([](GameSaveState& s) { s.lastDevice = "another phone"; });
  m.player->totalStats->victories = 4;
  SaveManager::Save(false);
  PutRemote(olderRemote);
  ASSERT_TRUE(SyncUntil("succeeded"));
  // The first success brings the remote save in and the device's save wins the merge; the cycle
  // that uploads the winner still has to run.
  Settle();
  EXPECT_EQ(events("conflicted"), 0);
  EXPECT_EQ(RemoteText().value_or(""), StoredText());
  EXPECT_EQ(GameSaveState::FromJson(*RemoteText())->totalStats->victories, 4);
}

TEST_F(CloudMergeTest, ASavedSyncOfASignedInPlayerReachesTheCloudInTwoCycles) {
  auto m = StartRun();
  SignInAndSettle();
  const int cyclesBefore = client_->SyncRequestCount();
  m.controller->careerData->money = 2024;
  SaveManager::Save(true);
  ASSERT_TRUE(Until([&] { return events("succeeded") >= 2; }));
  Settle();
  // Counted as a difference, because the sign-in has already made requests. A higher number would
  // mean that one save sets off further cycles.
  EXPECT_EQ(client_->SyncRequestCount() - cyclesBefore, 2);
  EXPECT_EQ(GameSaveState::FromJson(*RemoteText())->careerData->money, 2024);
}

TEST_F(CloudMergeTest, TwoPlayedSavesOfDifferentInstallationsAskThePlayer) {
  auto m = StartRun();
  auto dialogs = MakeDialogs();
  HookDispatcher();
  m.player->totalStats->deaths = 1;
  SaveManager::Save(true);  // the lineage gets its guid with the first save that syncs
  SignInAndSettle();
  // The scenario needs a guid on the device, or the remote one would have nothing to differ from.
  ASSERT_FALSE(SaveManager::LocalSave()->guid.empty());

  const std::string other = RemoteVariant([](GameSaveState& s) {
    // A guid other than the device's marks another installation. With no deaths, two victories
    // make this save count as played, while a single one would not.
    s.guid = "0f0e0d0c-0b0a-4908-8706-050403020100";
    s.totalStats->deaths = 0;
    s.totalStats->victories = 2;
    s.careerData->money = 7777;
  });
  PutRemote(other);
  ASSERT_TRUE(SyncUntil("differentInstance"));
  Engine().RunFrames(2);
  EXPECT_EQ(dialogs.primaryText->text, "Cloud");
  EXPECT_EQ(dialogs.secondaryText->text, "Device");
  EXPECT_NE(SaveManager::LocalSave()->careerData->money, 7777) << "nothing is adopted before the player chooses";

  dialogs.primary->Click();
  EXPECT_EQ(Player::GetCareerData()->money, 7777);
  EXPECT_EQ(StoredText(), other);
  // The confirmation is a second dialog, which needs frames of its own to appear.
  Engine().RunFrames(2);
  EXPECT_EQ(dialogs.title->text, "Game Loaded");
  EXPECT_FALSE(SaveManager::IsAwaitingReload());
}

TEST_F(CloudMergeTest, ChoosingTheDeviceOverwritesTheCloud) {
  auto m = StartRun();
  auto dialogs = MakeDialogs();
  HookDispatcher();
  m.player->totalStats->deaths = 3;
  m.controller->careerData->money = 55;
  SaveManager::Save(true);
  SignInAndSettle();
  PutRemote(RemoteVariant([](GameSaveState& s) {
    s.guid = "0f0e0d0c-0b0a-4908-8706-050403020100";
    // Nine deaths against three would win for the cloud by statistics, but the foreign guid leaves
    // the decision to the player.
    s.totalStats->deaths = 9;
  }));
  ASSERT_TRUE(SyncUntil("differentInstance"));
  Engine().RunFrames(2);
  // Read before the click, so that the wait below ends with a success that follows the choice.
  const int before = events("succeeded");
  ASSERT_EQ(dialogs.secondaryText->text, "Device");
  dialogs.secondary->Click();
  ASSERT_TRUE(Until([&] { return events("succeeded") > before; }));
  Settle();
  EXPECT_EQ(GameSaveState::FromJson(*RemoteText())->careerData->money, 55);
}

TEST_F(CloudMergeTest, AnUnplayedSaveOfAnotherInstallationIsDecidedByStatistics) {
  auto m = StartRun();
  m.player->totalStats->deaths = 1;
  SaveManager::Save(true);
  SignInAndSettle();
  // One victory only: the other installation's save does not count as played.
  PutRemote(RemoteVariant([](GameSaveState& s) {
    s.guid = "0f0e0d0c-0b0a-4908-8706-050403020100";
    // Decided by the rules above: purchases and glory give no lead, and 0 deaths against 1 keep
    // the device's save, which is then uploaded.
    s.totalStats->deaths = 0;
    s.totalStats->victories = 1;
  }));
  ASSERT_TRUE(SyncUntil("succeeded"));
  Settle();
  EXPECT_EQ(events("differentInstance"), 0);
  EXPECT_EQ(GameSaveState::FromJson(*RemoteText())->totalStats->deaths, 1) << "the device had more deaths";
}

TEST_F(CloudMergeTest, ARemoteTextThatIsNoSaveIsIgnoredAndNotOverwritten) {
  StartRun();
  SignInAndSettle();
  const std::string local = StoredText();
  // The JSON breaks off inside an array, so it cannot be parsed as a save.
  PutRemote("{\"careerData\": [1, 2");
  const int failuresBefore = events("failed");
  SaveManager::Sync();
  // Waits for the syncing flag to drop, since neither a failure nor a conflict event is expected
  // to mark the end.
  ASSERT_TRUE(Until([&] { return !SaveManager::IsSyncing(); }));
  Settle();
  EXPECT_EQ(StoredText(), local);
  EXPECT_EQ(RemoteText().value_or(""), "{\"careerData\": [1, 2");
  EXPECT_EQ(events("failed"), failuresBefore);
  EXPECT_EQ(events("conflicted"), 0);
}

}  // namespace
}  // namespace kelvard::test
