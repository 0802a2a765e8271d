/*
 * Answers the cloud client's identity refresh from a private copy of the player's account.
 * CaptureAccount fills the copy from the registered providers and RefreshIdentity reads it later;
 * the mutex guards both the copy and the flag beside it. A refresh therefore knows only what the
 * last capture stored, so a sign-in or sign-out counts only after a new capture.
 */
#include "online/DeveloperAuthenticatedCredentials.h"

#include "online/Authenticator.h"
#include "online/IAuthenticationProvider.h"
#include "online/VarnelAccountAuthenticationProvider.h"
#include "platform/crypto/Crypto.h"
#include "platform/engine/Log.h"

namespace kelvard {

using Varnel::Authentication::Authenticator;
using Varnel::Authentication::Provider;

DeveloperAuthenticatedCredentials::DeveloperAuthenticatedCredentials(std::string identityPoolId, std::string region)
    : platform::CloudCredentials(std::move(identityPoolId), std::move(region)) {}

void DeveloperAuthenticatedCredentials::CaptureAccount() {
  Account account;
  const auto& providers = Authenticator::Providers();
  for (const auto& provider : providers) {
    if (!provider->HasLoggedIn() || !provider->IsVerified()) continue;
    const auto varnel = std::dynamic_pointer_cast<Varnel::Authentication::VarnelAccountAuthenticationProvider>(provider);
    if (provider->ProviderType() == Provider::Varnel && varnel) {
      account.present = true;
      account.identityId = varnel->CognitoIdentityId();
      account.providerName = provider->ProviderName();
      account.token = provider->CognitoToken();
    }
    // The search ends at the first provider that is signed in and verified, whatever its type. If
    // that one is of another type, the account stays absent even when a maker account follows in
    // the list.
    break;
  }
  std::lock_guard lock(mutex_);
  // The old token is overwritten here because the move below gives up its buffer without clearing
  // the text.
  platform::SecureWipe(account_.token.data(), account_.token.size());
  hasProviders_ = !providers.empty();
  account_ = std::move(account);
}

platform::CloudIdentityState DeveloperAuthenticatedCredentials::RefreshIdentity() {
  platform::Debug::Log("Refreshing identity");
  Account account;
  bool hasProviders = false;
  {
    // The lock covers only the copying, so the base class refresh below cannot hold up
    // CaptureAccount, however long it takes.
    std::lock_guard lock(mutex_);
    account = account_;
    hasProviders = hasProviders_;
  }
  if (!hasProviders) {
    platform::Debug::Log("No providers");
    return platform::CloudCredentials::RefreshIdentity();
  }
  if (!account.present) return platform::CloudCredentials::RefreshIdentity();
  if (account.identityId.empty() || account.providerName.empty() || account.token.empty()) {
    platform::CloudCredentials::RefreshIdentity();
  }
  platform::CloudIdentityState state;
  state.identityId = std::move(account.identityId);
  state.loginProvider = std::move(account.providerName);
  state.loginToken = std::move(account.token);
  state.fromCache = false;
  return state;
}

}  // namespace kelvard
