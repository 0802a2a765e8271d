#pragma once

#include <mutex>
#include <string>

#include "platform/services/cloud/CloudCredentials.h"

namespace kelvard {

// The cloud identity of the player's account: when the cloud client needs to
// establish the identity, it is answered from the signed-in, verified account
// instead of letting the client make one of its own.
class DeveloperAuthenticatedCredentials : public platform::CloudCredentials {
 public:
  DeveloperAuthenticatedCredentials(std::string identityPoolId, std::string region);

  // Takes what the refresh answers with from the authenticator's providers.
  // Main thread only: the refresh runs on the client's thread and reads the
  // copy taken here, never the providers themselves.
  void CaptureAccount();

 protected:
  platform::CloudIdentityState RefreshIdentity() override;

 private:
  struct Account {
    bool present = false;  // a signed-in, verified account of the maker's service
    std::string identityId;
    std::string providerName;
    std::string token;
  };

  mutable std::mutex mutex_;
  bool hasProviders_ = false;
  Account account_;
};

}  // namespace kelvard
