/*
 * Keeps one account's credentials in memory and in the encrypted store, and updates them from the
 * replies to account calls. The constructor loads them; CreateAccount, Login and LoginSilent send
 * a request through Api(), and their reply handlers change the credentials, save them and then run
 * the callbacks. State() is worked out from those fields on each call and not stored. Handlers
 * that touch the provider hold a weak reference to alive_, which SignOut replaces, so a late reply
 * cannot bring back an account that was signed out.
 */
#include "online/VarnelAccountAuthenticationProvider.h"

#include <memory>
#include <utility>

#include "core/GameVersion.h"
#include "online/Authenticator.h"
#include "platform/crypto/Crypto.h"
#include "platform/engine/Log.h"
#include "platform/json/Json.h"
#include "platform/os/Config.h"
#include "platform/storage/EncryptedSettings.h"
#include "platform/storage/PlayerSettings.h"

namespace kelvard::Varnel::Authentication {

namespace {

using Credentials = VarnelAccountAuthenticationProvider::VarnelAccountCredentialsModel;

// The replacement set of account calls, shared by all providers and empty until SetAccountsApi
// fills it. As a local static it is built on first use, whatever the order of other static
// objects.
std::optional<VarnelAccountAuthenticationProvider::AccountsApi>& TestApi() {
  static std::optional<VarnelAccountAuthenticationProvider::AccountsApi> api;
  return api;
}

// The key names must stay the same as in FromJson: text written here is what Load reads on a later
// start.
platform::Json ToJson(const Credentials& c) {
  platform::Json j = platform::Json::object();
  j["id"] = c.id;
  j["identityId"] = c.identityId;
  j["accessToken"] = c.accessToken;
  j["cognitoToken"] = c.cognitoToken;
  j["email"] = c.email;
  j["isVerified"] = c.isVerified;
  j["hasLoggedIn"] = c.hasLoggedIn;
  return j;
}

Credentials FromJson(const platform::Json& j) {
  // Throwing here, like a field of the wrong kind below, sends Load to its catch block, which
  // falls back to empty credentials.
  if (!j.is_object()) throw platform::JsonError("the credentials are not an object");
  Credentials c;
  platform::json::Read(j, "id", c.id);
  platform::json::Read(j, "identityId", c.identityId);
  platform::json::Read(j, "accessToken", c.accessToken);
  platform::json::Read(j, "cognitoToken", c.cognitoToken);
  platform::json::Read(j, "email", c.email);
  platform::json::Read(j, "isVerified", c.isVerified);
  platform::json::Read(j, "hasLoggedIn", c.hasLoggedIn);
  return c;
}

void DebugError(const std::string& line) {
  if (GameVersion::ShouldDebug()) platform::Debug::LogError(line);
}

}  // namespace

// Passing an empty optional returns to the web calls.
void VarnelAccountAuthenticationProvider::SetAccountsApi(std::optional<AccountsApi> api) { TestApi() = std::move(api); }

// The set is chosen anew for every request, so a replacement takes effect from the next call on,
// for existing providers too.
VarnelAccountAuthenticationProvider::AccountsApi VarnelAccountAuthenticationProvider::Api() {
  if (TestApi()) return *TestApi();
  AccountsApi web;
  web.createAccount = &VarnelAPI::CreateAccount;
  web.signIn = &VarnelAPI::SignIn;
  web.signInWithAccessToken = &VarnelAPI::SignInWithAccessToken;
  web.resendVerificationEmail = &VarnelAPI::ResendVerificationEmail;
  return web;
}

VarnelAccountAuthenticationProvider::VarnelAccountAuthenticationProvider() { Load(); }

// The encrypted store comes first; the plain legacy entry is looked at only when that gives no
// text. With neither present the credentials keep their defaults and State() gives None.
void VarnelAccountAuthenticationProvider::Load() {
  bool fromPlainStore = false;
  try {
    std::string text = platform::EncryptedSettings::GetString(kStoreKey);
    if (text.empty() && platform::PlayerSettings::HasKey(kLegacyKey)) {
      text = platform::PlayerSettings::GetString(kLegacyKey);
      fromPlainStore = true;
    }
    if (!text.empty()) _storedCredentials = FromJson(platform::json::Parse(text));
  } catch (const std::exception& e) {
    // Unreadable text is treated like having no account, so the provider can still be constructed
    // and the player can sign in again.
    _storedCredentials = {};
    if (GameVersion::ShouldDebug()) platform::Debug::LogError(std::string("Could not load varnel account: ") + e.what());
  }
  // An older install kept the account's secrets in the clear: they move to
  // the encrypted store at once, and an unreadable copy is not kept either.
  if (fromPlainStore) {
    // SaveState writes the encrypted copy and removes the plain one itself. A legacy entry that
    // never logged in, or could not be read, has no account to move and is only deleted.
    if (_storedCredentials.hasLoggedIn) {
      SaveState();
    } else {
      platform::PlayerSettings::DeleteKey(kLegacyKey);
      platform::PlayerSettings::Save();
    }
  }
}

// Has to follow each change of the credentials that should survive a restart. A failed write is
// logged but does not stop the flow: the credentials in memory still serve the current run.
void VarnelAccountAuthenticationProvider::SaveState() {
  if (!platform::EncryptedSettings::SetString(kStoreKey, platform::json::Dump(ToJson(_storedCredentials)))) {
    platform::Debug::LogError("The account could not be stored; it will have to sign in again on the next start");
  }
  if (platform::PlayerSettings::HasKey(kLegacyKey)) platform::PlayerSettings::DeleteKey(kLegacyKey);
  platform::PlayerSettings::Save();
  Changed();
}

// Runs after the stores are updated, both on saving and on signing out, so the trace sees the
// finished state.
void VarnelAccountAuthenticationProvider::Changed() { Authenticator::TraceAccountState(); }

std::string VarnelAccountAuthenticationProvider::HostName(const std::string& url) {
  std::string_view rest = url;
  const auto scheme = rest.find("://");
  if (scheme == std::string_view::npos) return {};
  rest.remove_prefix(scheme + 3);
  // The path, query and fragment go first, because an "@" or ":" inside them would mislead the
  // searches below.
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
  // A bracketed IPv6 host contains colons of its own, so it is handled before the port is cut at
  // the first colon. For "[v6]:443" the bracket closes at index 3 and the two characters between
  // are returned; without a closing bracket the result is empty.
  if (!rest.empty() && rest.front() == '[') {
    const auto close = rest.find(']');
    return close == std::string_view::npos ? std::string() : std::string(rest.substr(1, close - 1));
  }
  return std::string(rest.substr(0, rest.find(':')));
}

std::string VarnelAccountAuthenticationProvider::ProviderName() const {
  return HostName(platform::Config::Current().Get("accountsApiBase"));
}

// The order of the tests matters. After a rejected token hasLoggedIn is still true but accessToken
// is empty, which gives NeedsPassword whatever isVerified says. Only with a token present does
// isVerified decide between SignedIn and Unverified.
VarnelAccountAuthenticationProvider::AccountState VarnelAccountAuthenticationProvider::State() const {
  if (!_storedCredentials.hasLoggedIn) return AccountState::None;
  if (_storedCredentials.accessToken.empty()) return AccountState::NeedsPassword;
  return _storedCredentials.isVerified ? AccountState::SignedIn : AccountState::Unverified;
}

void VarnelAccountAuthenticationProvider::CreateAccount(const std::string& email, const std::string& password,
                                                        TextCallback successCallback, TextCallback failCallback) {
  platform::Debug::Log("Create account " + email);
  // Captures the callback by value, since the reply handler that uses it runs after this method
  // has returned.
  auto fail = [failCallback](const std::string& text) {
    if (failCallback) failCallback(text);
  };
  // The handler may outlive a provider that was signed out and replaced.
  std::weak_ptr<bool> alive = alive_;
  Api().createAccount(
      email, password,
      [this, alive, email, fail, successCallback](const std::string& error,
                                                  const std::optional<VarnelCreateAccountResponseModel>& reply) {
        // This test must come before any use of members: when the token has expired, this may
        // point to a destroyed provider. Neither callback is called then.
        if (alive.expired()) return;
        // The error is tested before the reply because both can be present: a 404 with a readable
        // body arrives as "404" together with a model.
        if (!error.empty()) {
          platform::Debug::LogError("CreateAccount error: " + error);
          fail("Varnel account creation error: " + error);
        } else if (!reply) {
          platform::Debug::LogError("Null response for create account");
          fail("Varnel account creation error: null response.");
        } else if (!reply->errorMessage.empty()) {
          platform::Debug::LogError(reply->errorMessage);
          fail("Varnel account creation error: " + reply->errorMessage);
        } else if (!reply->created) {
          platform::Debug::LogError("Account not created");
          fail("Varnel account creation error: account was not created.");
        } else if (reply->accessToken.empty()) {
          // Without a token the new account could not sign in silently, so this counts as a
          // failure and nothing is stored.
          platform::Debug::LogError("No access token");
          fail("Varnel account creation error: no access token.");
        } else {
          platform::Debug::Log("Account created!");
          // Only a created account takes the address: a mistyped one would
          // otherwise receive the verification mails.
          _storedCredentials.email = email;
          _storedCredentials.id = reply->id;
          _storedCredentials.accessToken = reply->accessToken;
          _storedCredentials.hasLoggedIn = true;
          SaveState();
          // The access token is the account's own long-lived secret, not an
          // identity token: it goes to neither the cloud identity nor the caller.
          if (successCallback) successCallback(email);
        }
      });
}

void VarnelAccountAuthenticationProvider::Login(const std::string& email, const std::string& password,
                                                TextCallback successCallback, TextCallback failCallback) {
  std::weak_ptr<bool> alive = alive_;
  Api().signIn(email, password,
               [this, alive, email, successCallback, failCallback](
                   const std::string& error, const std::optional<VarnelLoginResponseModel>& reply) {
                 if (alive.expired()) return;
                 // Capturing by reference is enough here, because this lambda is used only while
                 // the handler itself is running.
                 auto fail = [&](const std::string& text) {
                   if (failCallback) failCallback(text);
                 };
                 // Success needs all three: no error, a reply, and login set. A reply alone proves
                 // nothing, as its login field defaults to false.
                 if (error.empty() && reply && reply->login) {
                   // Both tokens are required before the first field is written, so an incomplete
                   // reply leaves the earlier credentials as they were.
                   if (reply->token.empty() || reply->accessToken.empty()) {
                     platform::Debug::LogError("LoginWithVarnelAccount error: No token found in response");
                     fail("No token in response");
                     return;
                   }
                   _storedCredentials.email = email;
                   _storedCredentials.id = reply->id;
                   if (!reply->identityId.empty()) _storedCredentials.identityId = reply->identityId;
                   _storedCredentials.accessToken = reply->accessToken;
                   _storedCredentials.cognitoToken = reply->token;
                   _storedCredentials.isVerified = true;
                   _storedCredentials.hasLoggedIn = true;
                   // Saved before the callbacks run, so a listener that asks for State() already
                   // gets SignedIn.
                   SaveState();
                   platform::Debug::Log("Signed in to the account; an identity token was received");
                   if (cognitoTokenAcquired_) cognitoTokenAcquired_(reply->token);
                   if (successCallback) successCallback(reply->token);
                   return;
                 }
                 platform::Debug::LogError("LoginWithVarnelAccount error: " + error);
                 // Picks the most telling text. No reply passes on the error, such as "Request
                 // timed out"; a reply without login gives "Login failed", even if the error was
                 // "404"; the last branch is left for a granted login that came with an error
                 // code.
                 if (!reply) {
                   fail(error.empty() ? "Null response" : error);
                 } else if (!reply->login) {
                   fail("Login failed");
                 } else {
                   fail(error);
                 }
               });
}

// Signs in again with the stored id and access token, without asking the player. The two flags
// have no effect: each call that has a token makes a request.
void VarnelAccountAuthenticationProvider::LoginSilent(bool /*allowCache*/, bool /*isPossiblyExpired*/,
                                                      LoginSuccessCallback successCallback,
                                                      LoginErrorCallback failCallback) {
  auto fail = [failCallback](LoginErrorArguments arguments) {
    if (failCallback) failCallback(arguments);
  };
  // Without a token no request is made. The caller is told at once that a new login is required,
  // then the deAuthorized_ listener is informed.
  if (_storedCredentials.accessToken.empty()) {
    fail({"Please re-enter password", true});
    if (deAuthorized_) deAuthorized_();
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  Api().signInWithAccessToken(
      _storedCredentials.id, _storedCredentials.accessToken,
      [this, alive, successCallback, fail](const std::string& error,
                                           const std::optional<VarnelLoginResponseModel>& reply) {
        if (alive.expired()) return;
        if (!error.empty()) {
          LoginErrorArguments arguments{error, false};
          DebugError("SilentLoginWithVarnelAccount error: " + error);
          // Errors begin with the status code when one is known, so both "401" and "401 text"
          // match. Only this status drops the access token, and saving makes the next start ask
          // for the password too. A time-out or a "503 text" leaves the token for a later attempt.
          if (error.size() >= 3 && error.starts_with("401")) {
            arguments.requireNewLogin = true;
            _storedCredentials.accessToken.clear();
            SaveState();
            if (deAuthorized_) deAuthorized_();
          }
          fail(arguments);
          return;
        }
        if (!reply) {
          DebugError("SilentLoginWithVarnelAccount error: null response");
          fail({"No response", false});
          return;
        }
        if (!reply->errorMessage.empty()) {
          DebugError("SilentLoginWithVarnelAccount error: " + reply->errorMessage);
          fail({reply->errorMessage, false});
          return;
        }
        // An account whose mail is not confirmed yet is refused with `login`
        // false: that is no verification, and its stored token stays good.
        if (!reply->login) {
          DebugError("SilentLoginWithVarnelAccount error: Login failed");
          fail({"Login failed", false});
          return;
        }
        // Fields the server left empty keep their stored values, so a short reply does not wipe a
        // token that is still needed for the next silent sign-in.
        if (!reply->token.empty()) _storedCredentials.cognitoToken = reply->token;
        if (!reply->identityId.empty()) _storedCredentials.identityId = reply->identityId;
        if (!reply->accessToken.empty()) _storedCredentials.accessToken = reply->accessToken;
        _storedCredentials.isVerified = true;
        SaveState();
        if (cognitoTokenAcquired_) cognitoTokenAcquired_(_storedCredentials.cognitoToken);
        if (successCallback) successCallback(LoginSuccessArguments{reply->token});
      });
}

// The outcome is judged by the error text alone; the reply model is ignored. The handler touches
// no member, so it needs no alive_ test and still reports after a sign-out.
void VarnelAccountAuthenticationProvider::ResendVerificationEmail(ResendVerificationEmailCallback callback) {
  Api().resendVerificationEmail(
      _storedCredentials.email,
      [callback](const std::string& error, const std::optional<VarnelResendVerificationEmailResponseModel>&) {
        if (callback) callback(error.empty(), error);
      });
}

void VarnelAccountAuthenticationProvider::SignOut() {
  // The tokens are overwritten in place before the reset below, because assigning empty strings
  // need not clear the old characters from memory.
  platform::SecureWipe(_storedCredentials.accessToken.data(), _storedCredentials.accessToken.size());
  platform::SecureWipe(_storedCredentials.cognitoToken.data(), _storedCredentials.cognitoToken.size());
  _storedCredentials = {};
  // Replies still on their way belong to the signed-out account.
  alive_ = std::make_shared<bool>(true);
  // Both stores are cleared; an entry left in either would be picked up by the next Load and
  // restore the account.
  platform::PlayerSettings::DeleteKey(kLegacyKey);
  platform::EncryptedSettings::DeleteKey(kStoreKey);
  platform::PlayerSettings::Save();
  Changed();
}

}  // namespace kelvard::Varnel::Authentication
