/*
 * Drives the folder-backed cloud client through its public calls, with temporary folders standing
 * for devices and one more for the remote they share. A device writes to its dataset,
 * synchronises, and the test then compares the events its recorder collected and the records that
 * ended up on each side. Synchronising runs on another thread, so each test waits through the
 * recorder before it looks at the results. The remote folder comes from an environment variable
 * and the data folder from a process-wide setting, so both have to be in place before a device is
 * made.
 */
#include "platform/services/cloud/LocalCloudSyncClient.h"

#include "CloudTestSupport.h"
#include "PlatformTestSupport.h"
#include "platform/crypto/Crypto.h"
#include "platform/os/Paths.h"
#include "platform/services/cloud/FolderCloudStore.h"
#include "platform/storage/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

namespace platform {
namespace {

using testsupport::kTestPool;
using testsupport::ScopedEnv;
using testsupport::SyncEvents;
using testsupport::TempFolder;
using testsupport::TestIdentity;
using Events = std::vector<std::string>;

// The identity devices get by default, which is why two of them made without credentials see the
// same remote dataset.
constexpr const char* kPlayer = "eu-west-1:1c9e7f00-aaaa-4bbb-8ccc-000000000001";

CloudClientConfig TestConfig() {
  CloudClientConfig config;
  config.region = "eu-west-1";
  // Well under the 20 seconds the recorder waits, so a request that times out arrives as a failure
  // event before the recorder gives up.
  config.requestTimeout = std::chrono::seconds(5);
  config.failFast = true;
  return config;
}

// One device: its own user data folder, credentials, client and dataset.
struct Device {
  SyncEvents events;  // first, so it outlives the client's last callback
  std::shared_ptr<TestIdentity> credentials;
  std::unique_ptr<LocalCloudSyncClient> client;
  std::shared_ptr<ICloudDataset> dataset;
  std::filesystem::path dataDir;

  std::string DeviceId() const {
    // A file that is missing or unreadable gives an empty id. Two such devices would compare
    // equal, so the check that two ids differ catches that case as well.
    std::string id = ReadFile(dataDir / "cloud-local" / "device-id").value_or("");
    while (!id.empty() && id.back() == '\n') id.pop_back();
    return id;
  }
};

// Holds the folder tree of one test: each device has a folder of its own directly under root_, and
// the remote lies beside them in "remote".
class CloudSyncLocalTest : public ::testing::Test {
 protected:
  // The data folder outlives a test because it belongs to the process, so it is cleared here to
  // keep the next test from inheriting a folder of this one.
  void TearDown() override { Paths::SetDataDir({}); }

  // Makes a device on root_/folder. A folder used before continues that device with its stored
  // copy, while a new name gives a device that has seen nothing. Without credentials it gets a
  // fresh TestIdentity for kPlayer.
  std::unique_ptr<Device> MakeDevice(const std::string& folder, std::shared_ptr<TestIdentity> credentials = nullptr,
                                     CloudClientConfig config = TestConfig()) {
    auto d = std::make_unique<Device>();
    d->dataDir = root_ / folder;
    // Must come before the client is built and the dataset opened. The next MakeDevice points the
    // setting elsewhere while earlier devices are still in use, so the tests rely on a device
    // keeping the folder it started with.
    Paths::SetDataDir(d->dataDir);
    d->credentials = credentials ? credentials : std::make_shared<TestIdentity>(kPlayer);
    d->client = std::make_unique<LocalCloudSyncClient>(d->credentials, config);
    std::string error;
    d->dataset = d->client->OpenOrCreateDataset("Game1", &error);
    EXPECT_NE(d->dataset, nullptr) << error;
    if (d->dataset) d->dataset->SetCallbacks(d->events.Callbacks());
    return d;
  }

  // Mirrors the layout of the remote: hash of the pool, hash of the identity, then the dataset's
  // name with an extension, ".json" for the data and ".lock" for its lock. It follows the
  // fixture's own remote, so it doesn't fit a test that points the variable at another folder.
  std::filesystem::path RemoteDatasetFile(const std::string& identity = kPlayer, const char* ext = ".json") const {
    return remote() / Sha1Hex(kTestPool) / Sha1Hex(identity) / (std::string("Game1") + ext);
  }
  std::filesystem::path remote() const { return root_ / "remote"; }

