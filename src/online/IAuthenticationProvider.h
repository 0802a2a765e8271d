#pragma once

#include <string>

namespace kelvard::Varnel::Authentication {

// One sign-in provider (the maker's account service, the legacy social login).
class IAuthenticationProvider {
 public:
  virtual ~IAuthenticationProvider() = default;

  // Also the login name of the cloud identity.
  virtual std::string ProviderName() const = 0;
  virtual bool IsLoggedIn() const = 0;
  virtual bool IsVerified() const = 0;
};

}  // namespace kelvard::Varnel::Authentication
