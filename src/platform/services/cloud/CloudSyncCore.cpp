/*
 * Keeps one open dataset per name and brings its local copy into step with the one on the service.
 * QueueSync and QueueMetadataRefresh post jobs to the worker; a sync job goes through RunSync,
 * which applies any simulated fault, and then Synchronise, which does the exchange and reports
 * through Fail or Succeed. mutex_ guards only datasets_ and closed_ and is not held while a
 * dataset's callbacks run, so these may call back into the core. Queued jobs refer to the core
 * weakly, which requires the core to be owned by a shared pointer.
 */
#include "platform/services/cloud/CloudSyncCore.h"

#include "platform/crypto/Crypto.h"
#include "platform/engine/Log.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace platform {
namespace {

using Clock = std::chrono::system_clock;

// A round is used up by a restart after a deleted dataset as well as by one after a conflict.
constexpr int kConflictRounds = 3;
constexpr int kAttempts = 3;
constexpr auto kRetryPause = std::chrono::milliseconds(50);

// Equal values are no conflict even when both sides changed, and two removed records count as
// equal. This also covers a push that reached the service but could not be recorded here: the next
// synchronisation finds its own value under a newer version and pulls it.
bool SameContent(const CloudRecord& a, const CloudRecord& b) { return a.value == b.value; }

// Counts keys and values of records that still have a value; removed ones weigh nothing. A key
// "hp" with the value "100" adds 2 + 3 = 5 bytes.
int64_t LiveBytes(const RemoteDatasetState& state) {
  int64_t bytes = 0;
  for (const auto& r : state.records)
    if (r.value) bytes += static_cast<int64_t>(r.key.size() + r.value->size());
  return bytes;
}

// Runs a callback of the game; one that throws counts as answering false.
template <class Fn>
bool Ask(const char* what, Fn&& fn) {
  // An exception must stop here: the worker would only log it, and the synchronisation would end
  // without reporting its outcome.
  try {
    return fn();
  } catch (const std::exception& e) {
    Debug::LogError(std::string("[CloudSync] the ") + what + " callback failed: " + e.what());
  } catch (...) {
    Debug::LogError(std::string("[CloudSync] the ") + what + " callback failed");
  }
  return false;
}

}  // namespace

CloudSyncCore::CloudSyncCore(std::shared_ptr<CloudCredentials> credentials, CloudClientConfig config,
                             std::shared_ptr<CloudStore> store, std::shared_ptr<CloudFaults> faults)
    : credentials_(std::move(credentials)),
      config_(std::move(config)),
      store_(std::move(store)),
      faults_(std::move(faults)) {}

// Closing twice does no harm: the second time there are no datasets to detach and no thread left
// to join. This can run on the worker's own thread when a job held the last share of the core.
CloudSyncCore::~CloudSyncCore() { Close(); }

