#pragma once

#include <string>

#include "platform/engine/Event.h"

namespace kelvard::Varnel::Authentication {

class IAuthenticationProvider;

// The registry of sign-in providers. This build registers none yet, so no
// account is ever signed in or verified.
class Authenticator {
 public:
  // (provider name, identity token)
  static platform::Event<const std::string&, const std::string&> ProviderTokenAcquired;
  static platform::Event<IAuthenticationProvider&> ProviderDeAuthorized;

  // Sets up the registered providers once per process.
  static void Init();
  static bool IsInitialized() { return isInitialized_; }
  static bool HasLoggedIn() { return false; }
  static bool IsVerified() { return false; }
  // Asks the providers for a silent sign-in; nothing to ask without providers.
  static void RefreshCognitoToken(bool possiblyExpired);

 private:
  static inline bool isInitialized_ = false;
};

}  // namespace kelvard::Varnel::Authentication
