/*
 * Forwards the client's calls to a CloudSyncCore held through a shared pointer, so the work can
 * finish even when the client goes away during a job.
 */
#include "platform/services/cloud/CloudSyncClient.h"

#include "platform/services/cloud/CloudSyncCore.h"

namespace platform {

CloudSyncClient::CloudSyncClient(std::shared_ptr<CloudCredentials> credentials, CloudClientConfig config,
                                 std::shared_ptr<CloudStore> store, std::shared_ptr<CloudFaults> faults)
    : core_(std::make_shared<CloudSyncCore>(std::move(credentials), std::move(config), std::move(store),
                                            std::move(faults))) {}

// Closing is explicit because a running job may hold its own share of the core; releasing core_
// alone would then leave the core open to requests.
CloudSyncClient::~CloudSyncClient() { core_->Close(); }

std::shared_ptr<ICloudDataset> CloudSyncClient::OpenOrCreateDataset(std::string_view name, std::string* error) {
  return core_->Open(name, error);
}

std::vector<CloudDatasetMetadata> CloudSyncClient::ListDatasets() const { return core_->List(); }

void CloudSyncClient::WipeData() { core_->WipeData(); }

std::shared_ptr<CloudCredentials> CloudSyncClient::Credentials() const { return core_->credentials(); }

bool CloudSyncClient::WaitForIdle(std::chrono::milliseconds timeout) { return core_->WaitForIdle(timeout); }

}  // namespace platform
