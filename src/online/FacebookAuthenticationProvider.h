#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/DateTimeText.h"
#include "online/IAuthenticationProvider.h"
#include "platform/services/social/LoginSdk.h"

namespace kelvard::Varnel::Authentication {

// The legacy sign-in through a social network's login SDK: the network's
// access token serves as the identity token of the cloud save. Older installs
// used it; it is made only when a sign-in asks for it.
class FacebookAuthenticationProvider : public IAuthenticationProvider {
 public:
  struct FacebookCredentialsModel {
    std::string cognitoToken;  // the network's access token
    bool hasLoggedIn = false;
    std::string userId;             // older records only
    std::string cognitoIdentityId;  // the network user of the access token
    std::string _accessTokenExpirationTime;
    std::string _accessTokenLastRefresh;

    // An empty text reads as, and is replaced by, the earliest time.
    datetime::UtcTime AccessTokenExpirationTime();
    void SetAccessTokenExpirationTime(datetime::UtcTime time);
    std::optional<datetime::UtcTime> AccessTokenLastRefresh() const;
    void SetAccessTokenLastRefresh(std::optional<datetime::UtcTime> time);
  };

  struct FacebookLoginResponse {
    bool loginSuccess = false;        // the SDK reports a signed-in user
    bool accessTokenSuccess = false;  // a token with text came back
    std::string errorMessage;
  };
  using LoginCallback = std::function<void(const FacebookLoginResponse&)>;

  static constexpr const char* kStoreKey = "FacebookProvider";               // encrypted store
  static constexpr const char* kLegacyKey = "FacebookProviderCredentials";   // plain store, older installs
  // How long a token that came back already expired is taken to last.
  static constexpr std::chrono::hours kFallbackLifetime{14 * 24};
  // "The earliest representable time" of the stored texts.
  static datetime::UtcTime Earliest();

  FacebookAuthenticationProvider();

  bool HasLoggedIn() const override { return _storedCredentials.hasLoggedIn; }
  std::string CognitoToken() const override;
  bool IsVerified() const override { return _storedCredentials.hasLoggedIn; }
  // The setting "socialProviderName".
  std::string ProviderName() const override;
  Provider ProviderType() const override { return Provider::Facebook; }
  void CognitoTokenAcquiredHandler(CognitoTokenAcquiredDelegate handler) override {
    cognitoTokenAcquired_ = std::move(handler);
  }
  void DeAuthorizedHandler(DeAuthorized handler) override { deAuthorized_ = std::move(handler); }
  std::string LoggedInUIText() const override { return "Connected with Facebook"; }
  void SignOut() override;
  void ResendVerificationEmail(ResendVerificationEmailCallback callback) override;
  void LoginSilent(bool allowCache, bool isPossiblyExpired, LoginSuccessCallback successCallback,
                   LoginErrorCallback failCallback) override;

  bool HasValidToken();
  void Login(LoginCallback callback = {});
  void RefreshToken(bool loginIfFail);
  void SaveCredentials();

  const FacebookCredentialsModel& Credentials() const { return _storedCredentials; }

 private:
  void Load();
  void TakeToken(const platform::social::AccessToken& token, bool refreshed);
  static std::shared_ptr<platform::social::ILoginSdk> Sdk();

  FacebookCredentialsModel _storedCredentials;
  CognitoTokenAcquiredDelegate cognitoTokenAcquired_;
  DeAuthorized deAuthorized_;
  bool initCalled = false;
  // Answers of the SDK check it: a provider gone meanwhile is not touched.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kelvard::Varnel::Authentication
