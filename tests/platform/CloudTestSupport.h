/*
 * Links what happens on a client's thread to the thread of the test. The credentials answer with
 * values the test can change between requests, and the recorder turns each dataset callback into a
 * short string that the test can wait for and compare. Both guard their shared data with a mutex;
 * only the recorder's three answer settings are read without one, so they have to be set before a
 * synchronisation starts.
 */
#pragma once

// Helpers for the cloud service tests: credentials whose identity the test
// chooses (as a game's developer-authenticated credentials would answer), and
// a recorder of dataset callbacks that a test can wait on.

#include "platform/services/cloud/CloudCredentials.h"
#include "platform/services/cloud/ICloudDataset.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace platform::testsupport {

inline constexpr const char* kTestPool = "eu-west-1:0f6a3c1e-5b7d-4e21-9a44-kelvardtest";

// Answers a refresh with whatever identity and token are set at that moment. A token is present
// from the start, so a test has to clear it to act out a login without one.
class TestIdentity : public CloudCredentials {
 public:
  explicit TestIdentity(std::string identityId, std::string pool = kTestPool)
      : CloudCredentials(std::move(pool), "eu-west-1"), identityId_(std::move(identityId)) {}

  void SetIdentity(std::string identityId) {
    std::lock_guard lock(mutex_);
    identityId_ = std::move(identityId);
  }
  void SetToken(std::string token) {
    std::lock_guard lock(mutex_);
    token_ = std::move(token);
  }
  // The counter is atomic so that it can be read here without the mutex, which a const method
  // couldn't lock as it isn't mutable.
  int Refreshes() const { return refreshes_; }

 protected:
  CloudIdentityState RefreshIdentity() override {
    ++refreshes_;
    // The strings are copied under the lock because a test may be replacing them on its own
    // thread.
    std::lock_guard lock(mutex_);
    return {identityId_, "accounts.kelvard", token_, false};
  }

 private:
  std::mutex mutex_;
  std::string identityId_;
  std::string token_ = "identity-token";
  std::atomic<int> refreshes_{0};
};

// What the dataset reported, in order: "success", "failure:<Code>",
// "conflict", "deleted", "merged".
class SyncEvents {
 public:
  // Remote and Local settle every reported conflict the same way; Decline returns false without
  // calling Resolve.
  enum class Resolution { Remote, Local, Decline };

  Resolution resolution = Resolution::Remote;
  bool keepOnDelete = false;
  bool acceptMerge = true;

  // The callbacks capture this, so the recorder must stay at its address and outlive every dataset
  // that holds them.
  CloudDatasetCallbacks Callbacks() {
    CloudDatasetCallbacks c;
    c.onSyncSuccess = [this](ICloudDataset&) { Add("success"); };
    c.onSyncFailure = [this](ICloudDataset&, const CloudError& e) {
      {
        // Stored before the event is added, so that a test woken by the event finds the error
        // already there. The inner block ends the lock first, because Add takes the same mutex and
        // it isn't recursive.
        std::lock_guard lock(mutex_);
        lastError_ = e;
      }
      Add("failure:" + std::string(CloudError::CodeName(e.code)));
    };
    c.onSyncConflict = [this](ICloudDataset& dataset, const std::vector<SyncConflict>& conflicts) {
      {
        std::lock_guard lock(mutex_);
        conflicts_ = conflicts;
      }
      Add("conflict");
      if (resolution == Resolution::Decline) return false;
      std::vector<CloudRecord> resolved;
      for (const auto& c : conflicts)
        resolved.push_back(resolution == Resolution::Remote ? c.ResolveWithRemoteRecord() : c.ResolveWithLocalRecord());
      // The result of Resolve becomes the answer, so records the dataset refuses count as an
      // unsettled conflict.
      return dataset.Resolve(resolved);
    };
    c.onDatasetDeleted = [this](ICloudDataset&) {
      Add("deleted");
      return keepOnDelete;
    };
    c.onDatasetMerged = [this](ICloudDataset&, const std::vector<std::string>& names) {
      {
        std::lock_guard lock(mutex_);
        mergedNames_ = names;
      }
      Add("merged");
      return acceptMerge;
    };
    return c;
  }

  // Waits until `count` events in all have arrived (bounded, so a lost
  // callback fails the test instead of hanging it).
  bool WaitFor(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    std::unique_lock lock(mutex_);
    // Counts from the recorder's beginning, not from the call, and returns false on a timeout.
    return changed_.wait_for(lock, timeout, [&] { return events_.size() >= count; });
  }
  // Waits for an ending event (success or failure) after the ones seen so far.
  std::vector<std::string> SyncAndWait(ICloudDataset& dataset) {
    // Taken before the call, because the callbacks may run before Synchronize returns. After a
    // timeout the caller gets whatever did arrive, and its comparison fails.
    const size_t before = Count();
    dataset.Synchronize();
    WaitForEnd(before);
    return Since(before);
  }
  void WaitForEnd(size_t after, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    std::unique_lock lock(mutex_);
    // "conflict", "deleted" and "merged" don't end the wait. With after at 1, the events success,
    // conflict keep it waiting until a further success or failure arrives.
    changed_.wait_for(lock, timeout, [&] {
      for (size_t i = after; i < events_.size(); ++i)
        if (events_[i] == "success" || events_[i].starts_with("failure:")) return true;
      return false;
    });
  }

  size_t Count() const {
    std::lock_guard lock(mutex_);
    return events_.size();
  }
  std::vector<std::string> Since(size_t index) const {
    std::lock_guard lock(mutex_);
    // An index beyond the end is clamped and gives an empty list.
    return std::vector<std::string>(events_.begin() + static_cast<std::ptrdiff_t>(std::min(index, events_.size())),
                                    events_.end());
  }
  // Returns a copy of the latest set; a later conflict callback replaces it.
  std::vector<SyncConflict> Conflicts() const {
    std::lock_guard lock(mutex_);
    return conflicts_;
  }
  std::optional<CloudError> LastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
  }
  std::vector<std::string> MergedNames() const {
    std::lock_guard lock(mutex_);
    return mergedNames_;
  }
  // True when every callback so far ran off the thread that made the recorder.
  bool AllOffThread() const {
    std::lock_guard lock(mutex_);
    return offThread_;
  }

 private:
  void Add(std::string event) {
    std::lock_guard lock(mutex_);
    // One callback on the owner's thread clears the flag for good. It starts as true, so a
    // recorder without events also reports true.
    if (std::this_thread::get_id() == owner_) offThread_ = false;
    events_.push_back(std::move(event));
    changed_.notify_all();
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
  std::vector<SyncConflict> conflicts_;
  std::vector<std::string> mergedNames_;
  std::optional<CloudError> lastError_;
  std::thread::id owner_ = std::this_thread::get_id();
  bool offThread_ = true;
};

}  // namespace platform::testsupport
