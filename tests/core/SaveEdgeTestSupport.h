#pragma once

// Shared set-up of the tests of the save's edges: the cloud mirror, the older
// formats and the graveyard. Each test runs on a fresh data folder with the
// cloud client, the sign-in registry and the slot cycler of a new run.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CoreTestSupport.h"
#include "core/Graveyard.h"
#include "core/SaveManagerLegacy.h"
#include "core/SaveSlotCycler.h"
#include "online/Authenticator.h"
#include "online/IAuthenticationProvider.h"
#include "online/VarnelAccountAuthenticationProvider.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/nrbf/LegacySlot.h"
#include "platform/nrbf/NrbfString.h"
#include "platform/os/Dispatcher.h"
#include "platform/services/cloud/FakeCloudSyncClient.h"
#include "platform/storage/AtomicFile.h"

namespace kelvard::test {

inline constexpr const char* kTestPool = "eu-west-1:6c1d2b0a-kelvard-save-tests";

// A signed-in account of the maker's service, as the account provider would hold it.
class FakeAccountProvider : public Varnel::Authentication::VarnelAccountAuthenticationProvider {
 public:
  std::string name = "accounts.kelvard";
  std::string identityId = "eu-west-1:account-1";
  std::string token = "token-of-account-1";
  bool loggedIn = true;
  bool verified = true;
  int silentLogins = 0;
  bool lastPossiblyExpired = false;

  std::string ProviderName() const override { return name; }
  bool HasLoggedIn() const override { return loggedIn; }
  bool IsVerified() const override { return verified; }
  std::string CognitoToken() const override { return token; }
  std::string CognitoIdentityId() const override { return identityId; }
  void LoginSilent(bool, bool possiblyExpired, Varnel::Authentication::LoginSuccessCallback success,
                   Varnel::Authentication::LoginErrorCallback) override {
    ++silentLogins;
    lastPossiblyExpired = possiblyExpired;
    if (success) success({token});
  }
};

// Every log line of the test, to look for what must never be written.
class LogRecorder {
 public:
  LogRecorder() {
    token_ = platform::Debug::AddListener([this](platform::LogLevel, std::string_view line) {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(line);
    });
  }
  ~LogRecorder() { platform::Debug::RemoveListener(token_); }
  LogRecorder(const LogRecorder&) = delete;
  LogRecorder& operator=(const LogRecorder&) = delete;

  std::vector<std::string> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  bool Contains(std::string_view text) const {
    for (const auto& line : Lines()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  int token_ = 0;
};

class SaveEdgeTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    ResetEdges();
  }

  void TearDown() override {
    ResetEdges();
    SaveManager::SetSyncClientFactory(nullptr);
    SaveManager::SetClock(nullptr);
    CoreTest::TearDown();
  }

  static void ResetEdges() {
    SaveManager::ResetCloud();
    Varnel::Authentication::Authenticator::Reset();
    SaveSlotCycler::Reset();
    platform::MainThreadDispatcher::Clear();
  }

  // A run that has loaded its saved game, with the dispatcher run each frame
  // as the game's main loop runs it.
  Managers StartRun() {
    Managers m = MakeManagers();
    HookDispatcher();
    Player::Load();
    return m;
  }

  // A restart: the process-wide state is forgotten and the managers come again.
  Managers Restart() {
    engine_.reset();
    ResetRunState();
    ResetEdges();
    return StartRun();
  }

  void HookDispatcher() {
    if (dispatcherHooked_ == engine_.get()) return;
    engine_->engine().AddPhaseHook(platform::Engine::Phase::AfterUpdate,
                                   [] { platform::MainThreadDispatcher::RunPending(); });
    dispatcherHooked_ = engine_.get();
  }

  // Runs frames (and lets the service's thread work) until pred holds.
  bool Until(const std::function<bool()>& pred, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      engine_->RunFrames(1);
      if (pred()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  // The legacy slot file of that name, written as the older versions did.
  void WriteSlot(const std::string& name, const platform::nrbf::LegacySlot& slot) const {
    const auto bytes = platform::nrbf::WriteLegacySlot(slot);
    ASSERT_TRUE(platform::WriteFileAtomic(dataDir() / (name + ".sav"),
                                          std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
  }
  bool SlotExists(const std::string& name) const { return std::filesystem::exists(dataDir() / (name + ".sav")); }

  std::string ReadBytes(const std::string& file) const { return platform::ReadFile(dataDir() / file).value_or(""); }

  TestEngine* dispatcherHooked_ = nullptr;
};

}  // namespace kelvard::test