bool CloudSyncCore::ValidDatasetName(std::string_view name) {
  if (name.empty() || name.size() > 128) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '.' || c == ':' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::shared_ptr<CloudDataset> CloudSyncCore::Open(std::string_view name, std::string* error) {
  if (!ValidDatasetName(name)) {
    if (error) *error = "dataset names are 1 to 128 of A-Z a-z 0-9 _ . : -";
    return nullptr;
  }
  // Held through loading and creation, so two threads opening the same name get the same object
  // instead of two diverging copies.
  std::lock_guard lock(mutex_);
  if (closed_) {
    if (error) *error = "the sync client is closed";
    return nullptr;
  }
  if (auto it = datasets_.find(name); it != datasets_.end()) return it->second;

  const std::string key(name);
  const std::string& pool = credentials_->IdentityPoolId();
  auto load = store_->ReadLocal(pool, key);
  LocalDatasetState state;
  bool fresh = !load.found;
  // An unreadable copy is moved out of the way before the fresh one is written under the same
  // name.
  if (!load.problem.empty()) {
    Debug::LogWarning("[CloudSync] this device's copy of " + key + " cannot be read and is set aside: " + load.problem);
    store_->SetAsideLocal(pool, key);
    fresh = true;
  } else if (load.found) {
    state = std::move(load.state);
  }
  if (fresh) {
    state.creationDate = Clock::now();
    // A failed write does not fail the open; the dataset works from memory.
    if (auto problem = store_->WriteLocal(pool, key, state)) {
      Debug::LogWarning("[CloudSync] " + key + " is kept in memory only: " + *problem);
    }
  }
  // The dataset gets only a weak pointer to the core. datasets_ already owns the dataset, so a
  // strong one would form a cycle that keeps both alive.
  auto dataset =
      std::make_shared<CloudDataset>(key, pool, store_, weak_from_this(), config_.maxDatasetBytes, std::move(state));
  datasets_.emplace(key, dataset);
  return dataset;
}

std::vector<CloudDatasetMetadata> CloudSyncCore::List() const {
  const std::string& pool = credentials_->IdentityPoolId();
  std::vector<CloudDatasetMetadata> out;
  for (const auto& name : store_->ListLocal(pool)) {
    std::shared_ptr<CloudDataset> open;
    {
      // Taken for each lookup only, so reading copies from the store does not hold up Open or the
      // queueing of requests.
      std::lock_guard lock(mutex_);
      if (auto it = datasets_.find(name); it != datasets_.end()) open = it->second;
    }
    // An open dataset answers from its own state; the stored copy is read only for names that are
    // not open.
    if (open) {
      out.push_back(open->Metadata());
      continue;
    }
    auto load = store_->ReadLocal(pool, name);
    if (!load.found || !load.problem.empty()) continue;
    // A temporary object with no core behind it, made just to derive the metadata from the stored
    // state.
    CloudDataset reader(name, pool, store_, {}, config_.maxDatasetBytes, std::move(load.state));
    out.push_back(reader.Metadata());
  }
  return out;
}

void CloudSyncCore::WipeData() {
  const std::string& pool = credentials_->IdentityPoolId();
  std::vector<std::shared_ptr<CloudDataset>> open;
  {
    // The open datasets are copied out so that ResetLocal runs without mutex_ held.
    std::lock_guard lock(mutex_);
    for (const auto& [name, dataset] : datasets_) open.push_back(dataset);
  }
  for (const auto& dataset : open) dataset->ResetLocal();
  // Also covers copies of datasets that are not open. Nothing on the service is deleted here.
  for (const auto& name : store_->ListLocal(pool)) store_->RemoveLocal(pool, name);
  Note("[CloudSync] this device's datasets were wiped");
}

bool CloudSyncCore::WaitForIdle(std::chrono::milliseconds timeout) { return worker_.WaitIdle(timeout); }

void CloudSyncCore::Close() {
  std::map<std::string, std::shared_ptr<CloudDataset>, std::less<>> datasets;
  {
    // The flag is set and the map emptied under one lock, so no Open in between can add a dataset
    // that would miss its Detach.
    std::lock_guard lock(mutex_);
    closed_ = true;
    datasets.swap(datasets_);
  }
  for (auto& [name, dataset] : datasets) dataset->Detach();
  // Must run without mutex_: Stop waits for the running job, and a callback in that job may be
  // waiting for mutex_ in Open or QueueSync.
  worker_.Stop();
}

bool CloudSyncCore::QueueSync(const std::shared_ptr<CloudDataset>& dataset, bool waitForConnectivity) {
  {
    std::lock_guard lock(mutex_);
    // If Close comes right after this check, the worker either refuses the job or drops it when it
    // stops.
    if (closed_) return false;
  }
  // A strong pointer in the job would let the core's own queue, or a list of parked requests, keep
  // the core alive.
  std::weak_ptr<CloudSyncCore> weak = weak_from_this();
  auto job = [weak, dataset] {
    if (auto self = weak.lock()) self->RunSync(dataset);
  };
  // While offline the request waits outside the worker's queue and is posted on reconnection; true
  // then means accepted, not yet queued. Without waitForConnectivity it is queued at once and
  // fails in RunSync if the network is still missing.
  if (waitForConnectivity && faults_ && faults_->IsOffline()) {
    faults_->WaitForConnectivity([weak, job] {
      if (auto self = weak.lock()) self->worker_.Post(job);
    });
    return true;
  }
  return worker_.Post(std::move(job));
}

bool CloudSyncCore::QueueMetadataRefresh(const std::shared_ptr<CloudDataset>& dataset,
                                         std::function<void(std::optional<CloudError>)> done) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
  }
  std::weak_ptr<CloudSyncCore> weak = weak_from_this();
  return worker_.Post([weak, dataset, done = std::move(done)] {
    auto self = weak.lock();
    if (!self) return;
    std::optional<CloudError> outcome;
    if (self->faults_ && self->faults_->IsOffline()) {
      outcome = CloudError{CloudErrorCode::Network, "no network"};
    } else if (auto identity = self->credentials_->EstablishSession(); !identity.ok()) {
      outcome = identity.error;
    } else {
      std::optional<RemoteDatasetState> remote;
      const DatasetAddress address{self->credentials_->IdentityPoolId(), identity.identityId, dataset->Name()};
      outcome = self->WithRetries([&] { return self->store_->ReadRemote(address, remote); });
      // A dataset missing on the service is not an error: done receives an empty result and the
      // summary is left as it was.
      if (!outcome && remote) dataset->SetRemoteSummary(*remote);
    }
    if (done) done(outcome);
  });
}

