/*
 * Builds a sync client whose service is a FakeCloudBackend and whose network faults a test can
 * script. The test's calls set counters and flags in a Faults object, and the core consults that
 * same object from its worker thread, so its mutex guards all of its state. Stored functions are
 * moved out and run after the mutex is released.
 */
#include "platform/services/cloud/FakeCloudSyncClient.h"

#include <mutex>
#include <vector>

namespace platform {

class FakeCloudSyncClient::Faults : public CloudFaults {
 public:
  Decision OnSyncRequest(const std::string&) override {
    std::lock_guard lock(mutex_);
    ++requests_;
    // Counted failures come first, then the standing failure, then hangs. With two failures and
    // one hang planned, requests one and two fail, the third hangs and the fourth goes through.
    if (failNext_ > 0) {
      --failNext_;
      return {Action::Fail, failNextError_};
    }
    if (failAll_) return {Action::Fail, *failAll_};
    if (hangNext_ > 0) {
      --hangNext_;
      return {Action::Hang, {}};
    }
    return {};
  }

  bool IsOffline() const override {
    std::lock_guard lock(mutex_);
    return offline_;
  }

  void Park(std::function<void()> resume) override {
    std::lock_guard lock(mutex_);
    hung_.push_back(std::move(resume));
  }

  void WaitForConnectivity(std::function<void()> run) override {
    {
      // The test and the insertion share one lock, so SetOnline cannot empty the list between them
      // and leave this request waiting.
      std::lock_guard lock(mutex_);
      if (offline_) {
        waiting_.push_back(std::move(run));
        return;
      }
    }
    run();
  }

  void FailNext(CloudError error, int count) {
    std::lock_guard lock(mutex_);
    // A new call replaces the earlier plan rather than adding to it: a count of 2 followed by a
    // count of 1 leaves one failure.
    failNextError_ = std::move(error);
    failNext_ = count;
  }
  void FailAll(std::optional<CloudError> error) {
    std::lock_guard lock(mutex_);
    failAll_ = std::move(error);
  }
  void HangNext(int count) {
    std::lock_guard lock(mutex_);
    hangNext_ = count;
  }
  size_t HungCount() const {
    std::lock_guard lock(mutex_);
    return hung_.size();
  }
  void ReleaseHung() {
    std::vector<std::function<void()>> hung;
    {
      std::lock_guard lock(mutex_);
      // Swapping empties the list, so each request is resumed once, and one that hangs meanwhile
      // waits for the next release.
      hung.swap(hung_);
    }
    for (auto& resume : hung) resume();
  }
  void SetOnline(bool online) {
    std::vector<std::function<void()>> waiting;
    {
      std::lock_guard lock(mutex_);
      offline_ = !online;
      // Going offline leaves the waiting requests in place.
      if (online) waiting.swap(waiting_);
    }
    for (auto& run : waiting) run();
  }
  int Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  mutable std::mutex mutex_;
  int requests_ = 0;
  int failNext_ = 0;
  CloudError failNextError_;
  // Empty when no standing failure is set.
  std::optional<CloudError> failAll_;
  int hangNext_ = 0;
  bool offline_ = false;
  std::vector<std::function<void()>> hung_;
  std::vector<std::function<void()>> waiting_;
};

// Delegates so that one Faults object can be made first and then given to both the base class and
// faults_. A null backend is replaced by a new one.
FakeCloudSyncClient::FakeCloudSyncClient(std::shared_ptr<CloudCredentials> credentials,
                                         std::shared_ptr<FakeCloudBackend> backend, std::string device,
                                         CloudClientConfig config)
    : FakeCloudSyncClient(std::move(credentials), backend ? backend : FakeCloudBackend::Create(), std::move(device),
                          std::move(config), std::make_shared<Faults>()) {}

// The base class is initialised before the members, so backend is still valid for DeviceStore and
// faults is copied before being moved.
FakeCloudSyncClient::FakeCloudSyncClient(std::shared_ptr<CloudCredentials> credentials,
                                         std::shared_ptr<FakeCloudBackend> backend, std::string device,
                                         CloudClientConfig config, std::shared_ptr<Faults> faults)
    : CloudSyncClient(std::move(credentials), std::move(config), backend->DeviceStore(device), faults),
      backend_(std::move(backend)),
      faults_(std::move(faults)) {}

void FakeCloudSyncClient::FailNextSyncs(CloudError error, int count) { faults_->FailNext(std::move(error), count); }

void FakeCloudSyncClient::FailAllSyncs(std::optional<CloudError> error) { faults_->FailAll(std::move(error)); }

void FakeCloudSyncClient::HangNextSyncs(int count) { faults_->HangNext(count); }

size_t FakeCloudSyncClient::HungRequestCount() const { return faults_->HungCount(); }

void FakeCloudSyncClient::ReleaseHungRequests() { faults_->ReleaseHung(); }

void FakeCloudSyncClient::SetOnline(bool online) { faults_->SetOnline(online); }

int FakeCloudSyncClient::SyncRequestCount() const { return faults_->Requests(); }

// The identity is the one cached at the time of the call, so an address taken before the identity
// changes does not follow it.
DatasetAddress FakeCloudSyncClient::AddressOf(const std::string& dataset) const {
  const auto credentials = Credentials();
  return DatasetAddress{credentials->IdentityPoolId(), credentials->CachedIdentityId(), dataset};
}

}  // namespace platform
