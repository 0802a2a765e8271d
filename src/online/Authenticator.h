#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "online/IAuthenticationProvider.h"
#include "platform/engine/Event.h"

namespace kelvard::Varnel::Authentication {

// The process-wide registry of sign-in providers: remembers which kinds the
// player has used, restores them and signs in silently at start-up, and tells
// the cloud save about each identity token and each lost sign-in.
class Authenticator {
 public:
  // The stored list of provider kinds, {"providers":[3]}.
  struct ProvidersContainer {
    std::vector<Provider> providers;
  };

  // (provider name, identity token)
  static platform::Event<const std::string&, const std::string&> ProviderTokenAcquired;
  static platform::Event<IAuthenticationProvider&> ProviderDeAuthorized;

  // Restores the stored providers and signs them in silently, once per process.
  static void Init();
  static bool IsInitialized() { return isInitialized_; }
  // Some registered provider holds a sign-in / a verified account.
  static bool HasLoggedIn();
  static bool IsVerified();

  // Registers a provider and gives it the handlers; one that holds a token hands it on at once.
  static void AddProvider(std::shared_ptr<IAuthenticationProvider> provider);
  static const std::vector<std::shared_ptr<IAuthenticationProvider>>& Providers() { return providers_; }

  // The registered provider of class T, made and registered when there is none.
  template <class T>
  static std::shared_ptr<T> GetProvider();
  // The registered provider of class T, or none.
  template <class T>
  static std::shared_ptr<T> FindProvider();

  // Stores the kinds of the registered providers.
  static void SaveProviders();

  // Silent sign-in of every signed-in provider.
  static void SilentLogin(bool allowCache, bool possiblyExpired);
  // At most once a minute: a silent sign-in without cached credentials.
  static void RefreshCognitoToken(bool possiblyExpired);
  // Signs every provider out and logs out of the cloud save, keeping the local one.
  static void SignOutAll();
  // Asks every signed-in, unverified provider for a new verification mail.
  static void ResendVerificationEmail(ResendVerificationEmailCallback callback);

  // Writes the "account:" trace line when the maker account's state differs
  // from the last one written (always when `always`).
  static void TraceAccountState(bool always = false);
  // "none", "unverified", "signed in" or "needs password".
  static std::string AccountStateText();

  // Forgets the providers and the start-up (tests, a new run).
  static void Reset();
  // The clock of the refresh throttle (tests); empty for the system clock.
  static void SetClock(std::function<std::chrono::system_clock::time_point()> clock);

 private:
  static std::chrono::system_clock::time_point Now();
  static std::vector<Provider> StoredProviders();

  static inline bool isInitialized_ = false;
  static inline std::vector<std::shared_ptr<IAuthenticationProvider>> providers_;
  static inline std::chrono::system_clock::time_point _lastRefreshAttempt = std::chrono::system_clock::time_point::min();
  static inline std::optional<std::string> tracedState_;
  static inline std::function<std::chrono::system_clock::time_point()> clock_;
};

template <class T>
std::shared_ptr<T> Authenticator::FindProvider() {
  for (const auto& provider : providers_) {
    if (auto typed = std::dynamic_pointer_cast<T>(provider)) return typed;
  }
  return nullptr;
}

template <class T>
std::shared_ptr<T> Authenticator::GetProvider() {
  if (auto found = FindProvider<T>()) return found;
  auto provider = std::make_shared<T>();
  AddProvider(provider);
  SaveProviders();
  return provider;
}

}  // namespace kelvard::Varnel::Authentication
