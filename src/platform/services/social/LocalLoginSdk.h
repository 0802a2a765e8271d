#pragma once

// The embedded login SDK: one social account of this device, kept in the
// user data folder (its id in "LocalLogin/account.json", the session with
// its token in the encrypted settings store). Initialisation finishes on a
// later frame; signing in shows the SDK's own sheet ("Continue" or
// "Cancel"); tokens expire 60 days after they are issued and a refresh
// issues a new one; signing in and refreshing fail without a network.

#include <filesystem>
#include <memory>

#include "platform/services/social/LoginSdk.h"

namespace platform::social {

class LocalLoginSdk : public ILoginSdk, public std::enable_shared_from_this<LocalLoginSdk> {
 public:
  static constexpr std::chrono::hours kTokenLifetime{24 * 60};
  static constexpr const char* kSessionKey = "LocalLoginSdk.Session";
  static constexpr const char* kSheetTitle = "Sign in with your social account";

  // An empty folder: "LocalLogin" in the user data folder. now: the clock
  // (tests move it). Owned through a shared pointer: answers that come after
  // the SDK has gone are dropped.
  explicit LocalLoginSdk(std::filesystem::path folder = {}, std::function<Clock::time_point()> now = Clock::now);

  bool IsInitialized() const override { return initialized_; }
  void Init(std::function<void()> onInitComplete) override;
  bool IsLoggedIn() const override;
  void Login(const std::vector<std::string>& readPermissions, std::function<void(const LoginResult&)> onResult) override;
  void LogOut() override;
  void RefreshCurrentAccessToken(std::function<void(const RefreshResult&)> onResult) override;
  std::optional<AccessToken> CurrentAccessToken() const override { return session_; }

  // The device account's user id; empty until the first sign-in made it.
  const std::string& accountId() const { return accountId_; }

 private:
  void LoadState();
  bool SaveAccount() const;
  void SaveSession() const;
  AccessToken IssueToken();
  void Continue(const std::function<void(const LoginResult&)>& onResult);

  std::filesystem::path folder_;
  std::function<Clock::time_point()> now_;
  bool initialized_ = false;
  bool initStarted_ = false;
  std::vector<std::function<void()>> initWaiters_;
  std::string accountId_;
  std::optional<AccessToken> session_;
};

}  // namespace platform::social
