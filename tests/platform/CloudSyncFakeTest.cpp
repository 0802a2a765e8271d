/*
 * Runs the fake cloud client against a backend in memory and checks the events each
 * synchronisation reports. A test puts records into the dataset, starts a request that a worker
 * thread carries out, and waits on SyncEvents, which collects the callbacks as short texts such as
 * "success" or "failure:Network". Counting the events before a request lets a test look at the new
 * ones alone. Backend and credentials outlive a client, so a test can replace the client or add a
 * second device and find the same remote data.
 */
#include "platform/services/cloud/FakeCloudSyncClient.h"

#include "CloudTestSupport.h"
#include "PlatformTestSupport.h"
#include "platform/os/Paths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace platform {
namespace {

using testsupport::SyncEvents;
using testsupport::TempFolder;
using testsupport::TestIdentity;
using Events = std::vector<std::string>;

// Used both for the credentials and in Address(), which have to agree, or the tests would look at
// a different remote dataset from the one the client writes.
constexpr const char* kPlayer = "eu-west-1:2d8f0000-bbbb-4ccc-8ddd-000000000002";

class CloudSyncFakeTest : public ::testing::Test {
 protected:
  void SetUp() override { Paths::SetDataDir(dir_.path()); }
  void TearDown() override {
    // The client goes first, while the data directory it was started with is still set.
    client_.reset();
    Paths::SetDataDir({});
  }

  // May be called again within a test, after client_ and dataset_ are reset: make_unique builds
  // the new client before the assignment would destroy an old one. A failed ASSERT in here leaves
  // only this helper, not the test.
  void Start(std::string device = "device-1", CloudClientConfig config = {}) {
    client_ = std::make_unique<FakeCloudSyncClient>(credentials_, backend_, std::move(device), config);
    dataset_ = client_->OpenOrCreateDataset("Game1");
    ASSERT_NE(dataset_, nullptr);
    dataset_->SetCallbacks(events_.Callbacks());
  }
  DatasetAddress Address() const { return DatasetAddress{testsupport::kTestPool, kPlayer, "Game1"}; }

