/*
 * Plays the accounts server for sign-in tests and watches what the sign-in code logs. FakeAccounts
 * puts its own functions into the account provider; a call made through them is noted in calls and
 * its callback queued by kind, until the test releases the oldest one with an Answer method.
 * AccountTest holds such a fake, clears the shared Authenticator before and after a test and
 * gathers log lines in log_. Both the installed functions and the log listener hold a this
 * pointer, so they are taken out before their owner goes away.
 */
#pragma once

// The accounts API answered by the test: each call is recorded and waits
// until the test answers it, so every reply and every order can be played.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/CoreTestSupport.h"
#include "online/Authenticator.h"
#include "online/VarnelAccountAuthenticationProvider.h"
#include "platform/engine/Log.h"
#include "platform/engine/Trace.h"

namespace kelvard::test {

using Varnel::Authentication::Authenticator;
using Varnel::Authentication::VarnelAccountAuthenticationProvider;
using Account = VarnelAccountAuthenticationProvider;

class FakeAccounts {
 public:
  struct Call {
    std::string endpoint;  // "createAccount", "signIn", "signInWithAccessToken", "resendVerificationEmail"
    std::string first;     // email or id
    // Empty for a resend, which carries just the email.
    std::string second;    // password or access token
  };

  FakeAccounts() { Account::SetAccountsApi(Api()); }
  ~FakeAccounts() { Account::SetAccountsApi(std::nullopt); }
  // The functions handed out by Api() capture this; a copy would leave them filling the queues of
  // the first object.
  FakeAccounts(const FakeAccounts&) = delete;
  FakeAccounts& operator=(const FakeAccounts&) = delete;

  // Answered calls stay here in the order they were made; pending() is the number that drops with
  // an answer.
  std::vector<Call> calls;

  std::size_t pending() const { return pendingCreates_.size() + pendingLogins_.size() + pendingResends_.size(); }

  // Answers the oldest waiting call of that kind.
  void AnswerCreate(const std::string& error, std::optional<VarnelCreateAccountResponseModel> reply) {
    auto callback = Take(pendingCreates_);
    callback(error, reply);
  }
  // Password and access token sign-ins share one queue, so this answers whichever was made first;
  // calls tells which kind it was.
  void AnswerLogin(const std::string& error, std::optional<VarnelLoginResponseModel> reply) {
    auto callback = Take(pendingLogins_);
    callback(error, reply);
  }
  void AnswerResend(const std::string& error) {
    auto callback = Take(pendingResends_);
    // A resend has no data to report, so success is a default model with an empty error, and an
    // error comes with no model at all.
    callback(error, error.empty() ? std::optional(VarnelResendVerificationEmailResponseModel{}) : std::nullopt);
  }

  // The default access token differs from the one in SignedIn(), so a test can tell which reply a
  // stored or logged token came from.
  static VarnelCreateAccountResponseModel Created(std::string accessToken = "account-secret-1",
                                                  std::string id = "acct-1") {
    VarnelCreateAccountResponseModel r;
    r.created = true;
    r.accessToken = std::move(accessToken);
    r.id = std::move(id);
    return r;
  }
  static VarnelLoginResponseModel SignedIn(std::string token = "identity-token-1",
                                           std::string accessToken = "account-secret-2") {
    VarnelLoginResponseModel r;
    r.login = true;
    r.identityId = "eu-west-1:identity-1";
    r.token = std::move(token);
    r.accessToken = std::move(accessToken);
    r.id = "acct-1";
    return r;
  }

 private:
  template <class Callback>
  static Callback Take(std::deque<Callback>& queue) {
    if (queue.empty()) {
      ADD_FAILURE() << "no call of that kind is waiting";
      // ADD_FAILURE marks the test failed but does not stop it, so the caller still needs
      // something it can call; this does nothing.
      return [](const std::string&, const auto&) {};
    }
    Callback callback = std::move(queue.front());
    // The callback leaves the queue before it runs, so a call made from inside it queues up
    // normally behind those still waiting.
    queue.pop_front();
    return callback;
  }

  Account::AccountsApi Api() {
    Account::AccountsApi api;
    api.createAccount = [this](const std::string& email, const std::string& password,
                               VarnelAPI::Callback<VarnelCreateAccountResponseModel> callback) {
      calls.push_back({"createAccount", email, password});
      pendingCreates_.push_back(std::move(callback));
    };
    api.signIn = [this](const std::string& email, const std::string& password,
                        VarnelAPI::Callback<VarnelLoginResponseModel> callback) {
      calls.push_back({"signIn", email, password});
      pendingLogins_.push_back(std::move(callback));
    };
    api.signInWithAccessToken = [this](const std::string& id, const std::string& token,
                                       VarnelAPI::Callback<VarnelLoginResponseModel> callback) {
      calls.push_back({"signInWithAccessToken", id, token});
      pendingLogins_.push_back(std::move(callback));
    };
    api.resendVerificationEmail = [this](const std::string& email,
                                         VarnelAPI::Callback<VarnelResendVerificationEmailResponseModel> callback) {
      calls.push_back({"resendVerificationEmail", email, {}});
      pendingResends_.push_back(std::move(callback));
    };
    return api;
  }

  std::deque<VarnelAPI::Callback<VarnelCreateAccountResponseModel>> pendingCreates_;
  std::deque<VarnelAPI::Callback<VarnelLoginResponseModel>> pendingLogins_;
  std::deque<VarnelAPI::Callback<VarnelResendVerificationEmailResponseModel>> pendingResends_;
};

// A fresh data folder, the fake accounts API and an empty registry.
class AccountTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // The provider registry is shared by the whole process; without this and the Reset in
    // TearDown, one test's providers would show up in the next.
    Authenticator::Reset();
    platform::Config::Current().Set("accountsApiBase", "https://accounts.kelvard.test/");
    logToken_ = platform::Debug::AddListener([this](platform::LogLevel, std::string_view line) {
      // The line is only a view, so it is copied to outlive the listener call.
      log_.emplace_back(line);
    });
  }
  void TearDown() override {
    platform::Debug::RemoveListener(logToken_);
    Authenticator::Reset();
    CoreTest::TearDown();
  }

  bool Logged(std::string_view fragment) const {
    for (const auto& line : log_) {
      // An empty fragment matches any line, so it proves no more than that something was logged.
      if (line.find(fragment) != std::string::npos) return true;
    }
    return false;
  }
  // No line of the log holds any of these.
  void ExpectNotLogged(const std::vector<std::string>& secrets) const {
    for (const auto& line : log_) {
      // A secret given as an empty string would be found in every line and fail the check.
      for (const auto& secret : secrets) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
  }

  // Credentials as an older install kept them, in the clear.
  static void StorePlain(const std::string& json) {
    platform::PlayerSettings::SetString(Account::kLegacyKey, json);
  }

  FakeAccounts accounts;
  std::vector<std::string> log_;

 private:
  int logToken_ = 0;
};

}  // namespace kelvard::test
