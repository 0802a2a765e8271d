/*
 * Plays a social login on the device itself, with a random account id kept in account.json and a
 * session kept in EncryptedSettings. Init must finish first: it loads both, and until then Login
 * and RefreshCurrentAccessToken answer with an error. Login asks the player through a service
 * sheet, and Continue then issues a token; a refresh replaces the token while it is still valid.
 * Each change to the session after Init is stored before the caller gets its answer.
 */
#include "platform/services/social/LocalLoginSdk.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "platform/crypto/Crypto.h"
#include "platform/engine/Log.h"
#include "platform/os/Dispatcher.h"
#include "platform/os/OS.h"
#include "platform/os/Paths.h"
#include "platform/services/ServiceSheet.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/EncryptedSettings.h"

namespace platform::social {
namespace {

using nlohmann::json;

constexpr const char* kNoNetwork = "No network connection";
constexpr const char* kNotInitialized = "The login SDK is not initialized";

// Fractions of a second are dropped, so a session read back may expire up to a second earlier than
// the one in memory: 100.9 is stored as 100.
long long Seconds(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}
Clock::time_point FromSeconds(long long s) { return Clock::time_point(std::chrono::seconds(s)); }

// Two digits for each byte, high half first, so 10 becomes "0a" and 32 bytes give 64 characters.
std::string Hex(const std::vector<uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// Later on the main thread, as the real SDK answers.
void Later(std::function<void()> action) { MainThreadDispatcher::Enqueue(std::move(action)); }

}  // namespace

LocalLoginSdk::LocalLoginSdk(std::filesystem::path folder, std::function<Clock::time_point()> now)
    : folder_(folder.empty() ? Paths::DataDir() / "LocalLogin" : std::move(folder)), now_(std::move(now)) {}

// Callers that arrive while the initialisation is under way join the waiting list, so the state is
// loaded once and each of them is answered.
void LocalLoginSdk::Init(std::function<void()> onInitComplete) {
  if (initialized_) {
    if (onInitComplete) Later(std::move(onInitComplete));
    return;
  }
  if (onInitComplete) initWaiters_.push_back(std::move(onInitComplete));
  if (initStarted_) return;
  initStarted_ = true;
  Later([weak = weak_from_this()] {
    const auto sdk = weak.lock();
    if (!sdk) return;  // gone before it finished
    sdk->LoadState();
    sdk->initialized_ = true;
    // The list is moved out before the callbacks run, since one of them may call Init again; with
    // initialized_ already set, that call is answered through Later.
    auto waiters = std::move(sdk->initWaiters_);
    sdk->initWaiters_.clear();
    for (auto& waiter : waiters) waiter();
  });
}

// Reads the account first, because a session counts only if its userId matches that account. An
// expired session is still loaded; IsLoggedIn and the refresh check its time.
void LocalLoginSdk::LoadState() {
  accountId_.clear();
  session_.reset();
  if (std::ifstream in(folder_ / "account.json"); in) {
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, broken text gives a discarded value, which fails the is_object
    // test below.
    const json account = json::parse(text.str(), nullptr, false);
    if (account.is_object() && account.contains("userId") && account["userId"].is_string()) {
      accountId_ = account["userId"].get<std::string>();
    } else {
      Debug::LogWarning("The social login's device account cannot be read; a sign-in makes a new one");
    }
  }
  const std::string stored = EncryptedSettings::GetString(kSessionKey);
  if (stored.empty() || accountId_.empty()) return;
  const json s = json::parse(stored, nullptr, false);
  if (!s.is_object() || !s.contains("token") || !s["token"].is_string() || !s.contains("expires") ||
      !s["expires"].is_number_integer() || s.value("userId", std::string()) != accountId_) {
    Debug::LogWarning("The social login's session cannot be read; signed out");
    return;
  }
  AccessToken token;
  token.token = s["token"].get<std::string>();
  token.userId = accountId_;
  token.expirationTime = FromSeconds(s["expires"].get<long long>());
  if (s.contains("lastRefresh") && s["lastRefresh"].is_number_integer()) {
    token.lastRefresh = FromSeconds(s["lastRefresh"].get<long long>());
  }
  session_ = token;
}

bool LocalLoginSdk::SaveAccount() const {
  std::error_code ec;
  // The error code is not looked at: if the folder is missing, the write below fails and reports
  // it.
  std::filesystem::create_directories(folder_, ec);
  const json account = {{"userId", accountId_}};
  std::string error;
  if (!WriteFileAtomic(folder_ / "account.json", account.dump(), &error)) {
    Debug::LogError("The social login's device account cannot be written: " + error);
    return false;
  }
  return true;
}

// Makes the stored session match the one in memory; having none deletes the key. If storing fails,
// the session still holds for this run.
void LocalLoginSdk::SaveSession() const {
  if (!session_) {
    EncryptedSettings::DeleteKey(kSessionKey);
    return;
  }
  json s = {{"userId", session_->userId}, {"token", session_->token}, {"expires", Seconds(session_->expirationTime)}};
  if (session_->lastRefresh) s["lastRefresh"] = Seconds(*session_->lastRefresh);
  if (!EncryptedSettings::SetString(kSessionKey, s.dump())) Debug::LogError("The social login's session cannot be kept");
}

// Checks the clock on every call, so the sign-in ends by itself. The moment of expiry already
// counts as expired, as it does in RefreshCurrentAccessToken.
bool LocalLoginSdk::IsLoggedIn() const { return initialized_ && session_ && now_() < session_->expirationTime; }

AccessToken LocalLoginSdk::IssueToken() {
  AccessToken token;
  token.token = Hex(RandomBytes(32));
  token.userId = accountId_;
  // Read once, so that expiry and last refresh lie exactly kTokenLifetime apart.
  const auto now = now_();
  token.expirationTime = now + kTokenLifetime;
  token.lastRefresh = now;
  return token;
}

void LocalLoginSdk::Login(const std::vector<std::string>& readPermissions,
                          std::function<void(const LoginResult&)> onResult) {
  // Failures found before the sheet is shown go through Later, so the callback never runs inside
  // Login itself.
  const auto answer = [onResult](LoginResult result) {
    if (onResult) Later([onResult, result = std::move(result)] { onResult(result); });
  };
  if (!initialized_) {
    answer({std::nullopt, kNotInitialized, false, kNotInitialized});
    return;
  }
  if (!OS::IsNetworkReachable()) {
    answer({std::nullopt, kNoNetwork, false, kNoNetwork});
    return;
  }
  std::string asked;
  // The separator goes before every permission but the first: "a" and "b" give "a, b".
  for (const auto& permission : readPermissions) asked += (asked.empty() ? "" : ", ") + permission;
  std::string text = "Kelvard would like to sign you in with this device's social account";
  text += asked.empty() ? "." : " and read: " + asked + ".";
  ServiceSheet::Show(kSheetTitle, text, {"Continue", "Cancel"},
                     [weak = weak_from_this(), onResult](const std::string& button) {
                       const auto sdk = weak.lock();
                       if (!sdk) return;
                       if (button == "Continue") {
                         sdk->Continue(onResult);
                       } else if (onResult) {
                         // Whatever button is not "Continue" counts as a cancel, which carries no
                         // error text.
                         onResult({std::nullopt, "", true, "cancelled"});
                       }
                     });
}

void LocalLoginSdk::Continue(const std::function<void(const LoginResult&)>& onResult) {
  // The network may have gone while the sheet was up.
  if (!OS::IsNetworkReachable()) {
    if (onResult) onResult({std::nullopt, kNoNetwork, false, kNoNetwork});
    return;
  }
  // The id is made on the first sign-in and used again afterwards, so the player remains the same
  // user.
  if (accountId_.empty()) {
    accountId_ = Hex(RandomBytes(8));
    if (!SaveAccount()) {
      // Taken back when it cannot be stored, so no session is issued for an id the next run would
      // not know; the next attempt makes a new one.
      accountId_.clear();
      if (onResult) onResult({std::nullopt, "The device account cannot be kept", false, "The device account cannot be kept"});
      return;
    }
  }
  session_ = IssueToken();
  SaveSession();
  if (onResult) onResult({session_, "", false, "success"});
}

void LocalLoginSdk::LogOut() {
  // Only the session goes. The account id stays, and the next sign-in brings back the same user.
  session_.reset();
  if (initialized_) SaveSession();
}

// The outcome is settled during the call; only the callback waits. The test for a session must
// come before the one that reads its expiry.
void LocalLoginSdk::RefreshCurrentAccessToken(std::function<void(const RefreshResult&)> onResult) {
  RefreshResult result;
  if (!initialized_) {
    result.error = kNotInitialized;
  } else if (!session_) {
    result.error = "No user is signed in";
  } else if (!OS::IsNetworkReachable()) {
    result.error = kNoNetwork;
  } else if (now_() >= session_->expirationTime) {
    // An expired session needs the player: only a new sign-in renews it.
    result.error = "The access token has expired";
  } else {
    // The refresh issues a new token string too, with its lifetime counted from now and not added
    // to the old expiry.
    session_ = IssueToken();
    SaveSession();
    result.accessToken = session_;
  }
  result.rawResult = result.error.empty() ? "success" : result.error;
  if (onResult) Later([onResult, result = std::move(result)] { onResult(result); });
}

}  // namespace platform::social
