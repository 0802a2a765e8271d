/*
 * Keeps one dataset's records in memory under a single mutex and writes the whole state to the
 * store after a change. Put, Remove and Resolve edit records and raise a per-key revision; wiping
 * the copy raises an epoch instead. A synchronisation takes a snapshot, works without the lock,
 * then hands its outcome to ApplySync or StartOver, which compare epoch and revisions to find what
 * changed meanwhile. Requests go to the core through a weak pointer and end in a Canceled error
 * once it is gone.
 */
#include "platform/services/cloud/CloudDataset.h"

#include "platform/engine/Log.h"
#include "platform/services/cloud/CloudSyncCore.h"

#include <algorithm>

namespace platform {
namespace {

using Clock = std::chrono::system_clock;

// The error texts in ChangeLocked and Resolve spell this number out, so change them together.
constexpr size_t kMaxKeyBytes = 1024;

// Decodes each sequence to its code point, because well-formed lead and continuation bytes alone
// can still carry a forbidden value. Empty text passes.
bool IsUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t len = 1;
    uint32_t cp = c;
    if (c >= 0x80) {
      if ((c & 0xE0) == 0xC0) {
        len = 2, cp = c & 0x1F;
      } else if ((c & 0xF0) == 0xE0) {
        len = 3, cp = c & 0x0F;
      } else if ((c & 0xF8) == 0xF0) {
        len = 4, cp = c & 0x07;
      } else {
        return false;
      }
      // Must come before the loop below, which would otherwise read past the end when the text
      // stops in mid-sequence.
      if (i + len > text.size()) return false;
      for (size_t k = 1; k < len; ++k) {
        const auto cc = static_cast<unsigned char>(text[i + k]);
        if ((cc & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (cc & 0x3F);
      }
      // Indexed by sequence length: the smallest code point that needs that many bytes. The bytes
      // C0 AF decode to 0x2F, below the 0x80 required for two bytes, so this overlong form is
      // refused, as are the surrogates D800 to DFFF.
      static constexpr uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
      if (cp < kMinimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    }
    i += len;
  }
  return true;
}

bool Fail(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  return false;
}

}  // namespace

CloudDataset::CloudDataset(std::string name, std::string pool, std::shared_ptr<CloudStore> store,
                           std::weak_ptr<CloudSyncCore> core, size_t maxBytes, LocalDatasetState state)
    : name_(std::move(name)),
      pool_(std::move(pool)),
      store_(std::move(store)),
      maxBytes_(maxBytes),
      core_(std::move(core)),
      state_(std::move(state)) {}

CloudRecord* CloudDataset::FindLocked(std::string_view key) {
  for (auto& r : state_.records)
    if (r.key == key) return &r;
  return nullptr;
}

const CloudRecord* CloudDataset::FindLocked(std::string_view key) const {
  for (const auto& r : state_.records)
    if (r.key == key) return &r;
  return nullptr;
}

std::optional<std::string> CloudDataset::Get(std::string_view key) const {
  std::lock_guard lock(mutex_);
  const CloudRecord* r = FindLocked(key);
  return r ? r->value : std::nullopt;
}

std::optional<CloudRecord> CloudDataset::GetRecord(std::string_view key) const {
  std::lock_guard lock(mutex_);
  const CloudRecord* r = FindLocked(key);
  return r ? std::optional<CloudRecord>(*r) : std::nullopt;
}

std::vector<CloudRecord> CloudDataset::GetAllRecords() const {
  std::lock_guard lock(mutex_);
  return state_.records;
}

std::optional<std::string> CloudDataset::PersistLocked() { return store_->WriteLocal(pool_, name_, state_); }

// Put and Remove both end here; a nullopt value means removal. The record then stays in the list
// without a value and marked modified, so a synchronisation can still learn of the deletion. When
// the write fails the caller gets false, but the change remains in memory.
bool CloudDataset::ChangeLocked(std::string_view key, std::optional<std::string> value, std::string* error) {
  if (key.empty() || key.size() > kMaxKeyBytes) return Fail(error, "record keys are 1 to 1024 bytes");
  if (!IsUtf8(key) || (value && !IsUtf8(*value))) return Fail(error, "records hold UTF-8 text only");
  if (value && value->size() + key.size() > maxBytes_) {
    return Fail(error, "a record of " + std::to_string(value->size()) + " bytes is larger than the dataset may hold");
  }
  CloudRecord* r = FindLocked(key);
  // An equal value leaves the flag, the times and the revision alone, so it does not count as a
  // new change.
  if (r != nullptr && r->value == value) return true;
  if (r == nullptr) {
    if (!value) return true;  // removing what was never there
    state_.records.push_back(CloudRecord{std::string(key), {}, 0, {}, {}, {}, false});
    // Taken from the list after the push_back, which may move the records; a pointer found earlier
    // would dangle.
    r = &state_.records.back();
  }
  const auto now = Clock::now();
  r->value = std::move(value);
  r->isModified = true;
  r->lastModified = now;
  r->deviceLastModified = now;
  ++revisions_[r->key];
  if (auto problem = PersistLocked()) {
    Debug::LogWarning("[CloudSync] " + name_ + " is changed in memory but not on disk: " + *problem);
    return Fail(error, *problem);
  }
  return true;
}

bool CloudDataset::Put(std::string_view key, std::string_view value, std::string* error) {
  std::lock_guard lock(mutex_);
  return ChangeLocked(key, std::string(value), error);
}

bool CloudDataset::Remove(std::string_view key, std::string* error) {
  std::lock_guard lock(mutex_);
  return ChangeLocked(key, std::nullopt, error);
}

// Checks the whole batch before touching anything, so one bad record leaves the dataset as it was.
// Each record then replaces the local one entirely, including its isModified flag and sync count.
bool CloudDataset::Resolve(const std::vector<CloudRecord>& records, std::string* error) {
  std::lock_guard lock(mutex_);
  for (const auto& resolved : records) {
    if (resolved.key.empty() || resolved.key.size() > kMaxKeyBytes)
      return Fail(error, "record keys are 1 to 1024 bytes");
    if (resolved.value && !IsUtf8(*resolved.value)) return Fail(error, "records hold UTF-8 text only");
  }
  const auto now = Clock::now();
  for (const auto& resolved : records) {
    CloudRecord* r = FindLocked(resolved.key);
    if (r == nullptr) {
      state_.records.push_back(resolved);
      r = &state_.records.back();
    } else {
      *r = resolved;
    }
    if (r->isModified) r->deviceLastModified = now;
    // Raised for unmodified records too, so a synchronisation already running does not overwrite
    // the resolution with what it pulled.
    ++revisions_[r->key];
  }
  if (auto problem = PersistLocked()) return Fail(error, *problem);
  return true;
}

CloudDatasetMetadata CloudDataset::Metadata() const {
  std::lock_guard lock(mutex_);
  CloudDatasetMetadata m;
  m.datasetName = name_;
  m.lastSyncCount = state_.lastSyncCount;
  m.creationDate = state_.creationDate;
  for (const auto& r : state_.records) {
    if (r.lastModified > m.lastModified) {
      m.lastModified = r.lastModified;
      m.lastModifiedBy = r.lastModifiedBy;
    }
    // Skipped only after its time was compared, so a removal still moves lastModified. The size
    // sum below relies on this check before it dereferences the value.
    if (r.IsDeleted()) continue;
    ++m.recordCount;
    m.storageSizeBytes += static_cast<int64_t>(r.key.size() + r.value->size());
  }
  if (remoteSummary_) {
    m.creationDate = remoteSummary_->creationDate;
    if (remoteSummary_->lastModified > m.lastModified) {
      m.lastModified = remoteSummary_->lastModified;
      m.lastModifiedBy = remoteSummary_->lastModifiedBy;
    }
  }
  return m;
}

// The lock covers only the copying of the core pointer. If the core is gone or refuses, `done`
// runs on the calling thread before this returns.
void CloudDataset::RefreshDatasetMetadataAsync(std::function<void(std::optional<CloudError>)> done) {
  std::shared_ptr<CloudSyncCore> core;
  {
    std::lock_guard lock(mutex_);
    core = core_.lock();
  }
  if (!core || !core->QueueMetadataRefresh(shared_from_this(), done)) {
    if (done) done(CloudError{CloudErrorCode::Canceled, "the sync client is closed"});
  }
}

void CloudDataset::QueueSync(bool waitForConnectivity) {
  std::shared_ptr<CloudSyncCore> core;
  {
    std::lock_guard lock(mutex_);
    if (syncQueued_) return;
    core = core_.lock();
    // Set before the core is called: the background thread may reach MarkSyncStarted before
    // QueueSync returns, and setting the flag afterwards would leave it stuck and swallow later
    // requests.
    if (core) syncQueued_ = true;
  }
  if (core && core->QueueSync(shared_from_this(), waitForConnectivity)) return;
  {
    std::lock_guard lock(mutex_);
    syncQueued_ = false;
  }
  // Copied out so the handler runs without the lock; the mutex is not recursive, and a handler
  // that called back into this dataset would deadlock.
  const auto callbacks = Callbacks();
  if (callbacks.onSyncFailure)
    callbacks.onSyncFailure(*this, CloudError{CloudErrorCode::Canceled, "the sync client is closed"});
}

void CloudDataset::Synchronize() { QueueSync(false); }

void CloudDataset::SynchronizeOnConnectivity() { QueueSync(true); }

void CloudDataset::Delete() {
  std::lock_guard lock(mutex_);
  state_.records.clear();
  revisions_.clear();
  ++epoch_;
  // An empty generation means the copy mirrors no dataset of the service, so there is nothing to
  // delete there.
  if (!state_.generation.empty()) state_.pendingDelete = true;
  if (auto problem = PersistLocked())
    Debug::LogWarning("[CloudSync] the deletion of " + name_ + " is not kept on disk: " + *problem);
}

void CloudDataset::SetCallbacks(CloudDatasetCallbacks callbacks) {
  std::lock_guard lock(mutex_);
  callbacks_ = std::move(callbacks);
}

void CloudDataset::ClearAllCallbacks() {
  std::lock_guard lock(mutex_);
  callbacks_ = {};
}

// State, revisions and epoch are copied under one lock, so they describe the same moment.
CloudDataset::Snapshot CloudDataset::TakeSnapshot() const {
  std::lock_guard lock(mutex_);
  return Snapshot{state_, revisions_, epoch_};
}

CloudDatasetCallbacks CloudDataset::Callbacks() const {
  std::lock_guard lock(mutex_);
  return callbacks_;
}

void CloudDataset::MarkSyncStarted() {
  std::lock_guard lock(mutex_);
  syncQueued_ = false;
}

// The answer may be outdated as soon as the lock is released, which is why StartOver and ApplySync
// compare the epoch again under their own lock.
bool CloudDataset::SameEpoch(const Snapshot& snapshot) const {
  std::lock_guard lock(mutex_);
  return snapshot.epoch == epoch_;
}

std::optional<CloudError> CloudDataset::PersistOutcomeLocked() {
  if (auto problem = PersistLocked()) return CloudError{CloudErrorCode::LocalStorage, *problem};
  return std::nullopt;
}

// Keeping the records leaves epoch and revisions alone, so the same snapshot still fits a
// following ApplySync. Dropping them raises the epoch, and that snapshot is refused from then on.
std::optional<CloudError> CloudDataset::StartOver(const Snapshot& snapshot, bool keepRecords,
                                                  const std::optional<std::string>& identityId) {
  std::lock_guard lock(mutex_);
  if (snapshot.epoch != epoch_)
    return CloudError{CloudErrorCode::Canceled, "the dataset was wiped or deleted meanwhile"};
  if (identityId) state_.identityId = *identityId;
  state_.generation.clear();
  state_.lastSyncCount = 0;
  state_.pendingDelete = false;
  remoteSummary_.reset();
  if (!keepRecords) {
    state_.records.clear();
    revisions_.clear();
    ++epoch_;
  } else {
    // A deletion already synchronised means nothing to a new dataset; one not yet pushed is kept.
    std::erase_if(state_.records, [](const CloudRecord& r) { return r.IsDeleted() && !r.isModified; });
    for (auto& r : state_.records) {
      r.syncCount = 0;
      r.isModified = true;
    }
  }
  return PersistOutcomeLocked();
}

std::optional<CloudError> CloudDataset::ApplySync(const Snapshot& snapshot, const std::vector<CloudRecord>& pulled,
                                                  const std::vector<std::string>& pushed, int64_t pushedCount,
                                                  const std::optional<RemoteDatasetState>& remote,
                                                  const std::string& identityId, const std::string& deviceId) {
  std::lock_guard lock(mutex_);
  if (snapshot.epoch != epoch_)
    return CloudError{CloudErrorCode::Canceled, "the dataset was wiped or deleted meanwhile"};
  // A key without an entry counts as revision 0. If the snapshot holds revision 2 for a key and a
  // Put during the request makes it 3, the pulled value is skipped; a key first written after the
  // snapshot compares 1 with 0 and is skipped as well.
  auto unchanged = [&](const std::string& key) {
    auto now = revisions_.find(key);
    auto then = snapshot.revisions.find(key);
    return (now == revisions_.end() ? 0 : now->second) == (then == snapshot.revisions.end() ? 0 : then->second);
  };
  const auto now = Clock::now();
  for (const auto& incoming : pulled) {
    // A change made here while the request ran stays, and meets the service's on the next synchronisation.
    if (!unchanged(incoming.key)) continue;
    CloudRecord* r = FindLocked(incoming.key);
    if (r == nullptr) {
      state_.records.push_back(incoming);
      r = &state_.records.back();
    } else {
      *r = incoming;
    }
    r->isModified = false;
  }
  for (const auto& key : pushed) {
    CloudRecord* r = FindLocked(key);
    if (r == nullptr) continue;
    // Set even if the key changed again, since the service now holds the pushed version. In that
    // case isModified stays true, and the newer value goes out with the next synchronisation.
    r->syncCount = pushedCount;
    if (unchanged(key)) {
      r->isModified = false;
      r->lastModified = now;
      r->lastModifiedBy = deviceId;
    }
  }
  state_.identityId = identityId;
  state_.lastSyncTime = now;
  if (remote) {
    state_.generation = remote->generation;
    state_.lastSyncCount = remote->syncCount;
    // The two zeros never show: Metadata reads only the dates and lastModifiedBy from this
    // summary.
    remoteSummary_ = CloudDatasetMetadata{
        name_, 0, 0, remote->syncCount, remote->creationDate, remote->lastModified, remote->lastModifiedBy};
  }
  return PersistOutcomeLocked();
}

void CloudDataset::SetRemoteSummary(const RemoteDatasetState& remote) {
  std::lock_guard lock(mutex_);
  remoteSummary_ = CloudDatasetMetadata{
      name_, 0, 0, remote.syncCount, remote.creationDate, remote.lastModified, remote.lastModifiedBy};
}

void CloudDataset::ResetLocal() {
  std::lock_guard lock(mutex_);
  const auto created = Clock::now();
  state_ = LocalDatasetState{};
  state_.creationDate = created;
  revisions_.clear();
  remoteSummary_.reset();
  // Makes a synchronisation still running fail its epoch check, so it cannot bring the wiped
  // records back.
  ++epoch_;
  store_->RemoveLocal(pool_, name_);
}

void CloudDataset::Detach() {
  std::lock_guard lock(mutex_);
  core_.reset();
  // With the flag left set, a later Synchronize would return early instead of reporting Canceled
  // to onSyncFailure.
  syncQueued_ = false;
}

}  // namespace platform