template <class Fn>
std::optional<CloudError> CloudSyncCore::WithRetries(Fn&& request) {
  // Only Network errors are tried again; any other outcome is returned at once. With three
  // attempts there are two pauses, 100 ms in all, spent on the worker's thread, so later jobs wait
  // too. The request may run several times and must tolerate that.
  const int attempts = config_.failFast ? 1 : kAttempts;
  std::optional<CloudError> error;
  for (int i = 0; i < attempts; ++i) {
    error = request();
    if (!error || error->code != CloudErrorCode::Network) return error;
    if (i + 1 < attempts) std::this_thread::sleep_for(kRetryPause);
  }
  return error;
}

void CloudSyncCore::Note(const std::string& line) const {
  if (config_.logRequests) Debug::Log(line);
}

void CloudSyncCore::Fail(CloudDataset& dataset, const CloudError& error) {
  Note("[CloudSync] " + dataset.Name() + ": synchronisation failed: " + error.ToString());
  // Held by value, so a callback that replaces the dataset's callbacks does not destroy the
  // function being run.
  const auto callbacks = dataset.Callbacks();
  if (callbacks.onSyncFailure) {
    Ask("failure", [&] {
      callbacks.onSyncFailure(dataset, error);
      return true;
    });
  }
}

void CloudSyncCore::Succeed(CloudDataset& dataset) {
  const auto callbacks = dataset.Callbacks();
  if (callbacks.onSyncSuccess) {
    Ask("success", [&] {
      callbacks.onSyncSuccess(dataset);
      return true;
    });
  }
}

void CloudSyncCore::RunSync(const std::shared_ptr<CloudDataset>& dataset) {
  dataset->MarkSyncStarted();
  if (faults_) {
    // Checked before OnSyncRequest, so a request made offline does not use up a planned failure or
    // hang.
    if (faults_->IsOffline()) return Fail(*dataset, CloudError{CloudErrorCode::Network, "no network"});
    const auto decision = faults_->OnSyncRequest(dataset->Name());
    if (decision.action == CloudFaults::Action::Fail) return Fail(*dataset, decision.error);
    if (decision.action == CloudFaults::Action::Hang) {
      // A hung request leaves the worker free for other jobs. On release it goes straight to
      // Synchronise rather than RunSync, so no second fault is drawn for it.
      std::weak_ptr<CloudSyncCore> weak = weak_from_this();
      faults_->Park([weak, dataset] {
        if (auto self = weak.lock()) self->worker_.Post([self, dataset] { self->Synchronise(dataset); });
      });
      return;
    }
  }
  Synchronise(dataset);
}

