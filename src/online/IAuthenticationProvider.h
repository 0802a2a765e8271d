#pragma once

#include <functional>
#include <string>

namespace kelvard::Varnel::Authentication {

// The kinds of sign-in provider, stored as their numbers.
enum class Provider : int { None = 0, Facebook = 1, Google = 2, Varnel = 3 };

// The kind's name as the log writes it ("Varnel").
std::string ToString(Provider provider);

// What a silent sign-in answers.
struct LoginSuccessArguments {
  std::string token;
};
struct LoginErrorArguments {
  std::string message;
  bool requireNewLogin = false;  // the player has to enter the password again
};

// Called by a provider whenever it obtains an identity token.
using CognitoTokenAcquiredDelegate = std::function<void(const std::string& token)>;
// Called by a provider when its stored sign-in stops being valid.
using DeAuthorized = std::function<void()>;
using ResendVerificationEmailCallback = std::function<void(bool success, const std::string& error)>;
using LoginSuccessCallback = std::function<void(const LoginSuccessArguments&)>;
using LoginErrorCallback = std::function<void(const LoginErrorArguments&)>;

// One sign-in provider: the maker's e-mail account, or the legacy social login.
// The authenticator gives it the two handlers when it registers it.
class IAuthenticationProvider {
 public:
  virtual ~IAuthenticationProvider() = default;

  // The provider holds a sign-in of the player.
  virtual bool HasLoggedIn() const = 0;
  // The current identity token for the cloud identity; empty when none.
  virtual std::string CognitoToken() const = 0;
  // The account is confirmed: the cloud save syncs only then.
  virtual bool IsVerified() const = 0;
  // The login-provider name the cloud identity knows the token under.
  virtual std::string ProviderName() const = 0;
  virtual Provider ProviderType() const = 0;
  virtual void CognitoTokenAcquiredHandler(CognitoTokenAcquiredDelegate handler) = 0;
  virtual void DeAuthorizedHandler(DeAuthorized handler) = 0;
  // One line naming the account for the pause menu and the support mail.
  virtual std::string LoggedInUIText() const = 0;
  // Forgets the sign-in.
  virtual void SignOut() = 0;
  virtual void ResendVerificationEmail(ResendVerificationEmailCallback callback) = 0;
  // Signs in again without asking the player.
  virtual void LoginSilent(bool allowCache, bool isPossiblyExpired, LoginSuccessCallback successCallback,
                           LoginErrorCallback failCallback) = 0;
};

}  // namespace kelvard::Varnel::Authentication