  TempFolder dir_;
  // Declared before the client and the dataset and so destroyed after them, since their callbacks
  // report into it.
  SyncEvents events_;
  std::shared_ptr<TestIdentity> credentials_ = std::make_shared<TestIdentity>(kPlayer);
  std::shared_ptr<FakeCloudBackend> backend_ = FakeCloudBackend::Create();
  std::unique_ptr<FakeCloudSyncClient> client_;
  std::shared_ptr<ICloudDataset> dataset_;
};

TEST_F(CloudSyncFakeTest, SynchronisesWithTheBackendOnAWorkerThread) {
  Start();
  ASSERT_TRUE(dataset_->Put("GameState", "local save"));
  EXPECT_EQ(events_.SyncAndWait(*dataset_), Events{"success"});
  EXPECT_EQ(backend_->RemoteValue(Address(), "GameState"), "local save");
  EXPECT_EQ(client_->AddressOf("Game1").identity, kPlayer);
  EXPECT_TRUE(events_.AllOffThread());
  EXPECT_EQ(client_->SyncRequestCount(), 1);

  // Nothing has changed locally since the last success, so the remote text is taken over without a
  // conflict.
  backend_->PutRemoteRecord(Address(), "GameState", "from another device");
  EXPECT_EQ(events_.SyncAndWait(*dataset_), Events{"success"});
  EXPECT_EQ(dataset_->Get("GameState"), "from another device");
  EXPECT_EQ(dataset_->GetRecord("GameState")->lastModifiedBy, "another-device");
}

TEST_F(CloudSyncFakeTest, FailsWhenToldAndRecovers) {
  Start();
  ASSERT_TRUE(dataset_->Put("GameState", "x"));
  // Two failures are ordered, so the third request goes through. The failed ones do not reach the
  // backend, where no dataset exists yet.
  client_->FailNextSyncs(CloudError{CloudErrorCode::NotAuthorized, "Token is expired"}, 2);
  EXPECT_EQ(events_.SyncAndWait(*dataset_), Events{"failure:NotAuthorized"});
  ASSERT_TRUE(events_.LastError().has_value());
  EXPECT_EQ(events_.LastError()->message, "Token is expired");
  EXPECT_EQ(events_.SyncAndWait(*dataset_), Events{"failure:NotAuthorized"});
  EXPECT_FALSE(backend_->HasRemoteDataset(Address()));
  EXPECT_EQ(events_.SyncAndWait(*dataset_), Events{"success"});

  client_->FailAllSyncs(CloudError{CloudErrorCode::Network, "no route"});
  EXPECT_EQ(events_.SyncAndWait(*dataset_), Events{"failure:Network"});
  EXPECT_EQ(events_.SyncAndWait(*dataset_), Events{"failure:Network"});
  // FailAllSyncs has no count: it holds until it is called with no error.
  client_->FailAllSyncs(std::nullopt);
  EXPECT_EQ(events_.SyncAndWait(*dataset_), Events{"success"});
}

TEST_F(CloudSyncFakeTest, AHungRequestNeverAnswersUntilReleased) {
  Start();
  ASSERT_TRUE(dataset_->Put("GameState", "x"));
  client_->HangNextSyncs();
  const size_t before = events_.Count();
  dataset_->Synchronize();
  // A hung request does not count as work in progress, so the client becomes idle while the
  // request is still unanswered.
  ASSERT_TRUE(client_->WaitForIdle());
  EXPECT_EQ(client_->HungRequestCount(), 1u);
  EXPECT_EQ(events_.Count(), before);
  EXPECT_FALSE(backend_->HasRemoteDataset(Address()));

  // A new request goes through while the old one hangs; the old one answers late.
  EXPECT_EQ(events_.SyncAndWait(*dataset_), Events{"success"});
  client_->ReleaseHungRequests();
  // The newer request's success is the event at index before, so the wait for the late answer
  // starts one further on.
  events_.WaitForEnd(before + 1);
  EXPECT_EQ(events_.Since(before), (Events{"success", "success"}));
}

TEST_F(CloudSyncFakeTest, AHungRequestDiesWithTheClient) {
  Start();
  client_->HangNextSyncs();
  dataset_->Synchronize();
  ASSERT_TRUE(client_->WaitForIdle());
  ASSERT_EQ(client_->HungRequestCount(), 1u);
  const size_t before = events_.Count();
  // The hung request is dropped without a callback. The dataset is still held by the test and
  // answers a new request with Canceled instead of using the client that is gone.
  client_.reset();
  EXPECT_EQ(events_.Count(), before);
  EXPECT_EQ(events_.SyncAndWait(*dataset_), Events{"failure:Canceled"});
}

TEST_F(CloudSyncFakeTest, OfflineRequestsFailOrWaitForTheNetwork) {
  Start();
  ASSERT_TRUE(dataset_->Put("GameState", "x"));
  client_->SetOnline(false);
  EXPECT_EQ(events_.SyncAndWait(*dataset_), Events{"failure:Network"});

  const size_t before = events_.Count();
  // Unlike Synchronize, which fails at once when offline, this request stays silent and runs when
  // SetOnline(true) is called.
  dataset_->SynchronizeOnConnectivity();
  ASSERT_TRUE(client_->WaitForIdle());
  EXPECT_EQ(events_.Count(), before);
  client_->SetOnline(true);
  events_.WaitForEnd(before);
  EXPECT_EQ(events_.Since(before), Events{"success"});
  EXPECT_EQ(backend_->RemoteValue(Address(), "GameState"), "x");

  std::optional<CloudError> refreshed = CloudError{};
  client_->SetOnline(false);
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  dataset_->RefreshDatasetMetadataAsync([&](std::optional<CloudError> e) {
    std::lock_guard lock(m);
    refreshed = e;
    done = true;
    cv.notify_all();
  });
  std::unique_lock lock(m);
  // The predicate also covers a callback that ran before the wait began. The lock stays held
  // afterwards, so refreshed is read under the same mutex it was written under.
  ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return done; }));
  ASSERT_TRUE(refreshed.has_value());
  EXPECT_EQ(refreshed->code, CloudErrorCode::Network);
}

TEST_F(CloudSyncFakeTest, AChangeOnBothSidesIsAConflict) {
  Start();
  ASSERT_TRUE(dataset_->Put("GameState", "base"));
  // Gives both sides the same starting point; a conflict needs a change on each side since then.
  ASSERT_EQ(events_.SyncAndWait(*dataset_), Events{"success"});
  backend_->PutRemoteRecord(Address(), "GameState", "remote play");
  ASSERT_TRUE(dataset_->Put("GameState", "local play"));
  // The handler from events_ settles the conflict, and the same request then goes on to succeed.
  // The remote text wins, as the last check shows.
  EXPECT_EQ(events_.SyncAndWait(*dataset_), (Events{"conflict", "success"}));
  ASSERT_EQ(events_.Conflicts().size(), 1u);
  EXPECT_EQ(events_.Conflicts()[0].localRecord.value, "local play");
  EXPECT_EQ(events_.Conflicts()[0].remoteRecord.value, "remote play");
  EXPECT_EQ(dataset_->Get("GameState"), "remote play");

  // Without a conflict handler the synchronisation is cancelled and nothing is lost.
  backend_->PutRemoteRecord(Address(), "GameState", "remote again");
  ASSERT_TRUE(dataset_->Put("GameState", "local again"));
  auto callbacks = events_.Callbacks();
  callbacks.onSyncConflict = nullptr;
  dataset_->SetCallbacks(callbacks);
  EXPECT_EQ(events_.SyncAndWait(*dataset_), Events{"failure:Canceled"});
  EXPECT_EQ(dataset_->Get("GameState"), "local again");
  EXPECT_EQ(backend_->RemoteValue(Address(), "GameState"), "remote again");
}

