/*
 * Signs the player in through the social login SDK and keeps the resulting token, its expiry and
 * its last refresh in one stored record. Load fills the record at construction; Login and
 * RefreshToken renew it through TakeToken, save it and pass the token to the registered handler.
 * LoginSilent chooses between the held token, a refresh and a full login, initialising the SDK
 * first when needed. The SDK answers through callbacks, so each one that touches the provider
 * first checks a weak copy of alive_, which expires when the provider is destroyed or signed out.
 */
#include "online/FacebookAuthenticationProvider.h"

#include <utility>

#include "platform/crypto/Crypto.h"
#include "platform/engine/Log.h"
#include "platform/json/Json.h"
#include "platform/os/Config.h"
#include "platform/storage/EncryptedSettings.h"
#include "platform/storage/PlayerSettings.h"

namespace kelvard::Varnel::Authentication {

namespace {

using SocialCredentials = FacebookAuthenticationProvider::FacebookCredentialsModel;

const char* BoolText(bool value) { return value ? "True" : "False"; }

platform::Json ToJson(const SocialCredentials& c) {
  platform::Json j = platform::Json::object();
  j["cognitoToken"] = c.cognitoToken;
  j["hasLoggedIn"] = c.hasLoggedIn;
  j["userId"] = c.userId;
  j["cognitoIdentityId"] = c.cognitoIdentityId;
  j["_accessTokenExpirationTime"] = c._accessTokenExpirationTime;
  j["_accessTokenLastRefresh"] = c._accessTokenLastRefresh;
  return j;
}

// Throws on anything but an object; Load catches that and starts with an empty record.
SocialCredentials FromJson(const platform::Json& j) {
  if (!j.is_object()) throw platform::JsonError("the credentials are not an object");
  SocialCredentials c;
  platform::json::Read(j, "cognitoToken", c.cognitoToken);
  platform::json::Read(j, "hasLoggedIn", c.hasLoggedIn);
  platform::json::Read(j, "userId", c.userId);
  platform::json::Read(j, "cognitoIdentityId", c.cognitoIdentityId);
  platform::json::Read(j, "_accessTokenExpirationTime", c._accessTokenExpirationTime);
  platform::json::Read(j, "_accessTokenLastRefresh", c._accessTokenLastRefresh);
  return c;
}

// The stored texts are compared as whole seconds, so the fraction is cut off. Rounding down never
// makes a token seem to last longer than it does.
datetime::UtcTime ToUtc(platform::social::Clock::time_point time) {
  return std::chrono::floor<std::chrono::seconds>(time);
}

// Outcome texts for the log, never the token.
std::string Outcome(const platform::social::LoginResult& result) {
  if (result.cancelled) return "cancelled";
  if (!result.error.empty()) return result.error;
  return "success";
}

// The bytes are overwritten before clear, which only sets the length to zero and would leave the
// text in the buffer.
void Wipe(std::string& secret) {
  platform::SecureWipe(secret.data(), secret.size());
  secret.clear();
}

}  // namespace

// 1 January of year 1. As an expiry it stands for "not known": HasValidToken then refuses the
// token, and RefreshToken tries a refresh instead of treating it as expired.
datetime::UtcTime FacebookAuthenticationProvider::Earliest() {
  return std::chrono::sys_days{std::chrono::year{1} / 1 / 1};
}

// Not const, because an empty text is filled in on the first read. A text that cannot be parsed
// also reads as the earliest time but is left as it stands.
datetime::UtcTime SocialCredentials::AccessTokenExpirationTime() {
  if (_accessTokenExpirationTime.empty()) SetAccessTokenExpirationTime(Earliest());
  const auto parsed = datetime::ParseUtc(_accessTokenExpirationTime);
  return parsed ? *parsed : Earliest();
}

void SocialCredentials::SetAccessTokenExpirationTime(datetime::UtcTime time) {
  _accessTokenExpirationTime = datetime::ToGeneralText(time);
}

std::optional<datetime::UtcTime> SocialCredentials::AccessTokenLastRefresh() const {
  if (_accessTokenLastRefresh.empty()) return std::nullopt;
  return datetime::ParseUtc(_accessTokenLastRefresh);
}

// No time is stored as an empty text, which AccessTokenLastRefresh reads back as no time.
void SocialCredentials::SetAccessTokenLastRefresh(std::optional<datetime::UtcTime> time) {
  _accessTokenLastRefresh = time ? datetime::ToGeneralText(*time) : std::string();
}

std::shared_ptr<platform::social::ILoginSdk> FacebookAuthenticationProvider::Sdk() {
  return platform::social::LoginSdk::Current();
}

FacebookAuthenticationProvider::FacebookAuthenticationProvider() { Load(); }

// Reads the encrypted record first and turns to the plain one only when the encrypted text is
// empty. Whatever goes wrong on the way, the provider ends up with an empty record and not with an
// exception leaving the constructor.
void FacebookAuthenticationProvider::Load() {
  std::optional<SocialCredentials> parsed;
  bool fromPlainStore = false;
  try {
    std::string text = platform::EncryptedSettings::GetString(kStoreKey);
    if (text.empty() && platform::PlayerSettings::HasKey(kLegacyKey)) {
      text = platform::PlayerSettings::GetString(kLegacyKey);
      fromPlainStore = true;
    }
    if (!text.empty()) parsed = FromJson(platform::json::Parse(text));
  } catch (const std::exception&) {
    platform::Debug::Log("No stored facebook credentials found or other such error");
    parsed.reset();
  }
  if (fromPlainStore) {
    // Secrets kept in the clear by an older install are not left there.
    platform::PlayerSettings::DeleteKey(kLegacyKey);
    platform::PlayerSettings::Save();
  }
  if (!parsed) {
    if (!fromPlainStore) platform::Debug::Log("No stored facebook credentials found");
    _storedCredentials = {};
    return;
  }
  const bool complete = !parsed->cognitoToken.empty() && !parsed->userId.empty() && parsed->hasLoggedIn;
  const auto sdk = Sdk();
  // An SDK that is already initialised can tell whether its session still exists, and without one
  // the record is dropped. Before initialisation it cannot tell, so a complete record is believed
  // for now.
  const bool usable = complete && (!sdk->IsInitialized() || sdk->IsLoggedIn());
  _storedCredentials = usable ? std::move(*parsed) : SocialCredentials{};
  // The plain copy was deleted above, so without this save a record moved from there would exist
  // in memory only and be lost at exit.
  if (usable && fromPlainStore) SaveCredentials();
}

void FacebookAuthenticationProvider::SaveCredentials() {
  if (!platform::EncryptedSettings::SetString(kStoreKey, platform::json::Dump(ToJson(_storedCredentials)))) {
    platform::Debug::LogError("The social sign-in could not be stored");
  }
  if (platform::PlayerSettings::HasKey(kLegacyKey)) platform::PlayerSettings::DeleteKey(kLegacyKey);
  platform::PlayerSettings::Save();
}

// The SDK's current token wins, since it may be newer than the record. The stored one fills in
// while the SDK holds none, for example before its initialisation.
std::string FacebookAuthenticationProvider::CognitoToken() const {
  const auto current = Sdk()->CurrentAccessToken();
  if (current && !current->token.empty()) return current->token;
  return _storedCredentials.cognitoToken;
}

std::string FacebookAuthenticationProvider::ProviderName() const {
  return platform::Config::Current().Get("socialProviderName");
}

// The expiry comes from the stored record even when the token comes from the SDK. An unknown
// expiry counts as invalid, which makes LoginSilent ask for a refresh.
bool FacebookAuthenticationProvider::HasValidToken() {
  const auto expiry = _storedCredentials.AccessTokenExpirationTime();
  return !CognitoToken().empty() && expiry != Earliest() && datetime::UtcNow() < expiry;
}

// Updates the record in memory only; both callers save it afterwards. `refreshed` tells a renewed
// token from one of a fresh login and decides how the last refresh time is set.
void FacebookAuthenticationProvider::TakeToken(const platform::social::AccessToken& token, bool refreshed) {
  _storedCredentials.cognitoToken = token.token;
  auto expiry = ToUtc(token.expirationTime);
  const auto now = datetime::UtcNow();
  // A token that arrives already expired would otherwise be refused at once and renewed again and
  // again. With an expiry of yesterday, the record gets now plus 14 * 24 = 336 hours.
  if (expiry < now) expiry = now + std::chrono::duration_cast<std::chrono::seconds>(kFallbackLifetime);
  _storedCredentials.SetAccessTokenExpirationTime(expiry);
  if (!refreshed) {
    _storedCredentials.SetAccessTokenLastRefresh(token.lastRefresh ? std::optional(ToUtc(*token.lastRefresh))
                                                                   : std::nullopt);
  } else {
    const auto stored = _storedCredentials.AccessTokenLastRefresh();
    // After a refresh the SDK's own time is taken only when the record already held a real one and
    // the token brings one too. In the other cases the current time stands in, so a refresh leaves
    // a usable time behind.
    const bool keepTokens = stored && *stored != Earliest() && token.lastRefresh;
    _storedCredentials.SetAccessTokenLastRefresh(keepTokens ? ToUtc(*token.lastRefresh) : now);
  }
}

void FacebookAuthenticationProvider::Login(LoginCallback callback) {
  platform::Debug::Log("Facebook login");
  std::weak_ptr<bool> alive = alive_;
  // Kept as one function so that it can run at once or serve as the callback of Init, when the
  // provider may already be gone.
  auto action = [this, alive, callback] {
    if (alive.expired()) return;
    Sdk()->Login({"public_profile", "email"}, [this, alive, callback](const platform::social::LoginResult& result) {
      if (alive.expired()) return;
      platform::Debug::Log("Facebook login result: " + Outcome(result));
      const auto sdk = Sdk();
      std::optional<platform::social::AccessToken> token = result.accessToken;
      // An answer without a token does not mean there is none: the SDK may still hold the current
      // one.
      if (!token) token = sdk->CurrentAccessToken();
      FacebookLoginResponse response;
      response.loginSuccess = sdk->IsLoggedIn();
      response.accessTokenSuccess = token && !token->token.empty();
      response.errorMessage = result.error;
      if (result.cancelled) {
        // Cancelling also ends a session the SDK held from before, but the stored record is left
        // alone.
        if (sdk->IsLoggedIn()) sdk->LogOut();
        // The sign-in did not happen, whatever the SDK held before.
        response.loginSuccess = false;
      } else if (sdk->IsLoggedIn()) {
        _storedCredentials.hasLoggedIn = true;
        if (token) _storedCredentials.cognitoIdentityId = token->userId;
        if (token && !token->token.empty()) {
          platform::Debug::Log("Facebook sign success with accesstoken");
          TakeToken(*token, false);
          platform::Debug::Log("New token, expiration: " + _storedCredentials._accessTokenExpirationTime);
          SaveCredentials();
          if (cognitoTokenAcquired_) cognitoTokenAcquired_(token->token);
        } else {
          platform::Debug::Log("Facebook sign success, but no access token");
          // Passing false matters: with true, a failed refresh would call Login, which could come
          // back here without a token and go round again.
          RefreshToken(false);
        }
      }
      // Runs for success, failure and cancelling alike. On the path without a token it runs
      // without waiting for the refresh, so accessTokenSuccess is false there even if a token
      // follows.
      if (callback) callback(response);
    });
  };
  const auto sdk = Sdk();
  if (sdk->IsInitialized()) {
    action();
  } else {
    platform::Debug::Log("Initializing Facebook authentication provider");
    sdk->Init(action);
  }
}

// With the SDK ready, a known sign-in either returns its token or is refreshed; in the refresh
// case neither callback is called. With no known sign-in it falls through to a full Login, so this
// call is not silent in every state. allowCache is only handed on to the repeated call after Init.
void FacebookAuthenticationProvider::LoginSilent(bool allowCache, bool isPossiblyExpired,
                                                 LoginSuccessCallback successCallback,
                                                 LoginErrorCallback failCallback) {
  const auto sdk = Sdk();
  platform::Debug::Log(std::string("Facebook login silent, IsInitialized: ") + BoolText(sdk->IsInitialized()) +
                       " IsLoggedIn: " + BoolText(sdk->IsLoggedIn()) +
                       " hasLoggedIn: " + BoolText(_storedCredentials.hasLoggedIn) +
                       " HasValidToken: " + BoolText(HasValidToken()));
  if (sdk->IsInitialized()) {
    if (sdk->IsLoggedIn() || _storedCredentials.hasLoggedIn) {
      if (isPossiblyExpired || !HasValidToken()) {
        // The renewed token arrives through the token handler.
        RefreshToken(true);
        return;
      }
      if (successCallback) successCallback({_storedCredentials.cognitoToken});
      return;
    }
    std::weak_ptr<bool> alive = alive_;
    Login([this, alive, successCallback, failCallback](const FacebookLoginResponse& response) {
      if (alive.expired()) return;
      if (response.loginSuccess) {
        if (successCallback) successCallback({_storedCredentials.cognitoToken});
      } else if (failCallback) {
        failCallback({response.errorMessage, false});
      }
    });
    return;
  }
  // Init is started only once while its answer is pending. A call made meanwhile returns here and
  // its callbacks are not kept.
  if (initCalled) return;
  initCalled = true;
  std::weak_ptr<bool> alive = alive_;
  sdk->Init([this, alive, allowCache, successCallback, failCallback] {
    if (alive.expired()) return;
    platform::Debug::Log("Facebook init complete");
    // Cleared before the repeated call, so that a new Init can be started if the SDK still reports
    // itself uninitialised.
    initCalled = false;
    LoginSilent(allowCache, false, successCallback, failCallback);
  });
}

void FacebookAuthenticationProvider::RefreshToken(bool loginIfFail) {
  platform::Debug::Log("RefreshToken, expiration " + _storedCredentials._accessTokenExpirationTime);
  const auto expiry = _storedCredentials.AccessTokenExpirationTime();
  // A token known to have expired goes straight to a login when the caller allows one. An unknown
  // expiry does not count as expired, so the refresh is tried first.
  if (loginIfFail && expiry != Earliest() && datetime::UtcNow() > expiry) {
    Login();
    return;
  }
  platform::Debug::Log("Refreshing the current access token");
  std::weak_ptr<bool> alive = alive_;
  Sdk()->RefreshCurrentAccessToken([this, alive, loginIfFail](const platform::social::RefreshResult& result) {
    if (alive.expired()) return;
    platform::Debug::Log("Facebook refresh result: " + (result.error.empty() ? std::string("success") : result.error));
    std::optional<platform::social::AccessToken> token = result.accessToken;
    if (!token) token = Sdk()->CurrentAccessToken();
    if (!token || token->token.empty()) {
      platform::Debug::Log("Facebook refresh failed, error: " + result.error);
      // This cannot circle: Login itself asks for a refresh only with loginIfFail false.
      if (loginIfFail) Login();
      return;
    }
    platform::Debug::Log("Facebook refresh success");
    _storedCredentials.cognitoIdentityId = token->userId;
    TakeToken(*token, true);
    platform::Debug::Log("Token refreshed, expiration " + _storedCredentials._accessTokenExpirationTime);
    if (cognitoTokenAcquired_) cognitoTokenAcquired_(token->token);
    SaveCredentials();
  });
}

void FacebookAuthenticationProvider::SignOut() {
  const auto sdk = Sdk();
  if (sdk->IsInitialized()) {
    sdk->LogOut();
  } else {
    // Held weakly, so that a callback stored inside the SDK does not keep the SDK alive.
    std::weak_ptr<platform::social::ILoginSdk> weakSdk = sdk;
    sdk->Init([weakSdk] {
      if (const auto s = weakSdk.lock()) s->LogOut();
    });
  }
  // Kept credentials would sign the player back in at the next social
  // sign-in, even one the player cancels.
  Wipe(_storedCredentials.cognitoToken);
  _storedCredentials = {};
  // Replacing the flag expires the weak copies held by pending logins and refreshes. A late answer
  // to one of them therefore cannot put a token back into the record just cleared.
  alive_ = std::make_shared<bool>(true);
  platform::EncryptedSettings::DeleteKey(kStoreKey);
  platform::PlayerSettings::DeleteKey(kLegacyKey);
  platform::PlayerSettings::Save();
}

void FacebookAuthenticationProvider::ResendVerificationEmail(ResendVerificationEmailCallback callback) {
  if (callback) callback(false, "Email verification not implemented for Facebook");
}

}  // namespace kelvard::Varnel::Authentication
