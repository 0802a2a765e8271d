#pragma once

#include "platform/services/cloud/CloudStore.h"
#include "platform/services/cloud/ICloudDataset.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace platform {

class CloudSyncCore;

// A dataset of a CloudSyncClient: this device's copy in memory, written
// through to the store on every change. The client's background thread reads
// and updates it during a synchronisation through the members below the
// interface; every member takes the dataset's lock, and callbacks are never
// called with it held.
class CloudDataset : public ICloudDataset, public std::enable_shared_from_this<CloudDataset> {
 public:
  CloudDataset(std::string name, std::string pool, std::shared_ptr<CloudStore> store, std::weak_ptr<CloudSyncCore> core,
               size_t maxBytes, LocalDatasetState state);

  std::string Name() const override { return name_; }
  std::optional<std::string> Get(std::string_view key) const override;
  std::optional<CloudRecord> GetRecord(std::string_view key) const override;
  std::vector<CloudRecord> GetAllRecords() const override;
  bool Put(std::string_view key, std::string_view value, std::string* error = nullptr) override;
  bool Remove(std::string_view key, std::string* error = nullptr) override;
  bool Resolve(const std::vector<CloudRecord>& records, std::string* error = nullptr) override;
  CloudDatasetMetadata Metadata() const override;
  void RefreshDatasetMetadataAsync(std::function<void(std::optional<CloudError>)> done) override;
  void Synchronize() override;
  void SynchronizeOnConnectivity() override;
  void Delete() override;
  void SetCallbacks(CloudDatasetCallbacks callbacks) override;
  void ClearAllCallbacks() override;

  // ---- for the client ----
  struct Snapshot {
    LocalDatasetState state;
    std::unordered_map<std::string, uint64_t> revisions;
    uint64_t epoch = 0;
  };
  Snapshot TakeSnapshot() const;
  CloudDatasetCallbacks Callbacks() const;
  // A synchronisation has begun: a new request queues another one.
  void MarkSyncStarted();
  // False when the copy was wiped or deleted since the snapshot.
  bool SameEpoch(const Snapshot& snapshot) const;

  // Leaves the service's dataset this copy mirrored: keeps the records as new
  // changes (or drops them) and forgets the pending delete; with an identity,
  // the copy belongs to that one from now on.
  std::optional<CloudError> StartOver(const Snapshot& snapshot, bool keepRecords,
                                      const std::optional<std::string>& identityId = std::nullopt);
  // Takes the outcome of a synchronisation: the records pulled from the
  // service, the keys pushed to it as version `pushedCount`, and the
  // service's dataset as it now stands (nullopt when there is none).
  std::optional<CloudError> ApplySync(const Snapshot& snapshot, const std::vector<CloudRecord>& pulled,
                                      const std::vector<std::string>& pushed, int64_t pushedCount,
                                      const std::optional<RemoteDatasetState>& remote, const std::string& identityId,
                                      const std::string& deviceId);
  void SetRemoteSummary(const RemoteDatasetState& remote);
  // The client wiped this device's datasets.
  void ResetLocal();
  // The client is gone; requests are refused from now on.
  void Detach();

 private:
  CloudRecord* FindLocked(std::string_view key);
  const CloudRecord* FindLocked(std::string_view key) const;
  bool ChangeLocked(std::string_view key, std::optional<std::string> value, std::string* error);
  std::optional<std::string> PersistLocked();
  std::optional<CloudError> PersistOutcomeLocked();
  void QueueSync(bool waitForConnectivity);

  const std::string name_;
  const std::string pool_;
  const std::shared_ptr<CloudStore> store_;
  const size_t maxBytes_;

  mutable std::mutex mutex_;
  std::weak_ptr<CloudSyncCore> core_;
  LocalDatasetState state_;
  std::unordered_map<std::string, uint64_t> revisions_;
  uint64_t epoch_ = 0;
  bool syncQueued_ = false;
  CloudDatasetCallbacks callbacks_;
  std::optional<CloudDatasetMetadata> remoteSummary_;
};

}  // namespace platform