TEST_F(CloudSyncFakeTest, ADeletedDatasetIsReported) {
  Start();
  ASSERT_TRUE(dataset_->Put("GameState", "x"));
  ASSERT_EQ(events_.SyncAndWait(*dataset_), Events{"success"});
  backend_->DeleteRemoteDataset(Address());
  const size_t before = events_.Count();
  dataset_->Synchronize();
  // Here "deleted" is the only event, with no success or failure after it, so the test waits for
  // one event. Waiting for idle as well gives any further event time to show up.
  ASSERT_TRUE(events_.WaitFor(before + 1));
  ASSERT_TRUE(client_->WaitForIdle());
  EXPECT_EQ(events_.Since(before), Events{"deleted"});
  EXPECT_FALSE(dataset_->Get("GameState").has_value());
}

TEST_F(CloudSyncFakeTest, ABusyDatasetTimesOut) {
  CloudClientConfig quick;
  // Kept short because the request has to wait for the whole of it while the test holds the lock.
  // The handle from HoldLock keeps the dataset busy until it is reset.
  quick.requestTimeout = std::chrono::milliseconds(50);
  Start("device-1", quick);
  auto held = backend_->HoldLock(Address());
  EXPECT_EQ(events_.SyncAndWait(*dataset_), Events{"failure:Timeout"});
  held.reset();
  EXPECT_EQ(events_.SyncAndWait(*dataset_), Events{"success"});
}

TEST_F(CloudSyncFakeTest, WhatItIsGivenOutlivesTheClient) {
  Start();
  ASSERT_TRUE(dataset_->Put("GameState", "unsent"));
  // The text was put but never synchronised, so the new client can only have it from the local
  // copy.
  dataset_.reset();
  client_.reset();
  Start();
  EXPECT_EQ(dataset_->Get("GameState"), "unsent");
  ASSERT_EQ(events_.SyncAndWait(*dataset_), Events{"success"});

  // A second device on the same backend receives it.
  FakeCloudSyncClient other(credentials_, backend_, "device-2");
  auto otherDataset = other.OpenOrCreateDataset("Game1");
  SyncEvents otherEvents;
  otherDataset->SetCallbacks(otherEvents.Callbacks());
  ASSERT_EQ(otherEvents.SyncAndWait(*otherDataset), Events{"success"});
  EXPECT_EQ(otherDataset->Get("GameState"), "unsent");
  // The record names the device that wrote it, not the one that received it.
  EXPECT_EQ(otherDataset->GetRecord("GameState")->lastModifiedBy, "device-1");
}

TEST_F(CloudSyncFakeTest, CallbacksMayCallTheDatasetAgain) {
  Start();
  ASSERT_TRUE(dataset_->Put("GameState", "first"));
  // Atomic because the callback counts on the worker thread.
  std::atomic<int> successes{0};
  auto callbacks = events_.Callbacks();
  // A copy of the original handler, taken before it is replaced and captured by value, so the new
  // handler can still record the event.
  auto record = callbacks.onSyncSuccess;
  callbacks.onSyncSuccess = [&, record](ICloudDataset& d) {
    // The first success puts the next text and synchronises again at once, from the worker thread.
    if (successes++ == 0) {
      // Runs for the first success only; without that check each success would start another
      // request without end. Both calls are made inside a callback, so the dataset must not hold a
      // lock that they need.
      d.Put("GameState", "second");
      d.Synchronize();
    }
    record(d);
  };
  dataset_->SetCallbacks(callbacks);
  const size_t before = events_.Count();
  dataset_->Synchronize();
  // Two successes are due, one for each text, and only after the second does the backend hold
  // "second".
  ASSERT_TRUE(events_.WaitFor(before + 2));
  EXPECT_EQ(backend_->RemoteValue(Address(), "GameState"), "second");
}

}  // namespace
}  // namespace platform