void CloudSyncCore::Synchronise(const std::shared_ptr<CloudDataset>& dataset) {
  const std::string& name = dataset->Name();
  const auto identity = credentials_->EstablishSession();
  if (!identity.ok()) return Fail(*dataset, *identity.error);
  const DatasetAddress address{credentials_->IdentityPoolId(), identity.identityId, name};
  const std::string device = store_->DeviceId();

  // A copy kept for another identity is merged into this one only when asked to.
  {
    const auto snapshot = dataset->TakeSnapshot();
    // A copy with no identity yet passes without a question and is taken on by the current one.
    if (!snapshot.state.identityId.empty() && snapshot.state.identityId != identity.identityId) {
      const auto callbacks = dataset->Callbacks();
      const std::vector<std::string> merged = {name + "." + snapshot.state.identityId};
      // With no callback set, the answer counts as no and the request is canceled.
      const bool merge = callbacks.onDatasetMerged &&
                         Ask("dataset merged", [&] { return callbacks.onDatasetMerged(*dataset, merged); });
      if (!merge)
        return Fail(*dataset, CloudError{CloudErrorCode::Canceled, "the copy of another identity was not merged"});
      // The snapshot is taken afresh because the callback may have changed records since the first
      // one.
      if (auto error = dataset->StartOver(dataset->TakeSnapshot(), true, identity.identityId))
        return Fail(*dataset, *error);
    }
  }

  for (int round = 0; round < kConflictRounds; ++round) {
    // Declared inside the loop, so every way out of a round, including continue, lets go of the
    // service's lock.
    std::unique_ptr<CloudStore::RemoteLock> lock;
    if (auto error = WithRetries([&] { return store_->LockRemote(address, config_.requestTimeout, lock); })) {
      return Fail(*dataset, *error);
    }
    // Failures are reported with the service's lock let go.
    auto fail = [&](const CloudError& error) {
      lock.reset();
      Fail(*dataset, error);
    };
    // Read under the lock, so the state examined here is still the one that WriteRemote replaces
    // below.
    std::optional<RemoteDatasetState> remote;
    if (auto error = WithRetries([&] { return store_->ReadRemote(address, remote); })) return fail(*error);

    // Taken after the wait for the lock, so changes made on this device during that wait are
    // included.
    auto snapshot = dataset->TakeSnapshot();
    if (snapshot.state.pendingDelete) {
      if (remote) {
        if (auto error = WithRetries([&] { return store_->DeleteRemote(address); })) return fail(*error);
        // The rest of the round must see no dataset: modified records in the new snapshot are then
        // pushed into one with a new generation.
        remote.reset();
        Note("[CloudSync] " + name + ": deleted on the service");
      }
      if (auto error = dataset->StartOver(snapshot, true)) return fail(*error);
      snapshot = dataset->TakeSnapshot();
    }

    const LocalDatasetState& local = snapshot.state;
    // A dataset deleted and created again has another generation, so a local "g1" against a remote
    // "g2" counts as deleted even though a dataset exists. An empty local generation means the
    // copy is not tied to one yet, and the check is skipped.
    if (!local.generation.empty() && (!remote || remote->generation != local.generation)) {
      lock.reset();
      Note("[CloudSync] " + name + ": the service no longer holds the dataset");
      const auto callbacks = dataset->Callbacks();
      const bool keep =
          callbacks.onDatasetDeleted && Ask("dataset deleted", [&] { return callbacks.onDatasetDeleted(*dataset); });
      if (auto error = dataset->StartOver(snapshot, keep)) return Fail(*dataset, *error);
      // Declining, or having no callback, ends the request here; otherwise the next round starts
      // from the kept records.
      if (!keep) return;
      continue;
    }

    // The pointers refer to records in snapshot, which must stay unchanged until the end of the
    // round.
    std::unordered_map<std::string, const CloudRecord*> locals;
    for (const auto& r : local.records) locals.emplace(r.key, &r);
    std::vector<SyncConflict> conflicts;
    std::vector<CloudRecord> pulled;
    std::unordered_set<std::string> settled;  // keys the service's change decides
    if (remote) {
      for (const auto& r : remote->records) {
        auto it = locals.find(r.key);
        const CloudRecord* mine = it == locals.end() ? nullptr : it->second;
        // A record no newer than the local one has nothing to bring. With local version 4 and
        // remote version 4 it is skipped, and a local change to it is pushed below; remote version
        // 5 goes on to the next test.
        if (mine != nullptr && r.syncCount <= mine->syncCount) continue;
        // Say the local record is modified to "7" at version 4 and the remote one is at version 5:
        // a remote "9" is a conflict, while a remote "7" is pulled and so not pushed again.
        if (mine != nullptr && mine->isModified && !SameContent(*mine, r)) {
          conflicts.push_back(SyncConflict{r.key, *mine, r});
        } else {
          pulled.push_back(r);
        }
        settled.insert(r.key);
      }
    }
    if (!conflicts.empty()) {
      lock.reset();
      Note("[CloudSync] " + name + ": " + std::to_string(conflicts.size()) + " records in conflict");
      const auto callbacks = dataset->Callbacks();
      const bool goOn =
          callbacks.onSyncConflict && Ask("conflict", [&] { return callbacks.onSyncConflict(*dataset, conflicts); });
      if (!goOn) return Fail(*dataset, CloudError{CloudErrorCode::Canceled, "the conflicts were not resolved"});
      continue;
    }

    std::vector<std::string> pushed;
    for (const auto& r : local.records)
      if (r.isModified && !settled.contains(r.key)) pushed.push_back(r.key);
    int64_t pushedCount = 0;
    if (!pushed.empty()) {
      if (!remote) {
        remote = RemoteDatasetState{};
        remote->generation = NewGuid();
        remote->creationDate = Clock::now();
      }
      // One version covers the whole push: with the service at 7, three changed records are all
      // stored as 8 and the dataset becomes 8.
      pushedCount = remote->syncCount + 1;
      const auto now = Clock::now();
      for (const auto& key : pushed) {
        const CloudRecord& mine = *locals.at(key);
        // A removed record is stored without a value instead of being dropped, so other devices
        // meet a newer version and learn of the removal.
        CloudRecord stored{key, mine.value, pushedCount, now, mine.deviceLastModified, device, false};
        auto existing = std::find_if(remote->records.begin(), remote->records.end(),
                                     [&](const CloudRecord& r) { return r.key == key; });
        if (existing == remote->records.end()) {
          remote->records.push_back(std::move(stored));
        } else {
          *existing = std::move(stored);
        }
      }
      remote->syncCount = pushedCount;
      remote->lastModified = now;
      remote->lastModifiedBy = device;
      // Checked on the merged state before it is written, so a refusal leaves the service's copy
      // as it was. Reaching the limit exactly is allowed.
      if (LiveBytes(*remote) > static_cast<int64_t>(config_.maxDatasetBytes)) {
        return fail(CloudError{CloudErrorCode::LimitExceeded, "the dataset " + name + " would grow past " +
                                                                  std::to_string(config_.maxDatasetBytes) + " bytes"});
      }
      if (auto error = WithRetries([&] { return store_->WriteRemote(address, *remote); })) return fail(*error);
    }
    lock.reset();

    // Gets the same snapshot the decisions were based on, since the dataset may have changed
    // since. A failure here comes after the service has accepted the push.
    if (auto error = dataset->ApplySync(snapshot, pulled, pushed, pushedCount, remote, identity.identityId, device)) {
      return Fail(*dataset, *error);
    }
    Note("[CloudSync] " + name + ": synchronised (pulled " + std::to_string(pulled.size()) + ", pushed " +
         std::to_string(pushed.size()) + ")");
    return Succeed(*dataset);
  }
  // Reached only when each round ended in a restart.
  Fail(*dataset, CloudError{CloudErrorCode::ConflictUnresolved, "records of " + name + " stayed in conflict"});
}

}  // namespace platform
