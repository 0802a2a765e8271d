/*
 * Keeps both sides of the synchronisation in the maps of a shared FakeCloudBackend. Stores on one
 * backend see the same remote datasets, while local copies are separated by device name. The
 * backend's mutex guards single map accesses only, so a read followed by a write needs the lock
 * from LockRemote around both.
 */
#include "platform/services/cloud/MemoryCloudStore.h"

#include "platform/services/cloud/FakeCloudBackend.h"

namespace platform {
namespace {

// The length in front keeps pairs apart: pool "ab" with dataset "c" gives "2:abc", while pool "a"
// with dataset "bc" gives "1:abc".
std::string LocalKey(const std::string& pool, const std::string& dataset) {
  return std::to_string(pool.size()) + ":" + pool + dataset;
}

}  // namespace

MemoryCloudStore::MemoryCloudStore(std::shared_ptr<FakeCloudBackend> backend, std::string device)
    : backend_(std::move(backend)), device_(std::move(device)) {}

std::optional<CloudError> MemoryCloudStore::LockRemote(const DatasetAddress& address, std::chrono::milliseconds timeout,
                                                       std::unique_ptr<RemoteLock>& lock) {
  // A null lock means the timeout ran out, and becomes the same Timeout error as in the folder
  // store.
  lock = backend_->TryHoldLock(address, timeout);
  if (!lock)
    return CloudError{CloudErrorCode::Timeout, "the dataset " + address.dataset + " stayed busy with another device"};
  return std::nullopt;
}

std::optional<CloudError> MemoryCloudStore::ReadRemote(const DatasetAddress& address,
                                                       std::optional<RemoteDatasetState>& state) {
  state = backend_->Remote(address);
  return std::nullopt;
}

std::optional<CloudError> MemoryCloudStore::WriteRemote(const DatasetAddress& address,
                                                        const RemoteDatasetState& state) {
  std::lock_guard lock(backend_->mutex_);
  backend_->remote_[FakeCloudBackend::Key(address)] = state;
  return std::nullopt;
}

// Erasing a dataset that is not there does nothing and still succeeds.
std::optional<CloudError> MemoryCloudStore::DeleteRemote(const DatasetAddress& address) {
  std::lock_guard lock(backend_->mutex_);
  backend_->remote_.erase(FakeCloudBackend::Key(address));
  return std::nullopt;
}

CloudStore::LocalLoad MemoryCloudStore::ReadLocal(const std::string& pool, const std::string& dataset) {
  std::lock_guard lock(backend_->mutex_);
  LocalLoad load;
  // Indexing adds an empty entry for a device not seen before, so even this read changes the map
  // and needs the mutex.
  auto& copies = backend_->devices_[device_];
  auto it = copies.find(LocalKey(pool, dataset));
  if (it == copies.end()) return load;
  load.found = true;
  load.state = it->second;
  return load;
}

std::optional<std::string> MemoryCloudStore::WriteLocal(const std::string& pool, const std::string& dataset,
                                                        const LocalDatasetState& state) {
  std::lock_guard lock(backend_->mutex_);
  backend_->devices_[device_][LocalKey(pool, dataset)] = state;
  return std::nullopt;
}

// Memory has no file to keep for later, so the copy is simply dropped.
void MemoryCloudStore::SetAsideLocal(const std::string& pool, const std::string& dataset) {
  RemoveLocal(pool, dataset);
}

void MemoryCloudStore::RemoveLocal(const std::string& pool, const std::string& dataset) {
  std::lock_guard lock(backend_->mutex_);
  backend_->devices_[device_].erase(LocalKey(pool, dataset));
}

std::vector<std::string> MemoryCloudStore::ListLocal(const std::string& pool) {
  std::lock_guard lock(backend_->mutex_);
  std::vector<std::string> names;
  // With an empty dataset name the key is exactly the pool's prefix. Pool "a" gives "1:a", which
  // does not match "2:abc" of pool "ab"; what follows the prefix is the dataset name.
  const std::string prefix = LocalKey(pool, "");
  for (const auto& [key, state] : backend_->devices_[device_]) {
    if (key.starts_with(prefix)) names.push_back(key.substr(prefix.size()));
  }
  return names;
}

}  // namespace platform