  TempFolder root_;
  // Declared after root_ because its value is built from root_, and members are initialised in the
  // order of their declaration.
  ScopedEnv remoteSetting_{"KELVARD_CLOUD_REMOTE_FOLDER", (root_ / "remote").string()};
};

// Follows one record there and back. A's write gets sync count 1, B receives it unmodified with
// A's id on it, B's reply gets count 2, and A ends at count 2 with B's value.
TEST_F(CloudSyncLocalTest, TwoDataFoldersOnOneRemoteAreTwoDevices) {
  auto a = MakeDevice("a");
  ASSERT_TRUE(a->dataset->Put("GameState", "{\"saveCount\":1}"));
  EXPECT_EQ(a->events.SyncAndWait(*a->dataset), Events{"success"});
  EXPECT_TRUE(std::filesystem::exists(RemoteDatasetFile()));
  // The variable names the remote, so none may appear inside the device's own data folder.
  EXPECT_FALSE(std::filesystem::exists(root_ / "a" / "cloud-remote"));

  auto b = MakeDevice("b");
  // Opening a dataset fetches nothing; B sees A's record only after its own synchronisation.
  EXPECT_FALSE(b->dataset->Get("GameState").has_value());
  EXPECT_EQ(b->events.SyncAndWait(*b->dataset), Events{"success"});
  EXPECT_EQ(b->dataset->Get("GameState"), "{\"saveCount\":1}");
  auto record = b->dataset->GetRecord("GameState");
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->syncCount, 1);
  EXPECT_FALSE(record->isModified);
  EXPECT_EQ(record->lastModifiedBy, a->DeviceId());
  EXPECT_NE(a->DeviceId(), b->DeviceId());

