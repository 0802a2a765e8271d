#pragma once

// The fake's service and devices in memory. It outlives the clients made on
// it, so a client made again (or a second device) finds what was stored; a
// test changes the service's side directly to play another device.

#include "platform/services/cloud/CloudStore.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class FakeCloudBackend : public std::enable_shared_from_this<FakeCloudBackend> {
 public:
  // A dataset's lock: held or not, by whichever thread; waited for with a time-out.
  struct DatasetLock {
    std::mutex mutex;
    std::condition_variable released;
    bool held = false;
  };

  static std::shared_ptr<FakeCloudBackend> Create() {
    return std::shared_ptr<FakeCloudBackend>(new FakeCloudBackend());
  }

  // The store one device uses; its device id is the name.
  std::shared_ptr<CloudStore> DeviceStore(const std::string& device);

  bool HasRemoteDataset(const DatasetAddress& address) const;
  std::optional<RemoteDatasetState> Remote(const DatasetAddress& address) const;
  // nullopt for a missing or removed record.
  std::optional<std::string> RemoteValue(const DatasetAddress& address, std::string_view key) const;
  // Changes one record as another device's synchronisation would (the
  // dataset's version goes up by one; the dataset is made when missing).
  void PutRemoteRecord(const DatasetAddress& address, const std::string& key, std::optional<std::string> value,
                       const std::string& byDevice = "another-device");
  void DeleteRemoteDataset(const DatasetAddress& address);
  // Holds the dataset's lock as a busy device would, until the result is destroyed.
  std::unique_ptr<CloudStore::RemoteLock> HoldLock(const DatasetAddress& address);
  // The same for a synchronisation: nullptr when not had within the time.
  std::unique_ptr<CloudStore::RemoteLock> TryHoldLock(const DatasetAddress& address, std::chrono::milliseconds timeout);

 private:
  friend class MemoryCloudStore;
  FakeCloudBackend() = default;

  static std::string Key(const DatasetAddress& address);
  std::shared_ptr<DatasetLock> LockOf(const DatasetAddress& address);

  mutable std::mutex mutex_;
  std::map<std::string, RemoteDatasetState> remote_;
  std::map<std::string, std::shared_ptr<DatasetLock>> locks_;
  std::map<std::string, std::map<std::string, LocalDatasetState>> devices_;  // device -> pool "/" dataset -> copy
};

}  // namespace platform
