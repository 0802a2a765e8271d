#pragma once

// Where a sync client keeps things: the service's side (one dataset per pool,
// identity and name, changed only under its lock) and this device's copies.
// The folder store is the embedded default; the memory store backs the fake.

#include "platform/services/cloud/CloudError.h"
#include "platform/services/cloud/ICloudDataset.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The service's copy of a dataset.
struct RemoteDatasetState {
  std::string generation;  // new each time the dataset is created, so one deleted and made again is told apart
  int64_t syncCount = 0;   // raised by every synchronisation that changes it
  std::chrono::system_clock::time_point creationDate{};
  std::chrono::system_clock::time_point lastModified{};
  std::string lastModifiedBy;
  std::vector<CloudRecord> records;
};

// This device's copy of a dataset.
struct LocalDatasetState {
  std::string identityId;  // the identity it was last synchronised as; "" before that
  std::string generation;  // the service's dataset it mirrors; "" before the first synchronisation
  int64_t lastSyncCount = 0;
  std::chrono::system_clock::time_point lastSyncTime{};
  std::chrono::system_clock::time_point creationDate{};
  bool pendingDelete = false;  // the service's dataset is to be deleted at the next synchronisation
  std::vector<CloudRecord> records;
};

struct DatasetAddress {
  std::string pool;
  std::string identity;
  std::string dataset;
};

class CloudStore {
 public:
  // Held while a synchronisation reads and changes the service's dataset.
  class RemoteLock {
   public:
    virtual ~RemoteLock() = default;
  };

  struct LocalLoad {
    bool found = false;
    LocalDatasetState state;
    std::string problem;  // not empty: the copy exists but cannot be read
  };

  virtual ~CloudStore() = default;

  // Timeout when another device holds the lock for longer than `timeout`.
  virtual std::optional<CloudError> LockRemote(const DatasetAddress& address, std::chrono::milliseconds timeout,
                                               std::unique_ptr<RemoteLock>& lock) = 0;
  // `state` is nullopt when the service has no such dataset.
  virtual std::optional<CloudError> ReadRemote(const DatasetAddress& address,
                                               std::optional<RemoteDatasetState>& state) = 0;
  virtual std::optional<CloudError> WriteRemote(const DatasetAddress& address, const RemoteDatasetState& state) = 0;
  virtual std::optional<CloudError> DeleteRemote(const DatasetAddress& address) = 0;

  virtual LocalLoad ReadLocal(const std::string& pool, const std::string& dataset) = 0;
  // A problem in one line, nullopt when written.
  virtual std::optional<std::string> WriteLocal(const std::string& pool, const std::string& dataset,
                                                const LocalDatasetState& state) = 0;
  // Keeps an unreadable copy out of the way, so a new one can be written.
  virtual void SetAsideLocal(const std::string& pool, const std::string& dataset) = 0;
  virtual void RemoveLocal(const std::string& pool, const std::string& dataset) = 0;
  virtual std::vector<std::string> ListLocal(const std::string& pool) = 0;
  // This device's id, the same on every call and across runs.
  virtual std::string DeviceId() = 0;
};

}  // namespace platform
