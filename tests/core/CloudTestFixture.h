#pragma once

// A run whose cloud save talks to the fake service: a controllable clock, a
// signed-in account, and counters of the save manager's events with the
// threads they were raised on.

#include <atomic>
#include <map>
#include <thread>

#include "SaveEdgeTestSupport.h"
#include "platform/services/cloud/FakeCloudBackend.h"
#include "platform/services/cloud/FakeCloudSyncClient.h"

namespace kelvard::test {

class CloudTest : public SaveEdgeTest {
 protected:
  void SetUp() override {
    SaveEdgeTest::SetUp();
    platform::Config::Current().Set("cloudIdentityPoolId", kTestPool);
    // The decisions below never depend on the machine's network.
    platform::Config::Current().Set("offline", "1");
    backend_ = platform::FakeCloudBackend::Create();
    SaveManager::SetSyncClientFactory(
        [this](std::shared_ptr<platform::CloudCredentials> credentials, const platform::CloudClientConfig& config) {
          auto client = std::make_shared<platform::FakeCloudSyncClient>(std::move(credentials), backend_, device_, config);
          client_ = client;
          return client;
        });
    now_ = datetime::UtcNow();
    SaveManager::SetClock([this] { return Clock(); });
    provider_ = std::make_shared<FakeAccountProvider>();
    Count(SaveManager::SyncSucceeded, "succeeded");
    Count(SaveManager::SyncFailed, "failed");
    Count(SaveManager::SyncConflicted, "conflicted");
    Count(SaveManager::SyncDeleted, "deleted");
    Count(SaveManager::LoggedOut, "loggedOut");
    Count(SaveManager::SyncedToDifferentSaveInstance, "differentInstance");
    Count(SaveManager::IdentityChanged, "identityChanged");
  }

  void TearDown() override {
    subscriptions_.clear();
    client_.reset();
    SaveEdgeTest::TearDown();
  }

  datetime::UtcTime Clock() {
    std::lock_guard lock(clockMutex_);
    return now_;
  }
  void Advance(std::chrono::seconds by) {
    std::lock_guard lock(clockMutex_);
    now_ += by;
  }

  // The account signs in: its token becomes a login of the cloud identity,
  // which starts the first synchronisation.
  void SignIn() {
    Varnel::Authentication::Authenticator::Init();
    Varnel::Authentication::Authenticator::AddProvider(provider_);
  }

  // Signs in and waits for the first cycle to end with both sides equal.
  void SignInAndSettle() {
    const int before = events("succeeded");
    SignIn();
    ASSERT_TRUE(Until([&] { return events("succeeded") > before; })) << "the first synchronisation never settled";
    Settle();
  }

  // Waits until no synchronisation is running and the service has answered everything.
  void Settle() {
    ASSERT_TRUE(Until([] { return !SaveManager::IsSyncing(); }));
    if (client_) client_->WaitForIdle(std::chrono::seconds(10));
    engine_->RunFrames(2);
  }

  // Starts a synchronisation and waits for the named event.
  bool SyncUntil(const std::string& event) {
    const int before = events(event);
    SaveManager::Sync();
    return Until([&] { return events(event) > before; });
  }

  platform::DatasetAddress Address() const { return client_->AddressOf(SaveManager::kDatasetName); }
  std::optional<std::string> RemoteText() const { return backend_->RemoteValue(Address(), SaveManager::saveKey); }
  void PutRemote(const std::string& text) { backend_->PutRemoteRecord(Address(), SaveManager::saveKey, text); }

  // Another device's save, made from this device's stored one.
  std::string RemoteVariant(const std::function<void(GameSaveState&)>& change) const {
    return VariantOf(StoredText(), change);
  }
  static std::string VariantOf(const std::string& text, const std::function<void(GameSaveState&)>& change) {
    auto record = GameSaveState::FromJson(text);
    change(*record);
    return record->ToJson();
  }

  int events(const std::string& name) const {
    std::lock_guard lock(eventsMutex_);
    const auto it = counts_.find(name);
    return it == counts_.end() ? 0 : it->second;
  }
  bool AllEventsOnMainThread() const {
    std::lock_guard lock(eventsMutex_);
    return offMainThread_ == 0;
  }

  std::shared_ptr<platform::FakeCloudBackend> backend_;
  std::shared_ptr<platform::FakeCloudSyncClient> client_;
  std::shared_ptr<FakeAccountProvider> provider_;
  std::string device_ = "device-1";

 private:
  void Count(platform::Event<>& event, std::string name) {
    subscriptions_.emplace_back(event, [this, name] {
      std::lock_guard lock(eventsMutex_);
      ++counts_[name];
      if (std::this_thread::get_id() != mainThread_) ++offMainThread_;
    });
  }

  std::mutex clockMutex_;
  datetime::UtcTime now_{};
  mutable std::mutex eventsMutex_;
  std::map<std::string, int> counts_;
  int offMainThread_ = 0;
  std::thread::id mainThread_ = std::this_thread::get_id();
  std::vector<platform::EventSubscription<>> subscriptions_;
};

}  // namespace kelvard::test
