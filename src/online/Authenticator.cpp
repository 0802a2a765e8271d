#include "online/Authenticator.h"

namespace kelvard::Varnel::Authentication {

platform::Event<const std::string&, const std::string&> Authenticator::ProviderTokenAcquired;
platform::Event<IAuthenticationProvider&> Authenticator::ProviderDeAuthorized;

void Authenticator::Init() { isInitialized_ = true; }

void Authenticator::RefreshCognitoToken(bool /*possiblyExpired*/) {}

}  // namespace kelvard::Varnel::Authentication
