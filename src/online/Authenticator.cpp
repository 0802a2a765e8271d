#include "online/Authenticator.h"

#include <algorithm>

#include "core/SaveManager.h"
#include "online/IAuthenticationProvider.h"
#include "platform/engine/Log.h"
#include "platform/storage/PlayerSettings.h"

namespace kelvard::Varnel::Authentication {

namespace {
constexpr const char* kProvidersKey = "Authenticator.ProvidersContainer";
}

platform::Event<const std::string&, const std::string&> Authenticator::ProviderTokenAcquired;
platform::Event<IAuthenticationProvider&> Authenticator::ProviderDeAuthorized;

void Authenticator::Init() { isInitialized_ = true; }

bool Authenticator::HasLoggedIn() {
  return std::any_of(providers_.begin(), providers_.end(), [](const auto& p) { return p->IsLoggedIn(); });
}

bool Authenticator::IsVerified() {
  return std::any_of(providers_.begin(), providers_.end(), [](const auto& p) { return p->IsVerified(); });
}

void Authenticator::AddProvider(std::shared_ptr<IAuthenticationProvider> provider) {
  if (!provider) return;
  platform::Debug::Log("Adding provider " + std::to_string(static_cast<int>(provider->ProviderType())));
  providers_.push_back(provider);
  const std::string token = provider->CognitoToken();
  if (!token.empty()) ProviderTokenAcquired.Raise(provider->ProviderName(), token);
}

void Authenticator::SilentLogin(bool allowCache, bool possiblyExpired) {
  // A copy: a callback may sign a provider out.
  const auto providers = providers_;
  for (const auto& provider : providers) {
    if (!provider->IsLoggedIn()) continue;
    const std::string name = provider->ProviderName();
    provider->LoginSilent(
        allowCache, possiblyExpired,
        [name](const std::string& token) {
          if (token.empty()) {
            platform::Debug::LogError("Silent loginerror: Provider " + name + " silent login failed with no token. ");
            return;
          }
          ProviderTokenAcquired.Raise(name, token);
          platform::Debug::Log("Silent login: Logged in to " + name);
        },
        [name](const std::string& message, bool /*requireNewLogin*/) {
          platform::Debug::LogError("Silent loginerror: Provider " + name + " silent login failed. " + message);
        });
  }
}

void Authenticator::RefreshCognitoToken(bool possiblyExpired) {
  const auto now = std::chrono::system_clock::now();
  if (lastRefreshAttempt_ != std::chrono::system_clock::time_point::min() &&
      now - lastRefreshAttempt_ <= std::chrono::minutes(1)) {
    return;
  }
  SilentLogin(false, possiblyExpired);
  lastRefreshAttempt_ = now;
}

void Authenticator::SignOutAll() {
  const auto providers = providers_;
  for (const auto& provider : providers) provider->SignOut();
  providers_.clear();
  platform::PlayerSettings::DeleteKey(kProvidersKey);
  SaveManager::Logout(true, false);
  platform::PlayerSettings::Save();
}

void Authenticator::Reset() {
  isInitialized_ = false;
  providers_.clear();
  lastRefreshAttempt_ = std::chrono::system_clock::time_point::min();
}

}  // namespace kelvard::Varnel::Authentication
