#pragma once

#include "platform/services/cloud/CloudFaults.h"
#include "platform/services/cloud/CloudStore.h"
#include "platform/services/cloud/ICloudSyncClient.h"

#include <chrono>
#include <memory>

namespace platform {

class CloudSyncCore;

// The sync client over a store: datasets kept on this device and one
// background thread that runs their synchronisations and calls their
// callbacks. Destroying the client drops the requests not yet answered
// (their callbacks never come) and leaves its datasets refusing requests.
class CloudSyncClient : public ICloudSyncClient {
 public:
  CloudSyncClient(std::shared_ptr<CloudCredentials> credentials, CloudClientConfig config,
                  std::shared_ptr<CloudStore> store, std::shared_ptr<CloudFaults> faults = nullptr);
  ~CloudSyncClient() override;
  CloudSyncClient(const CloudSyncClient&) = delete;
  CloudSyncClient& operator=(const CloudSyncClient&) = delete;

  std::shared_ptr<ICloudDataset> OpenOrCreateDataset(std::string_view name, std::string* error = nullptr) override;
  std::vector<CloudDatasetMetadata> ListDatasets() const override;
  void WipeData() override;
  std::shared_ptr<CloudCredentials> Credentials() const override;

  // True once every queued request has been answered (a hung or offline
  // request of the fake is not queued), false when the time runs out first.
  bool WaitForIdle(std::chrono::milliseconds timeout = std::chrono::seconds(30));

 protected:
  const std::shared_ptr<CloudSyncCore>& core() const { return core_; }

 private:
  std::shared_ptr<CloudSyncCore> core_;
};

}  // namespace platform
