/*
 * Keeps the list of sign-in providers, stores their kinds in the player settings, and passes on
 * their tokens and lost authorizations as two static events. Init rebuilds the list, AddProvider
 * attaches the handlers, and SilentLogin asks each signed-in provider for a token and raises it.
 * RefreshCognitoToken repeats that with a limit on how often, and SignOutAll empties both the list
 * and the setting. All of this state is static and so shared by every caller.
 */
#include "online/Authenticator.h"

#include <algorithm>

#include "core/SaveManager.h"
#include "online/VarnelAccountAuthenticationProvider.h"
#include "platform/engine/Log.h"
#include "platform/engine/Trace.h"
#include "platform/json/Json.h"
#include "platform/storage/PlayerSettings.h"

namespace kelvard::Varnel::Authentication {

namespace {
constexpr const char* kProvidersKey = "Authenticator.ProvidersContainer";
}

std::string ToString(Provider provider) {
  switch (provider) {
    case Provider::None: return "None";
    case Provider::Facebook: return "Facebook";
    case Provider::Google: return "Google";
    case Provider::Varnel: return "Varnel";
  }
  // Reached by a number that matches no named provider, which is then shown as a decimal.
  return std::to_string(static_cast<int>(provider));
}

platform::Event<const std::string&, const std::string&> Authenticator::ProviderTokenAcquired;
platform::Event<IAuthenticationProvider&> Authenticator::ProviderDeAuthorized;

std::vector<Provider> Authenticator::StoredProviders() {
  // A missing key just means nothing was saved yet, so it returns without the error line that a
  // damaged list gets.
  if (!platform::PlayerSettings::HasKey(kProvidersKey)) return {};
  const std::string text = platform::PlayerSettings::GetString(kProvidersKey);
  // A damaged list counts as empty: the rest of the start-up, and the cloud
  // save with it, must not be lost for the run over one bad setting.
  std::string error;
  const auto json = platform::json::TryParse(text, &error);
  ProvidersContainer container;
  try {
    // Text that does not parse and JSON of the wrong shape are both thrown, so that the one
    // handler below logs and drops them.
    if (!json) throw platform::JsonError(error);
    if (!json->is_object()) throw platform::JsonError("not an object");
    platform::json::Read(*json, "providers", container.providers);
  } catch (const platform::JsonError& e) {
    platform::Debug::LogError(std::string("The stored sign-in providers cannot be read and are dropped: ") + e.what());
    return {};
  }
  return container.providers;
}

void Authenticator::Init() {
  // A repeated call leaves the running providers alone; only after Reset does it load the list
  // again.
  if (isInitialized_) return;
  providers_.clear();
  // Kinds not rebuilt here vanish from the setting when SaveProviders runs below: a stored Varnel
  // and Facebook becomes Varnel alone, so the error is not logged again at the next start.
  for (const Provider kind : StoredProviders()) {
    if (kind == Provider::Varnel) {
      AddProvider(std::make_shared<VarnelAccountAuthenticationProvider>());
    } else if (kind == Provider::Facebook) {
      platform::Debug::LogError("Facebook sign in no longer supported.");
    }
  }
  // Until this is set, the trace calls made by AddProvider stay silent; the forced call below then
  // writes the settled state once.
  isInitialized_ = true;
  SaveProviders();
  TraceAccountState(true);
  SilentLogin(true, false);
}

bool Authenticator::HasLoggedIn() {
  return std::any_of(providers_.begin(), providers_.end(), [](const auto& p) { return p->HasLoggedIn(); });
}

bool Authenticator::IsVerified() {
  return std::any_of(providers_.begin(), providers_.end(), [](const auto& p) { return p->IsVerified(); });
}

void Authenticator::AddProvider(std::shared_ptr<IAuthenticationProvider> provider) {
  if (!provider) return;
  const Provider kind = provider->ProviderType();
  platform::Debug::Log("Adding provider " + ToString(kind));
  // Copied so that the token handler can still name the provider when the weak pointer no longer
  // locks.
  const std::string name = provider->ProviderName();
  // Weak: the provider holds these handlers, and must not keep itself alive.
  std::weak_ptr<IAuthenticationProvider> weak = provider;
  provider->CognitoTokenAcquiredHandler([weak, name](const std::string& token) {
    const auto self = weak.lock();
    platform::Debug::Log("Add token for " + (self ? self->ProviderName() : name));
    ProviderTokenAcquired.Raise(name, token);
  });
  provider->DeAuthorizedHandler([weak, kind] {
    platform::Debug::Log("ProviderDeAuthorized " + ToString(kind));
    // The event passes a reference, so it can be raised only while the provider still exists.
    if (const auto self = weak.lock()) ProviderDeAuthorized.Raise(*self);
  });
  providers_.push_back(provider);
  // The handler was attached only just now, so a token the provider already held is announced
  // here.
  const std::string token = provider->CognitoToken();
  if (!token.empty()) ProviderTokenAcquired.Raise(provider->ProviderName(), token);
  TraceAccountState();
}

// Writes kinds only, no tokens. AddProvider does not call this, so an added provider is remembered
// for the next start only once this has run.
void Authenticator::SaveProviders() {
  ProvidersContainer container;
  for (const auto& provider : providers_) container.providers.push_back(provider->ProviderType());
  platform::Json json = platform::Json::object();
  json["providers"] = platform::json::EnumList(container.providers);
  platform::PlayerSettings::SetString(kProvidersKey, platform::json::Dump(json));
  platform::PlayerSettings::Save();
}

void Authenticator::SilentLogin(bool allowCache, bool possiblyExpired) {
  // A copy: an answer may sign a provider out while the list is walked.
  const auto providers = providers_;
  for (const auto& provider : providers) {
    if (!provider->HasLoggedIn()) continue;
    const std::string name = provider->ProviderName();
    provider->LoginSilent(
        allowCache, possiblyExpired,
        [name](const LoginSuccessArguments& arguments) {
          // A success without a token is treated as a failure, so listeners get no empty token
          // from here.
          if (arguments.token.empty()) {
            platform::Debug::LogError("Silent loginerror: Provider " + name + " silent login failed with no token. ");
            return;
          }
          ProviderTokenAcquired.Raise(name, arguments.token);
          platform::Debug::Log("Silent login: Logged in to " + name);
        },
        [name](const LoginErrorArguments& arguments) {
          platform::Debug::LogError("Silent loginerror: Provider " + name + " silent login failed. " +
                                    arguments.message);
        });
  }
}

std::chrono::system_clock::time_point Authenticator::Now() {
  return clock_ ? clock_() : std::chrono::system_clock::now();
}

void Authenticator::RefreshCognitoToken(bool possiblyExpired) {
  const auto now = Now();
  // The earliest time stands for "not tried yet" and is tested first, because subtracting it from
  // now would overflow. After an attempt at 12:00:00, a call at 12:01:00 is still ignored and one
  // at 12:01:01 goes through.
  if (_lastRefreshAttempt != std::chrono::system_clock::time_point::min() &&
      now - _lastRefreshAttempt <= std::chrono::minutes(1)) {
    return;
  }
  SilentLogin(false, possiblyExpired);
  _lastRefreshAttempt = now;
}

void Authenticator::SignOutAll() {
  // The copy also keeps the providers alive past clear(), until the function ends.
  const auto providers = providers_;
  for (const auto& provider : providers) provider->SignOut();
  providers_.clear();
  platform::PlayerSettings::DeleteKey(kProvidersKey);
  SaveManager::Logout(true, false);
  // Comes after DeleteKey so that the removal is written out too.
  platform::PlayerSettings::Save();
  TraceAccountState();
}

void Authenticator::ResendVerificationEmail(ResendVerificationEmailCallback callback) {
  const auto providers = providers_;
  for (const auto& provider : providers) {
    // The callback goes to each provider that matches, so it may run more than once, and it does
    // not run at all when none matches.
    if (provider->HasLoggedIn() && !provider->IsVerified()) provider->ResendVerificationEmail(callback);
  }
}

std::string Authenticator::AccountStateText() {
  using State = VarnelAccountAuthenticationProvider::AccountState;
  const auto account = FindProvider<VarnelAccountAuthenticationProvider>();
  // No such provider in the list reads the same as an account in state None.
  switch (account ? account->State() : State::None) {
    case State::None: return "none";
    case State::Unverified: return "unverified";
    case State::SignedIn: return "signed in";
    case State::NeedsPassword: return "needs password";
  }
  return "none";
}

void Authenticator::TraceAccountState(bool always) {
  // Nothing before start-up has settled the account: the first line comes from Init.
  if (!isInitialized_ && !always) return;
  const std::string state = AccountStateText();
  // Only changes are written: unverified, unverified, signed in gives two lines. Passing always
  // skips this test and the one above.
  if (!always && tracedState_ == state) return;
  tracedState_ = state;
  platform::Trace::Line("account: " + state);
}

// Clears what is held in memory only. The stored list and the event subscribers stay, so a
// following Init reads the same setting, and the next refresh is not held back.
void Authenticator::Reset() {
  isInitialized_ = false;
  providers_.clear();
  _lastRefreshAttempt = std::chrono::system_clock::time_point::min();
  tracedState_.reset();
  clock_ = nullptr;
}

// An empty function brings back the system clock, since Now tests for one.
void Authenticator::SetClock(std::function<std::chrono::system_clock::time_point()> clock) { clock_ = std::move(clock); }

}  // namespace kelvard::Varnel::Authentication
