#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Event.h"

namespace kelvard::Varnel::Authentication {

class IAuthenticationProvider;

// The registry of sign-in providers. No provider kind is restored from the
// settings in this build yet; providers are registered with AddProvider.
class Authenticator {
 public:
  // (provider name, identity token)
  static platform::Event<const std::string&, const std::string&> ProviderTokenAcquired;
  static platform::Event<IAuthenticationProvider&> ProviderDeAuthorized;

  // Sets up the registered providers once per process.
  static void Init();
  static bool IsInitialized() { return isInitialized_; }
  // Some registered provider holds a sign-in / a verified account.
  static bool HasLoggedIn();
  static bool IsVerified();

  // Registers a provider; one that holds a token hands it on at once.
  static void AddProvider(std::shared_ptr<IAuthenticationProvider> provider);
  static const std::vector<std::shared_ptr<IAuthenticationProvider>>& Providers() { return providers_; }

  // Silent sign-in of every signed-in provider.
  static void SilentLogin(bool allowCache, bool possiblyExpired);
  // At most once a minute: a silent sign-in without cached credentials.
  static void RefreshCognitoToken(bool possiblyExpired);
  // Signs every provider out and logs out of the cloud save, keeping the local one.
  static void SignOutAll();

  // Forgets the providers and the start-up (tests, a new run).
  static void Reset();

 private:
  static inline bool isInitialized_ = false;
  static inline std::vector<std::shared_ptr<IAuthenticationProvider>> providers_;
  static inline std::chrono::system_clock::time_point lastRefreshAttempt_ = std::chrono::system_clock::time_point::min();
};

}  // namespace kelvard::Varnel::Authentication
