#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "online/IAuthenticationProvider.h"
#include "online/VarnelAPI.h"

namespace kelvard::Varnel::Authentication {

// The player's account of the maker's own service: e-mail and password. It
// creates accounts and signs in through the accounts API, keeps what the
// account needs on the device in the encrypted settings, signs in again with
// the stored access token, and hands each identity token on for the cloud save.
class VarnelAccountAuthenticationProvider : public IAuthenticationProvider {
 public:
  struct VarnelAccountCredentialsModel {
    std::string id;           // the account at the accounts API
    std::string identityId;   // the cloud identity the accounts API gave the account
    std::string accessToken;  // the account's secret for signing in without the password
    std::string cognitoToken; // the latest identity token for the cloud identity
    std::string email;
    bool isVerified = false;
    bool hasLoggedIn = false;
  };

  // Where the maker account stands, for the "account:" trace.
  enum class AccountState { None, Unverified, SignedIn, NeedsPassword };

  using TextCallback = std::function<void(const std::string&)>;

  // The accounts API calls the provider makes. Tests answer them without a
  // network; by default they go through VarnelAPI.
  struct AccountsApi {
    std::function<void(const std::string& email, const std::string& password,
                       VarnelAPI::Callback<VarnelCreateAccountResponseModel>)>
        createAccount;
    std::function<void(const std::string& email, const std::string& password,
                       VarnelAPI::Callback<VarnelLoginResponseModel>)>
        signIn;
    std::function<void(const std::string& id, const std::string& accessToken,
                       VarnelAPI::Callback<VarnelLoginResponseModel>)>
        signInWithAccessToken;
    std::function<void(const std::string& email, VarnelAPI::Callback<VarnelResendVerificationEmailResponseModel>)>
        resendVerificationEmail;
  };
  static void SetAccountsApi(std::optional<AccountsApi> api);

  // Settings keys.
  static constexpr const char* kStoreKey = "VarnelAccountProvider";        // encrypted store
  static constexpr const char* kLegacyKey = "VarnelAccountCredentials";    // plain store, older installs

  // Loads the stored credentials; none readable gives an empty account.
  VarnelAccountAuthenticationProvider();

  bool HasLoggedIn() const override { return _storedCredentials.hasLoggedIn; }
  std::string CognitoToken() const override { return _storedCredentials.cognitoToken; }
  bool IsVerified() const override { return _storedCredentials.isVerified; }
  // The host name of the accounts API (setting "accountsApiBase").
  std::string ProviderName() const override;
  Provider ProviderType() const override { return Provider::Varnel; }
  void CognitoTokenAcquiredHandler(CognitoTokenAcquiredDelegate handler) override {
    cognitoTokenAcquired_ = std::move(handler);
  }
  void DeAuthorizedHandler(DeAuthorized handler) override { deAuthorized_ = std::move(handler); }
  std::string LoggedInUIText() const override { return "Signed in with " + _storedCredentials.email; }
  void SignOut() override;
  void ResendVerificationEmail(ResendVerificationEmailCallback callback) override;
  void LoginSilent(bool allowCache, bool isPossiblyExpired, LoginSuccessCallback successCallback,
                   LoginErrorCallback failCallback) override;

  std::string Email() const { return _storedCredentials.email; }
  virtual std::string CognitoIdentityId() const { return _storedCredentials.identityId; }
  AccountState State() const;
  const VarnelAccountCredentialsModel& Credentials() const { return _storedCredentials; }

  // The account is made and counts as signed in, unverified. Success gets the
  // e-mail address, never the account's access token.
  void CreateAccount(const std::string& email, const std::string& password, TextCallback successCallback,
                     TextCallback failCallback);
  // A password sign-in; success gets the identity token.
  void Login(const std::string& email, const std::string& password, TextCallback successCallback,
             TextCallback failCallback);
  // Writes the credentials encrypted and drops any older plain copy.
  void SaveState();

  // The host of an address ("https://accounts.example/prod/" -> "accounts.example"); empty when it has none.
  static std::string HostName(const std::string& url);

 private:
  static AccountsApi Api();
  void Load();
  void Changed();

  VarnelAccountCredentialsModel _storedCredentials;
  CognitoTokenAcquiredDelegate cognitoTokenAcquired_;
  DeAuthorized deAuthorized_;
  // Replies check it before touching the provider: one that was destroyed or
  // signed out meanwhile is not written to.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kelvard::Varnel::Authentication
