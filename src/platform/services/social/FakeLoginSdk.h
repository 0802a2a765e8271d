#pragma once

// A login SDK for tests: it records each call and answers only when the test
// says so (FinishInit, AnswerLogin, AnswerRefresh), with the results the test
// scripted, so every order of events can be played.

#include <deque>

#include "platform/services/social/LoginSdk.h"

namespace platform::social {

class FakeLoginSdk : public ILoginSdk {
 public:
  // What the SDK reports.
  bool initialized = false;
  bool loggedIn = false;
  std::optional<AccessToken> currentToken;

  // What the calls were.
  int initCalls = 0;
  int loginCalls = 0;
  int logOutCalls = 0;
  int refreshCalls = 0;
  std::vector<std::string> lastPermissions;

  bool IsInitialized() const override { return initialized; }
  void Init(std::function<void()> onInitComplete) override {
    ++initCalls;
    pendingInits_.push_back(std::move(onInitComplete));
  }
  bool IsLoggedIn() const override { return loggedIn; }
  void Login(const std::vector<std::string>& readPermissions, std::function<void(const LoginResult&)> onResult) override {
    ++loginCalls;
    lastPermissions = readPermissions;
    pendingLogins_.push_back(std::move(onResult));
  }
  void LogOut() override {
    ++logOutCalls;
    loggedIn = false;
    currentToken.reset();
  }
  void RefreshCurrentAccessToken(std::function<void(const RefreshResult&)> onResult) override {
    ++refreshCalls;
    pendingRefreshes_.push_back(std::move(onResult));
  }
  std::optional<AccessToken> CurrentAccessToken() const override { return currentToken; }

  std::size_t pendingInits() const { return pendingInits_.size(); }
  std::size_t pendingLogins() const { return pendingLogins_.size(); }
  std::size_t pendingRefreshes() const { return pendingRefreshes_.size(); }

  // Completes every pending initialisation.
  void FinishInit() {
    initialized = true;
    auto waiting = std::move(pendingInits_);
    pendingInits_.clear();
    for (auto& done : waiting) {
      if (done) done();
    }
  }
  // Answers the oldest pending sign-in. A result with a token signs the user
  // in with it (as the SDK would before answering); a cancel or error leaves
  // the state as it was. False when none is pending.
  bool AnswerLogin(const LoginResult& result) {
    if (pendingLogins_.empty()) return false;
    auto onResult = std::move(pendingLogins_.front());
    pendingLogins_.pop_front();
    if (result.accessToken && !result.cancelled && result.error.empty()) {
      loggedIn = true;
      currentToken = result.accessToken;
    }
    if (onResult) onResult(result);
    return true;
  }
  // Answers the oldest pending refresh; a token in the result becomes the current one.
  bool AnswerRefresh(const RefreshResult& result) {
    if (pendingRefreshes_.empty()) return false;
    auto onResult = std::move(pendingRefreshes_.front());
    pendingRefreshes_.pop_front();
    if (result.accessToken) currentToken = result.accessToken;
    if (onResult) onResult(result);
    return true;
  }

 private:
  std::deque<std::function<void()>> pendingInits_;
  std::deque<std::function<void(const LoginResult&)>> pendingLogins_;
  std::deque<std::function<void(const RefreshResult&)>> pendingRefreshes_;
};

}  // namespace platform::social
