#pragma once

// The sync client for tests: the same synchronisation as the embedded
// default over a FakeCloudBackend in memory, plus a service that can be told
// to fail, to hang (never answer until released), or to lose its network.
// Conflicts and deleted datasets come from changing the backend's side
// (PutRemoteRecord, DeleteRemoteDataset) or from a second device on the same
// backend. Callbacks arrive on the client's background thread.

#include "platform/services/cloud/CloudSyncClient.h"
#include "platform/services/cloud/FakeCloudBackend.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {

class FakeCloudSyncClient : public CloudSyncClient {
 public:
  explicit FakeCloudSyncClient(std::shared_ptr<CloudCredentials> credentials,
                               std::shared_ptr<FakeCloudBackend> backend = FakeCloudBackend::Create(),
                               std::string device = "device-1", CloudClientConfig config = {});

  // The next `count` synchronisations fail with the error.
  void FailNextSyncs(CloudError error, int count = 1);
  // Every synchronisation fails with the error, until called with nullopt.
  void FailAllSyncs(std::optional<CloudError> error);
  // The next `count` synchronisations never answer until released.
  void HangNextSyncs(int count = 1);
  size_t HungRequestCount() const;
  // Lets the hung requests go on now (a late answer).
  void ReleaseHungRequests();
  // Offline: Synchronize fails with a Network error and
  // SynchronizeOnConnectivity waits; going online runs the waiting requests.
  void SetOnline(bool online);
  // Synchronisations begun (failed and hung ones too).
  int SyncRequestCount() const;

  const std::shared_ptr<FakeCloudBackend>& Backend() const { return backend_; }
  // The service's address of a dataset of the identity the credentials hold now.
  DatasetAddress AddressOf(const std::string& dataset) const;

 private:
  class Faults;
  FakeCloudSyncClient(std::shared_ptr<CloudCredentials> credentials, std::shared_ptr<FakeCloudBackend> backend,
                      std::string device, CloudClientConfig config, std::shared_ptr<Faults> faults);

  std::shared_ptr<FakeCloudBackend> backend_;
  std::shared_ptr<Faults> faults_;
};

}  // namespace platform
