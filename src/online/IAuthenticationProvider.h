#pragma once

#include <functional>
#include <string>

namespace kelvard::Varnel::Authentication {

// The kinds of sign-in provider, as stored.
enum class Provider : int { None = 0, Facebook = 1, Google = 2, Varnel = 3 };

// One sign-in provider (the maker's account service, the legacy social login).
class IAuthenticationProvider {
 public:
  using LoginSuccess = std::function<void(const std::string& token)>;
  using LoginFailure = std::function<void(const std::string& message, bool requireNewLogin)>;

  virtual ~IAuthenticationProvider() = default;

  // Also the login name of the cloud identity.
  virtual std::string ProviderName() const = 0;
  virtual bool IsLoggedIn() const = 0;
  virtual bool IsVerified() const = 0;

  virtual Provider ProviderType() const { return Provider::None; }
  // How the signed-in account is named to the player (the pause menu, the support mail).
  virtual std::string LoggedInUIText() const { return ProviderName(); }
  // The current identity token for the cloud identity; empty when none.
  virtual std::string CognitoToken() const { return {}; }
  // The cloud identity the account service gave this account; empty when none.
  virtual std::string CognitoIdentityId() const { return {}; }
  // Signs in again without asking the player; exactly one of the callbacks
  // answers, possibly later.
  virtual void LoginSilent(bool /*allowCache*/, bool /*isPossiblyExpired*/, LoginSuccess /*success*/,
                           LoginFailure failure) {
    if (failure) failure("silent sign-in is not supported by " + ProviderName(), false);
  }
  virtual void SignOut() {}
};

}  // namespace kelvard::Varnel::Authentication