  ASSERT_TRUE(b->dataset->Put("GameState", "{\"saveCount\":2}"));
  EXPECT_TRUE(b->dataset->GetRecord("GameState")->isModified);
  EXPECT_EQ(b->events.SyncAndWait(*b->dataset), Events{"success"});
  EXPECT_EQ(a->events.SyncAndWait(*a->dataset), Events{"success"});
  EXPECT_EQ(a->dataset->Get("GameState"), "{\"saveCount\":2}");
  EXPECT_EQ(a->dataset->Metadata().lastSyncCount, 2);
  EXPECT_TRUE(a->events.AllOffThread());
  EXPECT_TRUE(b->events.AllOffThread());
}

// Both devices start from the same synchronised record, then A sends a change before B sends a
// different one. B gets the conflict because it comes second, and whichever value it picks must
// also be what A holds after its next synchronisation.
TEST_F(CloudSyncLocalTest, ConflictIsReportedWithBothValuesAndResolvesEitherWay) {
  const struct {
    SyncEvents::Resolution resolution;
    const char* settled;
  } cases[] = {{SyncEvents::Resolution::Remote, "from A"}, {SyncEvents::Resolution::Local, "from B"}};
  for (const auto& c : cases) {
    TempFolder scratch;
    ScopedEnv remote("KELVARD_CLOUD_REMOTE_FOLDER", (scratch / "remote").string());
    // The settled value is part of the folder name because root_ is shared by both passes; with
    // one name, the second pass would start from the first one's local copy.
    auto a = MakeDevice("a-" + std::string(c.settled));
    auto b = MakeDevice("b-" + std::string(c.settled));
    ASSERT_TRUE(a->dataset->Put("GameState", "start"));
    ASSERT_EQ(a->events.SyncAndWait(*a->dataset), Events{"success"});
    ASSERT_EQ(b->events.SyncAndWait(*b->dataset), Events{"success"});

    ASSERT_TRUE(a->dataset->Put("GameState", "from A"));
    ASSERT_EQ(a->events.SyncAndWait(*a->dataset), Events{"success"});
    ASSERT_TRUE(b->dataset->Put("GameState", "from B"));
    // Set while no synchronisation is running, as the callback reads it on the client's thread
    // without a lock.
    b->events.resolution = c.resolution;
    EXPECT_EQ(b->events.SyncAndWait(*b->dataset), (Events{"conflict", "success"})) << c.settled;

    const auto conflicts = b->events.Conflicts();
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_EQ(conflicts[0].key, "GameState");
    EXPECT_EQ(conflicts[0].localRecord.value, "from B");
    EXPECT_EQ(conflicts[0].remoteRecord.value, "from A");
    EXPECT_EQ(conflicts[0].remoteRecord.lastModifiedBy, a->DeviceId());
    // A's second write raised the count on the remote, while B's record still carries the one from
    // its last synchronisation.
    EXPECT_GT(conflicts[0].remoteRecord.syncCount, conflicts[0].localRecord.syncCount);

    EXPECT_EQ(b->dataset->Get("GameState"), c.settled);
    // A conflict settled with the local value is sent within the same synchronisation, so no
    // change is left pending in either case.
    EXPECT_FALSE(b->dataset->GetRecord("GameState")->isModified);
    EXPECT_EQ(a->events.SyncAndWait(*a->dataset), Events{"success"});
    EXPECT_EQ(a->dataset->Get("GameState"), c.settled);
  }
}

// B has never synchronised here, so a first upload can conflict too. Declining ends the attempt
// with Canceled, and B's value stays marked as modified so that a later attempt can still send it.
TEST_F(CloudSyncLocalTest, ADeclinedConflictFailsAndKeepsTheLocalChange) {
  auto a = MakeDevice("a");
  auto b = MakeDevice("b");
  ASSERT_TRUE(a->dataset->Put("GameState", "a"));
  ASSERT_EQ(a->events.SyncAndWait(*a->dataset), Events{"success"});
  ASSERT_TRUE(b->dataset->Put("GameState", "b"));
  b->events.resolution = SyncEvents::Resolution::Decline;
  EXPECT_EQ(b->events.SyncAndWait(*b->dataset), (Events{"conflict", "failure:Canceled"}));
  EXPECT_EQ(b->dataset->Get("GameState"), "b");
  EXPECT_TRUE(b->dataset->GetRecord("GameState")->isModified);
  // The same change written on both devices is no conflict.
  ASSERT_TRUE(b->dataset->Put("GameState", "a"));
  // The recorder is still set to decline, so if equal values counted as a conflict this would give
  // "conflict" and a failure instead of a lone success.
  EXPECT_EQ(b->events.SyncAndWait(*b->dataset), Events{"success"});
  EXPECT_FALSE(b->dataset->GetRecord("GameState")->isModified);
}

// A deletes the dataset and B, which still has a copy, is asked what to do. Answering true sends
// B's records up again as a new dataset; answering false drops them.
TEST_F(CloudSyncLocalTest, ADeletedDatasetIsReportedAndTheAnswerDecides) {
  for (bool keep : {false, true}) {
    TempFolder scratch;
    ScopedEnv remote("KELVARD_CLOUD_REMOTE_FOLDER", (scratch / "remote").string());
    auto a = MakeDevice(keep ? "a-keep" : "a-drop");
    auto b = MakeDevice(keep ? "b-keep" : "b-drop");
    ASSERT_TRUE(a->dataset->Put("GameState", "saga"));
    ASSERT_EQ(a->events.SyncAndWait(*a->dataset), Events{"success"});
    ASSERT_EQ(b->events.SyncAndWait(*b->dataset), Events{"success"});

    // Deleting empties the local copy at once, but the remote learns of it only through the
    // synchronisation that follows.
    a->dataset->Delete();
    EXPECT_FALSE(a->dataset->Get("GameState").has_value());
    ASSERT_EQ(a->events.SyncAndWait(*a->dataset), Events{"success"});

    b->events.keepOnDelete = keep;
    // SyncAndWait doesn't suit both answers: dropping the copy gives "deleted" and then neither
    // success nor failure, so waiting for an end would use up the whole timeout. The count is
    // taken before the call because events may arrive at any time after it.
    const size_t before = b->events.Count();
    b->dataset->Synchronize();
    if (keep) {
      b->events.WaitForEnd(before);
      EXPECT_EQ(b->events.Since(before), (Events{"deleted", "success"}));
      EXPECT_EQ(b->dataset->Get("GameState"), "saga");
      // The kept records are the new dataset, which the other device now receives.
      EXPECT_EQ(a->events.SyncAndWait(*a->dataset), Events{"success"});
      EXPECT_EQ(a->dataset->Get("GameState"), "saga");
    } else {
      ASSERT_TRUE(b->events.WaitFor(before + 1));
      // The recorder notes "deleted" before its callback has returned the answer, so the records
      // may still be there when the event is seen. Waiting for the client to go idle lets it act
      // on the answer first, and also lets any unwanted further event show up in the comparison.
      ASSERT_TRUE(b->client->WaitForIdle());
      EXPECT_EQ(b->events.Since(before), Events{"deleted"});
      EXPECT_TRUE(b->dataset->GetAllRecords().empty());
      // The dataset object stays usable under its name after its records are gone.
      EXPECT_EQ(b->dataset->Metadata().datasetName, "Game1");
      // Nothing is left to report next time.
      EXPECT_EQ(b->events.SyncAndWait(*b->dataset), Events{"success"});
    }
  }
}

// A removed record isn't erased but kept as a deleted one, which is how the removal travels. On B,
// Get finds no value, GetRecord still returns the marker, and the record count leaves it out: two
// keys written, one removed, count 1.
TEST_F(CloudSyncLocalTest, RemovalsReachTheOtherDevice) {
  auto a = MakeDevice("a");
  auto b = MakeDevice("b");
  ASSERT_TRUE(a->dataset->Put("TotalStats", "{}"));
  ASSERT_TRUE(a->dataset->Put("GameState", "{}"));
  ASSERT_EQ(a->events.SyncAndWait(*a->dataset), Events{"success"});
  ASSERT_EQ(b->events.SyncAndWait(*b->dataset), Events{"success"});
  ASSERT_TRUE(a->dataset->Remove("TotalStats"));
  ASSERT_EQ(a->events.SyncAndWait(*a->dataset), Events{"success"});
  ASSERT_EQ(b->events.SyncAndWait(*b->dataset), Events{"success"});
  EXPECT_FALSE(b->dataset->Get("TotalStats").has_value());
  auto record = b->dataset->GetRecord("TotalStats");
  ASSERT_TRUE(record.has_value());
  EXPECT_TRUE(record->IsDeleted());
  EXPECT_EQ(b->dataset->Metadata().recordCount, 1);
}

// The inner scope destroys the first device without synchronising, so the second one on the same
// folder can know the value and its modified flag only from disk.
TEST_F(CloudSyncLocalTest, ChangesSurviveARestartAndAreSentLater) {
  {
    auto a = MakeDevice("a");
    ASSERT_TRUE(a->dataset->Put("GameState", "before the restart"));
  }
  auto a = MakeDevice("a");
  EXPECT_EQ(a->dataset->Get("GameState"), "before the restart");
  EXPECT_TRUE(a->dataset->GetRecord("GameState")->isModified);
  ASSERT_EQ(a->events.SyncAndWait(*a->dataset), Events{"success"});
  auto b = MakeDevice("b");
  ASSERT_EQ(b->events.SyncAndWait(*b->dataset), Events{"success"});
  EXPECT_EQ(b->dataset->Get("GameState"), "before the restart");

  // Each dataset is listed as name:count, so a single dataset holding one record reads "Game1:1".
  std::vector<std::string> names;
  for (const auto& m : b->client->ListDatasets()) names.push_back(m.datasetName + ":" + std::to_string(m.recordCount));
  EXPECT_EQ(names, Events{"Game1:1"});
}

// Wiping differs from Delete in that the remote isn't told. The next synchronisation therefore
// brings the records back instead of reporting a deletion, and the dataset object opened before
// the wipe goes on working.
TEST_F(CloudSyncLocalTest, WipingForgetsThisDeviceOnly) {
  auto a = MakeDevice("a");
  ASSERT_TRUE(a->dataset->Put("GameState", "kept by the service"));
  ASSERT_EQ(a->events.SyncAndWait(*a->dataset), Events{"success"});
  a->client->WipeData();
  EXPECT_FALSE(a->dataset->Get("GameState").has_value());
  EXPECT_TRUE(a->client->ListDatasets().empty());
  ASSERT_EQ(a->events.SyncAndWait(*a->dataset), Events{"success"});
  EXPECT_EQ(a->dataset->Get("GameState"), "kept by the service");
}

TEST_F(CloudSyncLocalTest, ACopyOfAnotherIdentityIsOfferedForMerging) {
  for (bool accept : {true, false}) {
    TempFolder scratch;
    ScopedEnv remote("KELVARD_CLOUD_REMOTE_FOLDER", (scratch / "remote").string());
    auto credentials = std::make_shared<TestIdentity>("eu-west-1:first");
    // SetIdentity only changes what the next refresh answers, so the switch below is noticed only
    // if the client asks again.
    credentials->SetPreemptiveExpiry(std::chrono::hours(24 * 7));  // every request asks for the identity
    auto a = MakeDevice(accept ? "a-accept" : "a-decline", credentials);
    ASSERT_TRUE(a->dataset->Put("GameState", "first's save"));
    ASSERT_EQ(a->events.SyncAndWait(*a->dataset), Events{"success"});

    // From here the local copy belongs to an identity other than the one answering, which is what
    // makes the client offer a merge.
    credentials->SetIdentity("eu-west-1:second");
    a->events.acceptMerge = accept;
    if (!accept) {
      // Refusing the merge ends the synchronisation with Canceled, much as declining a conflict
      // does.
      EXPECT_EQ(a->events.SyncAndWait(*a->dataset), (Events{"merged", "failure:Canceled"}));
      continue;
    }
    EXPECT_EQ(a->events.SyncAndWait(*a->dataset), (Events{"merged", "success"}));
    // The copy is offered under the dataset's name, a dot and the identity it came from.
    EXPECT_EQ(a->events.MergedNames(), Events{"Game1.eu-west-1:first"});
    // A separate device with the second identity shows that the merged record reached the remote
    // under that identity and isn't just in A's local copy.
    auto other = MakeDevice("b-accept", std::make_shared<TestIdentity>("eu-west-1:second"));
    ASSERT_EQ(other->events.SyncAndWait(*other->dataset), Events{"success"});
    EXPECT_EQ(other->dataset->Get("GameState"), "first's save");
  }
}

// Each block makes a device with one thing wrong and expects the matching error code. The first
// three change nothing in the dataset, so even a synchronisation without changes needs a pool, an
// identity and a token.
TEST_F(CloudSyncLocalTest, RequestsFailTheWayTheServiceCan) {
  {  // no identity pool
    auto d = MakeDevice("no-pool", std::make_shared<TestIdentity>(kPlayer, ""));
    EXPECT_EQ(d->events.SyncAndWait(*d->dataset), Events{"failure:InvalidParameter"});
  }
  {  // the identity is refused
    auto d = MakeDevice("refused", std::make_shared<TestIdentity>(""));
    EXPECT_EQ(d->events.SyncAndWait(*d->dataset), Events{"failure:NotAuthorized"});
  }
  {  // a login without a token
    auto credentials = std::make_shared<TestIdentity>(kPlayer);
    credentials->SetToken("");
    auto d = MakeDevice("no-token", credentials);
    EXPECT_EQ(d->events.SyncAndWait(*d->dataset), Events{"failure:NotAuthorized"});
  }
  {  // the dataset would grow too large
    CloudClientConfig small = TestConfig();
    // The limit works at two points. A single value of 200 bytes is refused by Put itself; two
    // values of 60 bytes are each accepted, but together they come to 120 and the synchronisation
    // fails before a remote file is written.
    small.maxDatasetBytes = 100;
    auto d = MakeDevice("large", nullptr, small);
    std::string error;
    EXPECT_FALSE(d->dataset->Put("GameState", std::string(200, 'x'), &error));
    EXPECT_FALSE(error.empty());
    ASSERT_TRUE(d->dataset->Put("GameState", std::string(60, 'x')));
    ASSERT_TRUE(d->dataset->Put("Other", std::string(60, 'y')));
    EXPECT_EQ(d->events.SyncAndWait(*d->dataset), Events{"failure:LimitExceeded"});
    EXPECT_FALSE(std::filesystem::exists(RemoteDatasetFile()));
  }
}

// A plain file stands where the remote folder should be, so nothing can be created beneath it. The
// failed attempt must leave the change marked as modified, or it would never be sent.
TEST_F(CloudSyncLocalTest, AnUnreachableRemoteFailsWithNetwork) {
  ASSERT_TRUE(WriteFileAtomic(root_ / "not-a-folder", "x"));
  ScopedEnv remote("KELVARD_CLOUD_REMOTE_FOLDER", (root_ / "not-a-folder").string());
  auto d = MakeDevice("a");
  ASSERT_TRUE(d->dataset->Put("GameState", "x"));
  EXPECT_EQ(d->events.SyncAndWait(*d->dataset), Events{"failure:Network"});
  EXPECT_TRUE(d->dataset->GetRecord("GameState")->isModified);
}

TEST_F(CloudSyncLocalTest, ABusyDatasetTimesOut) {
  CloudClientConfig quick = TestConfig();
  // Short, because the test has to sit through one complete timeout.
  quick.requestTimeout = std::chrono::milliseconds(100);
  auto d = MakeDevice("a", nullptr, quick);
  ASSERT_TRUE(d->dataset->Put("GameState", "x"));
  // This first synchronisation also creates the lock file, which the open below needs since it
  // doesn't pass O_CREAT.
  ASSERT_EQ(d->events.SyncAndWait(*d->dataset), Events{"success"});
  // Another process holds the dataset's lock.
  const int fd = ::open(RemoteDatasetFile(kPlayer, ".lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // flock ties the lock to the open file description, not to the process, so this separate open
  // shuts out the client even though both run in the same process.
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  ASSERT_TRUE(d->dataset->Put("GameState", "y"));
  EXPECT_EQ(d->events.SyncAndWait(*d->dataset), Events{"failure:Timeout"});
  ::close(fd);
  // Closing the descriptor released the lock, so the pending "y" goes through without being
  // written again.
  EXPECT_EQ(d->events.SyncAndWait(*d->dataset), Events{"success"});
}

// The remote file is cut off before its closing brace. The client must report that and not replace
// the file with its own data, so the text is compared unchanged afterwards.
TEST_F(CloudSyncLocalTest, AnUnreadableRemoteIsReportedAndLeftAlone) {
  auto d = MakeDevice("a");
  ASSERT_TRUE(d->dataset->Put("GameState", "x"));
  ASSERT_EQ(d->events.SyncAndWait(*d->dataset), Events{"success"});
  ASSERT_TRUE(WriteFileAtomic(RemoteDatasetFile(), "{\"generation\": 5"));
  ASSERT_TRUE(d->dataset->Put("GameState", "y"));
  EXPECT_EQ(d->events.SyncAndWait(*d->dataset), Events{"failure:ServiceError"});
  EXPECT_EQ(ReadFile(RemoteDatasetFile()), "{\"generation\": 5");
}

TEST_F(CloudSyncLocalTest, AnUnreadableLocalCopyIsSetAside) {
  // Repeats the layout of the local store so that the damaged file is already in place when the
  // device first opens the dataset.
  const auto folder = root_ / "a" / "cloud-local" / Sha1Hex(kTestPool) / "datasets";
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(WriteFileAtomic(folder / "Game1.json", "garbage"));
  // Has to exist before the device is made, since the message is logged while the dataset is being
  // opened.
  testsupport::LogRecord log;
  auto d = MakeDevice("a");
  EXPECT_TRUE(d->dataset->GetAllRecords().empty());
  EXPECT_TRUE(log.AnyContains("set aside"));
  // The name the file is moved to has a varying ending, so the folder is searched by prefix, and
  // the content is compared to show that nothing was lost.
  bool keptAside = false;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    keptAside = keptAside || (entry.path().filename().string().starts_with("Game1.json.unreadable-") &&
                              ReadFile(entry.path()) == "garbage");
  EXPECT_TRUE(keptAside);
  // Writing must work again under the original name, and the new file must decode as a valid local
  // copy.
  ASSERT_TRUE(d->dataset->Put("GameState", "fresh"));
  EXPECT_TRUE(FolderCloudStore::DecodeLocal(ReadFile(folder / "Game1.json").value_or("")).has_value());
}

TEST_F(CloudSyncLocalTest, RefusesBadNamesKeysAndValues) {
  auto d = MakeDevice("a");
  // An empty name, one that climbs out of the folder, one with a space and one of 129 characters.
  // The name becomes part of a file path, so a slash in it could lead outside the store.
  for (std::string name : {std::string(), std::string("../Game1"), std::string("Game 1"), std::string(129, 'g')}) {
    std::string error;
    EXPECT_EQ(d->client->OpenOrCreateDataset(name, &error), nullptr) << name;
    EXPECT_FALSE(error.empty());
  }
  // Opening a name again returns the same object, so two users of a dataset share one set of
  // records.
  EXPECT_EQ(d->client->OpenOrCreateDataset("Game1"), d->dataset);
  EXPECT_FALSE(d->dataset->Put("", "x"));
  EXPECT_FALSE(d->dataset->Put(std::string(1025, 'k'), "x"));
  // These two bytes can't occur in UTF-8 text.
  EXPECT_FALSE(d->dataset->Put("GameState", "\xFF\xFE"));
  // Removing an unknown key succeeds but leaves no deletion marker behind, as the empty list below
  // shows.
  EXPECT_TRUE(d->dataset->Remove("never-there"));
  EXPECT_TRUE(d->dataset->GetAllRecords().empty());
}

// The test's shared pointer keeps the dataset alive after its client is gone. Synchronising then
// answers with Canceled instead of staying silent, while reading and writing the local copy still
// work.
TEST_F(CloudSyncLocalTest, AClosedClientsDatasetRefusesToSynchronise) {
  auto d = MakeDevice("a");
  d->client.reset();
  EXPECT_EQ(d->events.SyncAndWait(*d->dataset), Events{"failure:Canceled"});
  EXPECT_TRUE(d->dataset->Put("GameState", "still kept here"));
  EXPECT_EQ(d->dataset->Get("GameState"), "still kept here");
}

// Each device writes only its own key, so there is no conflict to settle, but both rewrite the
// same remote file at the same time. An update that overwrote the other's would show up as a
// missing or outdated key at the end.
TEST_F(CloudSyncLocalTest, DevicesSynchronisingAtOnceLoseNothing) {
  auto a = MakeDevice("a");
  auto b = MakeDevice("b");
  constexpr int kRounds = 15;
  auto play = [](Device& d, const std::string& key) {
    for (int i = 1; i <= kRounds; ++i) {
      d.dataset->Put(key, std::to_string(i));
      d.events.SyncAndWait(*d.dataset);
    }
  };
  // std::ref is needed because std::thread copies its arguments and a Device can't be copied. Both
  // threads are joined before the devices go out of scope.
  std::thread first(play, std::ref(*a), "a");
  std::thread second(play, std::ref(*b), "b");
  first.join();
  second.join();
  // Whichever device finished first may have missed the other's last write, so each synchronises
  // once more before the comparison.
  a->events.SyncAndWait(*a->dataset);
  b->events.SyncAndWait(*b->dataset);
  for (Device* d : {a.get(), b.get()}) {
    EXPECT_EQ(d->dataset->Get("a"), std::to_string(kRounds));
    EXPECT_EQ(d->dataset->Get("b"), std::to_string(kRounds));
  }
}

}  // namespace
}  // namespace platform
