/*
 * Plays the sync service in memory for several devices. The stores from DeviceStore share this
 * object, and datasets are found by a key built from pool, identity and name. Two levels of
 * locking apply: mutex_ guards the maps for short accesses, while a DatasetLock marks one dataset
 * as busy for a whole exchange. The dataset's lock is taken first and mutex_ after it.
 */
#include "platform/services/cloud/FakeCloudBackend.h"

#include "platform/crypto/Crypto.h"
#include "platform/services/cloud/MemoryCloudStore.h"

#include <algorithm>

namespace platform {
namespace {

// Clears the held flag when destroyed, which may happen on another thread than the one that took
// the lock. Its share of the DatasetLock keeps that alive even if the backend is gone.
class HeldLock : public CloudStore::RemoteLock {
 public:
  explicit HeldLock(std::shared_ptr<FakeCloudBackend::DatasetLock> lock) : lock_(std::move(lock)) {}
  ~HeldLock() override {
    {
      std::lock_guard guard(lock_->mutex);
      lock_->held = false;
    }
    // One waiter is enough to wake, since only one can take the lock.
    lock_->released.notify_one();
  }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  std::shared_ptr<FakeCloudBackend::DatasetLock> lock_;
};

}  // namespace

// Pool "ab", identity "c" and dataset "d" give "2:ab1:cd", while "a", "bc" and "d" give
// "1:a2:bcd"; joined plainly, both would be "abcd".
std::string FakeCloudBackend::Key(const DatasetAddress& address) {
  // Lengths first, so no choice of names can make two addresses one.
  return std::to_string(address.pool.size()) + ":" + address.pool + std::to_string(address.identity.size()) + ":" +
         address.identity + address.dataset;
}

std::shared_ptr<CloudStore> FakeCloudBackend::DeviceStore(const std::string& device) {
  return std::make_shared<MemoryCloudStore>(shared_from_this(), device);
}

std::shared_ptr<FakeCloudBackend::DatasetLock> FakeCloudBackend::LockOf(const DatasetAddress& address) {
  std::lock_guard lock(mutex_);
  auto& m = locks_[Key(address)];
  if (!m) m = std::make_shared<DatasetLock>();
  return m;
}

bool FakeCloudBackend::HasRemoteDataset(const DatasetAddress& address) const {
  std::lock_guard lock(mutex_);
  return remote_.contains(Key(address));
}

std::optional<RemoteDatasetState> FakeCloudBackend::Remote(const DatasetAddress& address) const {
  std::lock_guard lock(mutex_);
  auto it = remote_.find(Key(address));
  if (it == remote_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> FakeCloudBackend::RemoteValue(const DatasetAddress& address, std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto it = remote_.find(Key(address));
  if (it == remote_.end()) return std::nullopt;
  for (const auto& r : it->second.records)
    if (r.key == key) return r.value;
  return std::nullopt;
}

void FakeCloudBackend::PutRemoteRecord(const DatasetAddress& address, const std::string& key,
                                       std::optional<std::string> value, const std::string& byDevice) {
  // Waited for before mutex_ is taken. Waiting with mutex_ held would block the whole backend, and
  // LockOf needs that mutex itself.
  auto held = HoldLock(address);
  std::lock_guard lock(mutex_);
  auto [it, created] = remote_.try_emplace(Key(address));
  RemoteDatasetState& state = it->second;
  const auto now = std::chrono::system_clock::now();
  if (created) {
    state.generation = NewGuid();
    state.creationDate = now;
  }
  // The record takes the dataset's new version: from 4, both become 5, so a device whose record is
  // at 4 sees a newer one.
  state.syncCount += 1;
  state.lastModified = now;
  state.lastModifiedBy = byDevice;
  CloudRecord record{key, std::move(value), state.syncCount, now, now, byDevice, false};
  auto existing =
      std::find_if(state.records.begin(), state.records.end(), [&](const CloudRecord& r) { return r.key == key; });
  if (existing == state.records.end()) {
    state.records.push_back(std::move(record));
  } else {
    *existing = std::move(record);
  }
}

void FakeCloudBackend::DeleteRemoteDataset(const DatasetAddress& address) {
  auto held = HoldLock(address);
  std::lock_guard lock(mutex_);
  remote_.erase(Key(address));
}

std::unique_ptr<CloudStore::RemoteLock> FakeCloudBackend::HoldLock(const DatasetAddress& address) {
  auto m = LockOf(address);
  std::unique_lock guard(m->mutex);
  m->released.wait(guard, [&] { return !m->held; });
  m->held = true;
  guard.unlock();
  return std::make_unique<HeldLock>(std::move(m));
}

std::unique_ptr<CloudStore::RemoteLock> FakeCloudBackend::TryHoldLock(const DatasetAddress& address,
                                                                      std::chrono::milliseconds timeout) {
  auto m = LockOf(address);
  std::unique_lock guard(m->mutex);
  // On a time-out the flag is left alone, as it belongs to the current holder.
  if (!m->released.wait_for(guard, timeout, [&] { return !m->held; })) return nullptr;
  m->held = true;
  guard.unlock();
  return std::make_unique<HeldLock>(std::move(m));
}

}  // namespace platform
