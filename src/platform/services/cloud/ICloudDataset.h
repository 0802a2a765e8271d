#pragma once

// One key-value dataset of the cloud identity: string records kept on this
// device and synchronised with the service on request. Reads and writes touch
// only this device's copy (written through to disk at once); Synchronize
// exchanges changes with the service and reports through the callbacks, on a
// background thread.

#include "platform/services/cloud/CloudError.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct CloudRecord {
  std::string key;
  std::optional<std::string> value;  // nullopt once removed
  // The service's version of the record this one is based on (0: never synchronised).
  int64_t syncCount = 0;
  std::chrono::system_clock::time_point lastModified{};        // last change, on the service or here
  std::chrono::system_clock::time_point deviceLastModified{};  // last change on the device that made it
  std::string lastModifiedBy;                                  // that device's id
  bool isModified = false;                                     // changed here since the last synchronisation

  bool IsDeleted() const { return !value.has_value(); }
  bool operator==(const CloudRecord&) const = default;
};

// A record changed both here and on the service since they last agreed.
struct SyncConflict {
  std::string key;
  CloudRecord localRecord;
  CloudRecord remoteRecord;

  // The records to hand to ICloudDataset::Resolve.
  CloudRecord ResolveWithRemoteRecord() const {
    CloudRecord r = remoteRecord;
    r.isModified = false;
    return r;
  }
  CloudRecord ResolveWithLocalRecord() const { return ResolveWithValue(localRecord.value); }
  CloudRecord ResolveWithValue(std::optional<std::string> value) const {
    CloudRecord r = localRecord;
    r.value = std::move(value);
    r.syncCount = remoteRecord.syncCount;
    r.isModified = true;
    return r;
  }
};

struct CloudDatasetMetadata {
  std::string datasetName;
  int64_t recordCount = 0;       // records not removed
  int64_t storageSizeBytes = 0;  // their keys and values
  int64_t lastSyncCount = 0;     // the service's version at the last synchronisation
  std::chrono::system_clock::time_point creationDate{};
  std::chrono::system_clock::time_point lastModified{};
  std::string lastModifiedBy;
};

class ICloudDataset;

// Every callback runs on the client's background thread, one at a time per
// client; a callback may call the dataset (Resolve, Get, Put, Synchronize).
struct CloudDatasetCallbacks {
  std::function<void(ICloudDataset&)> onSyncSuccess;
  std::function<void(ICloudDataset&, const CloudError&)> onSyncFailure;
  // Resolve the conflicts with ICloudDataset::Resolve and answer true to go
  // on; false (or no callback) ends the synchronisation with a Canceled failure.
  std::function<bool(ICloudDataset&, const std::vector<SyncConflict>&)> onSyncConflict;
  // The service no longer holds the dataset this device mirrored. True keeps
  // this device's records and stores them as a new dataset; false (or no
  // callback) removes them here too, and the synchronisation ends there.
  std::function<bool(ICloudDataset&)> onDatasetDeleted;
  // This device's copy was kept for another identity (the names are
  // "<dataset>.<that identity>"). True merges its records into the current
  // identity's dataset (conflicts are reported as usual); false (or no
  // callback) ends the synchronisation with a Canceled failure.
  std::function<bool(ICloudDataset&, const std::vector<std::string>&)> onDatasetMerged;
};

class ICloudDataset {
 public:
  virtual ~ICloudDataset() = default;

  virtual std::string Name() const = 0;
  // The value, nullopt when there is no such record or it was removed.
  virtual std::optional<std::string> Get(std::string_view key) const = 0;
  // The record with its metadata, removed ones too.
  virtual std::optional<CloudRecord> GetRecord(std::string_view key) const = 0;
  virtual std::vector<CloudRecord> GetAllRecords() const = 0;

  // False (and *error) for a key of 0 or more than 1024 bytes, a value larger
  // than the dataset may hold, or a device copy that cannot be written (the
  // change is then kept in memory and still synchronised). Putting the value
  // a record already has changes nothing.
  virtual bool Put(std::string_view key, std::string_view value, std::string* error = nullptr) = 0;
  virtual bool Remove(std::string_view key, std::string* error = nullptr) = 0;
  // Takes the records chosen for conflicts (SyncConflict::ResolveWith...).
  virtual bool Resolve(const std::vector<CloudRecord>& records, std::string* error = nullptr) = 0;

  virtual CloudDatasetMetadata Metadata() const = 0;
  // Reads the service's metadata of the dataset; `done` runs on the background thread.
  virtual void RefreshDatasetMetadataAsync(std::function<void(std::optional<CloudError>)> done) = 0;

  // Queues a synchronisation; a second request while one is still queued is
  // the same request.
  virtual void Synchronize() = 0;
  // The same, but waits for the network instead of failing without one.
  virtual void SynchronizeOnConnectivity() = 0;
  // Removes every record here; the next synchronisation deletes the dataset
  // on the service. Records put afterwards start a new dataset.
  virtual void Delete() = 0;

  virtual void SetCallbacks(CloudDatasetCallbacks callbacks) = 0;
  virtual void ClearAllCallbacks() = 0;
};

}  // namespace platform
