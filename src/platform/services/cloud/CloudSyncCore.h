#pragma once

#include "platform/services/cloud/CloudDataset.h"
#include "platform/services/cloud/CloudFaults.h"
#include "platform/services/cloud/CloudStore.h"
#include "platform/services/cloud/CloudWorker.h"
#include "platform/services/cloud/ICloudSyncClient.h"

#include <map>
#include <memory>
#include <mutex>

namespace platform {

// The working part of a CloudSyncClient, shared with its background jobs so
// that a job finishing after the client is gone still has what it uses.
//
// A synchronisation, on the background thread:
//  1. the credentials establish the identity (a refused one fails the request);
//  2. a copy kept for another identity is offered for merging;
//  3. under the service's lock for the dataset: a pending delete is carried
//     out; a dataset the service no longer holds is reported as deleted; the
//     records that changed on both sides since they last agreed are reported
//     as conflicts (the lock is let go while callbacks run, and the round
//     starts again once they are resolved, three rounds at most); otherwise
//     the service's changes are pulled, this device's changes are pushed as
//     the dataset's next version, and the copy here records the outcome.
class CloudSyncCore : public std::enable_shared_from_this<CloudSyncCore> {
 public:
  CloudSyncCore(std::shared_ptr<CloudCredentials> credentials, CloudClientConfig config,
                std::shared_ptr<CloudStore> store, std::shared_ptr<CloudFaults> faults);
  ~CloudSyncCore();

  std::shared_ptr<CloudDataset> Open(std::string_view name, std::string* error);
  std::vector<CloudDatasetMetadata> List() const;
  void WipeData();
  bool WaitForIdle(std::chrono::milliseconds timeout);
  // Refuses requests from now on, drops the queued ones and stops the thread.
  void Close();

  // False once closed.
  bool QueueSync(const std::shared_ptr<CloudDataset>& dataset, bool waitForConnectivity);
  bool QueueMetadataRefresh(const std::shared_ptr<CloudDataset>& dataset,
                            std::function<void(std::optional<CloudError>)> done);

  const std::shared_ptr<CloudCredentials>& credentials() const { return credentials_; }
  const CloudClientConfig& config() const { return config_; }
  const std::shared_ptr<CloudStore>& store() const { return store_; }

  static bool ValidDatasetName(std::string_view name);

 private:
  void RunSync(const std::shared_ptr<CloudDataset>& dataset);
  void Synchronise(const std::shared_ptr<CloudDataset>& dataset);
  void Fail(CloudDataset& dataset, const CloudError& error);
  void Succeed(CloudDataset& dataset);
  void Note(const std::string& line) const;
  template <class Fn>
  std::optional<CloudError> WithRetries(Fn&& request);

  const std::shared_ptr<CloudCredentials> credentials_;
  const CloudClientConfig config_;
  const std::shared_ptr<CloudStore> store_;
  const std::shared_ptr<CloudFaults> faults_;

  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<CloudDataset>, std::less<>> datasets_;
  bool closed_ = false;

  CloudWorker worker_{"CloudSync"};
};

}  // namespace platform
