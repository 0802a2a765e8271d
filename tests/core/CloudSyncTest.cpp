/*
 * Checks when SaveManager may synchronise, what it makes of the service's answers and how it gains
 * and gives up an identity. Tests drive a fake client that can hang, fail or release requests,
 * while the test moves the clock and runs frames by hand. Answers come back through the main
 * thread, so a test has to run frames or wait before it looks at events or flags. The last tests
 * cover log-out and a configuration without an identity pool.
 */
#include <gtest/gtest.h>

#include "CloudTestFixture.h"
#include "platform/engine/Time.h"

namespace kelvard::test {
namespace {

using Varnel::Authentication::Authenticator;

class CloudSyncTest : public CloudTest {};

// ---- when a synchronisation may run -------------------------------------------------------

TEST_F(CloudSyncTest, AnUnverifiedAccountNeverSynchronises) {
  StartRun();
  provider_->verified = false;
  SignIn();
  // The identity does arrive, so the zero requests below are due to the unverified account and not
  // to a login that is still under way.
  ASSERT_TRUE(Until([] { return !SaveManager::IdentityId().empty(); }));
  SaveManager::Save(true);
  SaveManager::Sync();
  engine_->RunFrames(5);
  ASSERT_NE(client_, nullptr);
  EXPECT_EQ(client_->SyncRequestCount(), 0);
  EXPECT_FALSE(SaveManager::IsSyncing());
}

TEST_F(CloudSyncTest, WithoutALoginAVerifiedAccountAsksForAToken) {
  StartRun();
  // Verified, but the account holds no token yet: nothing reaches the cloud identity.
  provider_->token.clear();
  SignIn();
  EXPECT_FALSE(SaveManager::IsAuthenticated());
  SaveManager::Sync();
  EXPECT_EQ(provider_->silentLogins, 0) << "offline: no refresh is asked for";
  EXPECT_FALSE(SaveManager::IsSyncing());

  platform::Config::Current().Set("offline", "0");
  // Reachability is asked of the real machine, so the rest can run only where there is a network.
  if (!platform::OS::IsNetworkReachable()) GTEST_SKIP() << "this machine has no network to be reachable";
  provider_->token = "token-after-refresh";
  SaveManager::Sync();
  EXPECT_EQ(provider_->silentLogins, 1);
  // False here, because the token was missing; the refresh after an expired login passes true.
  EXPECT_FALSE(provider_->lastPossiblyExpired);
  // The refreshed token comes back as a login and starts the synchronisation.
  ASSERT_TRUE(Until([&] { return events("succeeded") > 0; }));
}

TEST_F(CloudSyncTest, ARunningSynchronisationBlocksANewOneForAMinute) {
  StartRun();
  SignInAndSettle();
  const int before = client_->SyncRequestCount();
  // Two, because two of the requests below get through: the first one and the one after the minute
  // has passed.
  client_->HangNextSyncs(2);
  SaveManager::Sync();
  ASSERT_TRUE(Until([&] { return client_->HungRequestCount() == 1; }));
  EXPECT_TRUE(SaveManager::IsSyncing());

  // At 59 seconds the running request still blocks a new one, so the count stays at one more than
  // before. The two seconds added below make 61, and the next Sync sends the second request.
  Advance(std::chrono::seconds(59));
  SaveManager::Sync();
  engine_->RunFrames(3);
  EXPECT_EQ(client_->SyncRequestCount(), before + 1);

  Advance(std::chrono::seconds(2));
  SaveManager::Sync();
  ASSERT_TRUE(Until([&] { return client_->SyncRequestCount() == before + 2; }));
  EXPECT_TRUE(SaveManager::IsSyncing());
}

TEST_F(CloudSyncTest, ASynchronisationThatNeverAnswersIsForgottenAfterOnePointOneMinutes) {
  StartRun();
  SignInAndSettle();
  client_->HangNextSyncs(1);
  SaveManager::Sync();
  ASSERT_TRUE(Until([&] { return client_->HungRequestCount() == 1; }));

  // 1.1 minutes are 66 seconds, so at 65 the request still counts as running.
  Advance(std::chrono::seconds(65));
  engine_->RunFrames(2);
  EXPECT_TRUE(SaveManager::IsSyncing());

  // The time-out is kept only while the account may synchronise at all.
  provider_->verified = false;
  // Now 67 seconds have passed and the limit is behind, yet the flag stays up because the account
  // is unverified.
  Advance(std::chrono::seconds(2));
  engine_->RunFrames(2);
  EXPECT_TRUE(SaveManager::IsSyncing());

  provider_->verified = true;
  // The limit is checked as frames run, so one frame after the account is verified again is enough
  // to drop the request.
  engine_->RunFrames(1);
  EXPECT_FALSE(SaveManager::IsSyncing());

  // The late answer is still taken as a success.
  const int before = events("succeeded");
  // Forgetting the request cleared the flag but did not cut off its answer, which still counts
  // because the dataset is still open.
  client_->ReleaseHungRequests();
  EXPECT_TRUE(Until([&] { return events("succeeded") > before; }));
}

// ---- what the service reports -----------------------------------------------------------

TEST_F(CloudSyncTest, AFailureIsReportedAndEndsTheSynchronisation) {
  StartRun();
  SignInAndSettle();
  client_->FailNextSyncs({platform::CloudErrorCode::Network, "the service cannot be reached"});
  ASSERT_TRUE(SyncUntil("failed"));
  // The flag must fall with a failure too, or the next synchronisation would be held up until the
  // minute is over.
  EXPECT_FALSE(SaveManager::IsSyncing());
  EXPECT_EQ(provider_->silentLogins, 0) << "offline: no token refresh";
  EXPECT_TRUE(AllEventsOnMainThread());
}

TEST_F(CloudSyncTest, AnExpiredLoginAsksForAFreshTokenOnceTheStartIsOver) {
  StartRun();
  SignInAndSettle();
  platform::Config::Current().Set("offline", "0");
  if (!platform::OS::IsNetworkReachable()) GTEST_SKIP() << "this machine has no network to be reachable";
  // Set by hand, as the rule depends on the time since start: a failure at 1 second asks for
  // nothing, one at 10 seconds asks for a token.
  platform::Time::realtimeSinceStartup = 1.0f;
  client_->FailNextSyncs({platform::CloudErrorCode::NotAuthorized, "the login has expired"});
  ASSERT_TRUE(SyncUntil("failed"));
  EXPECT_EQ(provider_->silentLogins, 0) << "not in the first seconds of the run";

  platform::Time::realtimeSinceStartup = 10.0f;
  // An expired session can also arrive as a ServiceError and must lead to a refresh just like
  // NotAuthorized.
  client_->FailNextSyncs({platform::CloudErrorCode::ServiceError, "session expired"});
  ASSERT_TRUE(SyncUntil("failed"));
  // One in total, since the early failure added none.
  EXPECT_EQ(provider_->silentLogins, 1);
  EXPECT_TRUE(provider_->lastPossiblyExpired);
}

TEST_F(CloudSyncTest, ARecordInConflictIsResolvedWithTheRemoteOneOnTheMainThread) {
  auto m = StartRun();
  SignInAndSettle();
  // This device changed its copy and another device changed the service's.
  const std::string mine = RemoteVariant([](GameSaveState& s) { s.lastDevice = "this phone, offline"; });
  const std::string theirs = RemoteVariant([](GameSaveState& s) {
    s.lastDevice = "another phone";
    s.totalStats->deaths += 2;
  });
  // Written straight into the dataset, past SaveManager::Save, so that the local copy holds a
  // change the service does not know.
  ASSERT_TRUE(SaveManager::GameData()->Put(SaveManager::saveKey, mine));
  PutRemote(theirs);
  ASSERT_TRUE(SyncUntil("conflicted"));
  Settle();
  EXPECT_EQ(SaveManager::GameData()->Get(SaveManager::saveKey).value_or(""), theirs);
  EXPECT_EQ(RemoteText().value_or(""), theirs);
  // The merge that follows finds the other device's save newer and adopts it.
  EXPECT_EQ(SaveManager::LocalSave()->totalStats->deaths, m.player->totalStats->deaths + 2);
  // One event comes from the record conflict in the dataset, the other from the merge that adopts
  // the remote save.
  EXPECT_EQ(events("conflicted"), 2);
  EXPECT_FALSE(SaveManager::IsSyncing());
  EXPECT_TRUE(AllEventsOnMainThread());
}

TEST_F(CloudSyncTest, ADatasetDeletedOnTheServiceIsReportedAndMadeAgainByTheNextSave) {
  auto m = StartRun();
  SignInAndSettle();
  backend_->DeleteRemoteDataset(Address());
  ASSERT_TRUE(SyncUntil("deleted"));
  Settle();
  EXPECT_FALSE(SaveManager::IsSyncing());
  EXPECT_FALSE(SaveManager::HasSyncV2Save());

  // The emptied copy takes the next save, and the next synchronisation makes the dataset again.
  m.controller->careerData->money = 808;
  // Saving without a sync fills just the local copy; the dataset on the service comes back with
  // the synchronisation below.
  SaveManager::Save(false);
  EXPECT_TRUE(SaveManager::HasSyncV2Save());
  ASSERT_TRUE(SyncUntil("succeeded"));
  Settle();
  ASSERT_TRUE(RemoteText().has_value());
  EXPECT_EQ(GameSaveState::FromJson(*RemoteText())->careerData->money, 808);
  EXPECT_TRUE(AllEventsOnMainThread());
}

TEST_F(CloudSyncTest, AnAnswerForADatasetThatWasLetGoIsDropped) {
  StartRun();
  SignInAndSettle();
  client_->HangNextSyncs(1);
  SaveManager::Sync();
  ASSERT_TRUE(Until([&] { return client_->HungRequestCount() == 1; }));
  // The first argument wipes the synced data and lets go of the dataset, the second would reset
  // the local record. Here the request loses its dataset while it is still hanging.
  SaveManager::Logout(true, false);
  const int before = events("succeeded");
  client_->ReleaseHungRequests();
  // Waits for the client to finish and then runs frames, so that a late answer would have had its
  // chance to raise the event.
  client_->WaitForIdle(std::chrono::seconds(5));
  engine_->RunFrames(5);
  EXPECT_EQ(events("succeeded"), before);
}

TEST_F(CloudSyncTest, TheQuitLetsGoOfTheCloudClientAndTheLastSaveMakesNoNewOne) {
  StartRun();
  SignInAndSettle();
  // A second reference keeps the client alive past the quit, so it can be compared and its owners
  // counted.
  const std::shared_ptr<platform::FakeCloudSyncClient> client = client_;
  ASSERT_NE(client, nullptr);
  engine_->engine().NotifyQuit();
  EXPECT_EQ(SaveManager::GameDataIfOpen(), nullptr);
  // Both calls would normally use the client; after the quit they must not bring a new one into
  // being.
  SaveManager::Save(true);
  SaveManager::Sync();
  engine_->RunFrames(3);
  EXPECT_EQ(SaveManager::SyncManager(), nullptr);
  EXPECT_EQ(client_, client) << "no other client was made";
  // The two references are this local one and the fixture's client_. A third would mean that
  // something in the game still holds the client.
  EXPECT_EQ(client.use_count(), 2) << "only this test holds the client now";
}

// ---- identity, log-out -----------------------------------------------------------------

TEST_F(CloudSyncTest, ATokenBecomesTheAccountsIdentityWhichIsKept) {
  // Recording starts before the run, so the search for the token at the end covers the start and
  // the sign-in as well.
  LogRecorder log;
  StartRun();
  SignInAndSettle();
  EXPECT_EQ(SaveManager::IdentityId(), provider_->identityId);
  EXPECT_EQ(platform::PlayerSettings::GetString(SaveManager::kIdentityKey, ""), provider_->identityId);
  EXPECT_EQ(events("identityChanged"), 1);
  EXPECT_TRUE(SaveManager::IsAuthenticated());
  EXPECT_TRUE(SaveManager::GetLastSynced().has_value());
  // The same token again adds nothing and only synchronises.
  SaveManager::AddLoginProviderToCognito(provider_->name, provider_->token);
  EXPECT_EQ(events("identityChanged"), 1);
  EXPECT_EQ(SaveManager::Credentials()->LoginCount(), 1u);

  // Read before the restart, so that the time the next run loads can be checked against the text
  // this one stored.
  const auto lastSynced = platform::PlayerSettings::GetString(SaveManager::kLastSyncedKey, "");
  Restart();
  EXPECT_EQ(SaveManager::IdentityId(), provider_->identityId) << "the next run starts with the identity";
  ASSERT_TRUE(SaveManager::GetLastSynced().has_value());
  EXPECT_EQ(datetime::ToGeneralText(*SaveManager::GetLastSynced()), lastSynced);

  for (const auto& line : log.Lines()) EXPECT_EQ(line.find(provider_->token), std::string::npos) << line;
}

TEST_F(CloudSyncTest, AMalformedLoginNamesOnlyTheEmptyField) {
  LogRecorder log;
  StartRun();
  // Each call leaves one field empty. The message has to name that field without printing the
  // other, which here is the token.
  SaveManager::AddLoginProviderToCognito("", "secret-token-123");
  SaveManager::AddLoginProviderToCognito("accounts.kelvard", "");
  EXPECT_TRUE(log.Contains("[SaveManager] Malformed AddLoginProviderToCognito: the provider name is empty"));
  EXPECT_TRUE(log.Contains("[SaveManager] Malformed AddLoginProviderToCognito: the token is empty"));
  for (const auto& line : log.Lines()) EXPECT_EQ(line.find("secret-token-123"), std::string::npos) << line;
  EXPECT_FALSE(SaveManager::IsAuthenticated());
}

TEST_F(CloudSyncTest, AnIdentityThatIsRefusedTakesTheLoginBack) {
  LogRecorder log;
  StartRun();
  // An identity left from earlier is planted so that the test can see the refusal remove it.
  platform::PlayerSettings::SetString(SaveManager::kIdentityKey, "stale-identity");
  // An empty identity from the account is what makes the request for the identity fail.
  provider_->identityId.clear();
  SignIn();
  ASSERT_TRUE(Until([&] { return log.Contains("Credentials.GetIdentityId with accounts.kelvard failed"); }));
  engine_->RunFrames(2);
  EXPECT_FALSE(SaveManager::IsAuthenticated());
  EXPECT_FALSE(platform::PlayerSettings::HasKey(SaveManager::kIdentityKey));
  EXPECT_TRUE(SaveManager::IdentityId().empty());
  // The client may not have been made at all in this run; that counts as zero requests.
  EXPECT_EQ(client_ ? client_->SyncRequestCount() : 0, 0);
}

TEST_F(CloudSyncTest, AProviderThatLosesItsAuthorisationLosesItsLogin) {
  StartRun();
  SignInAndSettle();
  // Raised directly while the provider stays registered, so the login is lost through this event
  // alone.
  Authenticator::ProviderDeAuthorized.Raise(*provider_);
  EXPECT_FALSE(SaveManager::IsAuthenticated());
}

TEST_F(CloudSyncTest, LoggingOutForgetsTheDatasetButKeepsTheGameInMemory) {
  auto m = StartRun();
  m.controller->careerData->money = 4321;
  SignInAndSettle();
  const std::string remoteBefore = RemoteText().value_or("");
  const std::string remembered = SaveManager::saveGameJsonTemp().value_or("");
  const auto record = SaveManager::LocalSave();
  // Holds the dataset itself, because SaveManager lets go of it on log-out and the test still has
  // to see that its record was wiped.
  const auto dataset = SaveManager::GameData();

  Authenticator::SignOutAll();
  EXPECT_EQ(events("loggedOut"), 1);
  EXPECT_FALSE(dataset->Get(SaveManager::saveKey).has_value());
  EXPECT_EQ(SaveManager::GameDataIfOpen(), nullptr);
  EXPECT_TRUE(SaveManager::IdentityId().empty());
  EXPECT_FALSE(platform::PlayerSettings::HasKey(SaveManager::kIdentityKey));
  EXPECT_FALSE(SaveManager::IsAuthenticated());
  // Compares pointers: the game keeps the very same record, not a fresh one with equal values.
  EXPECT_EQ(SaveManager::LocalSave(), record);
  EXPECT_EQ(SaveManager::saveGameJsonTemp().value_or(""), remembered);
  EXPECT_FALSE(m.player->IsLoaded()) << "the player facade waits for a new load";
  // The cloud keeps the save for the next sign-in.
  EXPECT_EQ(backend_->RemoteValue({kTestPool, provider_->identityId, SaveManager::kDatasetName}, SaveManager::saveKey)
                .value_or(""),
            remoteBefore);
  EXPECT_TRUE(Authenticator::Providers().empty());
}

TEST_F(CloudSyncTest, LoggingOutWithTheLocalDataStartsANewRecordInMemoryOnly) {
  auto m = StartRun();
  m.controller->careerData->money = 4321;
  SignInAndSettle();
  const std::string stored = StoredText();
  // The reverse of a plain log-out from the cloud: the synced data stays and the local record is
  // replaced by a default one.
  SaveManager::Logout(false, true);
  EXPECT_EQ(SaveManager::LocalSave()->careerData->money, CareerData{}.money);
  EXPECT_EQ(SaveManager::saveGameJsonTemp().value_or(""), GameSaveState{}.ToJson());
  // The reset stays in memory. The save on the device is untouched until something saves again.
  EXPECT_EQ(StoredText(), stored);
  EXPECT_NE(SaveManager::GameDataIfOpen(), nullptr) << "without wiping the synced data the dataset stays";
}

TEST_F(CloudSyncTest, WithoutAnIdentityPoolTheCloudSideStaysOff) {
  // Set before StartRun, so the run begins without a pool.
  platform::Config::Current().Set("cloudIdentityPoolId", "");
  auto m = StartRun();
  SignIn();
  m.controller->careerData->money = 12;
  SaveManager::Save(true);
  engine_->RunFrames(3);
  EXPECT_EQ(SaveManager::GameData(), nullptr);
  EXPECT_EQ(client_, nullptr);
  EXPECT_FALSE(SaveManager::HasSyncV2Save());
  // Saving on the device does not depend on the cloud side, so the money still reaches the stored
  // save.
  EXPECT_EQ(GameSaveState::FromJson(StoredText())->careerData->money, 12);
}

TEST_F(CloudSyncTest, TheSceneValueServesWhenTheSettingsNameNoPool) {
  platform::Config::Current().Set("cloudIdentityPoolId", "");
  auto m = StartRun();
  // Set before this test first asks for the credentials, which must then report this pool.
  m.saveManager->IdentityPoolId = kTestPool;
  ASSERT_NE(SaveManager::Credentials(), nullptr);
  EXPECT_EQ(SaveManager::Credentials()->IdentityPoolId(), kTestPool);
  EXPECT_EQ(SaveManager::Credentials()->Region(), "eu-west-1");
}

}  // namespace
}  // namespace kelvard::test
