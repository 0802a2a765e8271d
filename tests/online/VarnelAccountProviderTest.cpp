/*
 * Exercises account sign-in against a fake accounts service: a test calls the provider, looks at
 * the request the fake recorded, then feeds it a reply and checks state, callbacks and handlers. A
 * reply arrives when the test calls one of the Answer functions, so a test can act between request
 * and reply. Where persistence matters, results are checked on the provider in use and again on a
 * freshly constructed Account, which sees what was stored. The cases cover creation, password and
 * silent sign-in, the move of credentials from the plain to the encrypted store, sign-out and the
 * verification mail.
 */
#include <gtest/gtest.h>

#include "AccountTestSupport.h"
#include "platform/storage/EncryptedSettings.h"

namespace kelvard::test {
namespace {

using State = Account::AccountState;
using Varnel::Authentication::LoginErrorArguments;
using Varnel::Authentication::LoginSuccessArguments;

// A provider with the handlers recorded.
struct Recorded {
  Account provider;
  std::vector<std::string> tokens;
  int deAuthorized = 0;
  // Both lambdas hold this, so a Recorded must stay at the address where it was built; a copy or
  // move would leave the provider's handlers writing to the old object.
  Recorded() {
    provider.CognitoTokenAcquiredHandler([this](const std::string& token) { tokens.push_back(token); });
    provider.DeAuthorizedHandler([this] { ++deAuthorized; });
  }
};

class VarnelAccountProviderTest : public AccountTest {
 protected:
  // The account as created, unverified, with its access token stored.
  void StoreCreatedAccount() {
    Recorded created;
    created.provider.CreateAccount("eirik@example.com", "longenough", {}, {});
    accounts.AnswerCreate("", FakeAccounts::Created());
    // A failed ASSERT leaves only this helper, not the calling test, which would then run on
    // without the stored account.
    ASSERT_EQ(created.provider.State(), State::Unverified);
    // Drops the creation request, so that calls[0] in a test is the first request the test makes
    // itself.
    accounts.calls.clear();
  }
};

TEST_F(VarnelAccountProviderTest, ProviderNameIsTheHostOfTheAccountsAddress) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"https://accounts.kelvard.test/", "accounts.kelvard.test"},
      {"http://127.0.0.1:40123/", "127.0.0.1"},
      {"https://user@accounts.example:8443/base/", "accounts.example"},
      {"http://[::1]:8080/", "::1"},
      {"not an address", ""},
  };
  for (const auto& [url, host] : cases) EXPECT_EQ(Account::HostName(url), host) << url;
  EXPECT_EQ(Account().ProviderName(), "accounts.kelvard.test");
}

TEST_F(VarnelAccountProviderTest, CreatingAnAccountSignsInUnverifiedWithoutHandingOnTheAccessToken) {
  Recorded account;
  std::vector<std::string> successes;
  account.provider.CreateAccount(
      "eirik@example.com", "longenough", [&](const std::string& text) { successes.push_back(text); },
      [](const std::string& failure) { ADD_FAILURE() << failure; });
  ASSERT_EQ(accounts.calls.size(), 1u);
  EXPECT_EQ(accounts.calls[0].endpoint, "createAccount");
  EXPECT_EQ(accounts.calls[0].first, "eirik@example.com");
  accounts.AnswerCreate("", FakeAccounts::Created("account-secret-1"));

  EXPECT_TRUE(account.provider.HasLoggedIn());
  EXPECT_FALSE(account.provider.IsVerified());
  EXPECT_EQ(account.provider.State(), State::Unverified);
  EXPECT_EQ(account.provider.Email(), "eirik@example.com");
  EXPECT_EQ(account.provider.LoggedInUIText(), "Signed in with eirik@example.com");
  // The account's long-lived secret is no identity token for the cloud.
  EXPECT_TRUE(account.tokens.empty());
  ASSERT_EQ(successes.size(), 1u);
  EXPECT_EQ(successes[0].find("account-secret-1"), std::string::npos);
  ExpectNotLogged({"account-secret-1", "longenough"});

  // A later start finds the account, from the encrypted store only.
  Account restored;
  EXPECT_EQ(restored.State(), State::Unverified);
  EXPECT_EQ(restored.Credentials().accessToken, "account-secret-1");
  EXPECT_FALSE(platform::PlayerSettings::HasKey(Account::kLegacyKey));
  EXPECT_TRUE(platform::EncryptedSettings::HasKey(Account::kStoreKey));
}

TEST_F(VarnelAccountProviderTest, ARefusedCreationKeepsNoAccountAndNotTheTypedAddress) {
  struct Case {
    std::string error;
    std::optional<VarnelCreateAccountResponseModel> reply;
    std::string failure;
  };
  VarnelCreateAccountResponseModel withMessage;
  withMessage.errorMessage = "Email already in use";
  // Left as constructed. withMessage differs from it only in errorMessage, yet gives that text and
  // not "account was not created", so a server message takes precedence over the general failure
  // text.
  VarnelCreateAccountResponseModel notCreated;
  VarnelCreateAccountResponseModel noToken = FakeAccounts::Created("");
  const std::vector<Case> cases = {
      {"500 HTTP/1.1 500 Internal Server Error", std::nullopt,
       "Varnel account creation error: 500 HTTP/1.1 500 Internal Server Error"},
      {"", std::nullopt, "Varnel account creation error: null response."},
      {"", withMessage, "Varnel account creation error: Email already in use"},
      {"", notCreated, "Varnel account creation error: account was not created."},
      {"", noToken, "Varnel account creation error: no access token."},
  };
  for (const auto& c : cases) {
    Recorded account;
    std::vector<std::string> failures;
    account.provider.CreateAccount(
        "typo@exmaple.com", "longenough", [](const std::string&) { ADD_FAILURE() << "created"; },
        [&](const std::string& failure) { failures.push_back(failure); });
    accounts.AnswerCreate(c.error, c.reply);
    EXPECT_EQ(failures, std::vector<std::string>{c.failure});
    EXPECT_FALSE(account.provider.HasLoggedIn()) << c.failure;
    EXPECT_EQ(account.provider.Email(), "") << "a failed attempt's address is not the account's";
    // A new Account reads the store, so this shows that the failure was not persisted either.
    EXPECT_EQ(Account().State(), State::None) << c.failure;
  }
}

TEST_F(VarnelAccountProviderTest, APasswordSignInVerifiesAndHandsOnTheIdentityToken) {
  Recorded account;
  std::vector<std::string> successes;
  account.provider.Login(
      "eirik@example.com", "longenough", [&](const std::string& token) { successes.push_back(token); },
      [](const std::string& failure) { ADD_FAILURE() << failure; });
  ASSERT_EQ(accounts.calls.size(), 1u);
  EXPECT_EQ(accounts.calls[0].endpoint, "signIn");
  // The first argument is the identity token, which goes to the handler and the callback; the
  // second is the account's access token, which must stay out of both and out of the log.
  accounts.AnswerLogin("", FakeAccounts::SignedIn("identity-token-1", "account-secret-2"));

  EXPECT_EQ(account.provider.State(), State::SignedIn);
  EXPECT_EQ(account.provider.CognitoToken(), "identity-token-1");
  EXPECT_EQ(account.provider.CognitoIdentityId(), "eu-west-1:identity-1");
  EXPECT_EQ(account.tokens, std::vector<std::string>{"identity-token-1"});
  EXPECT_EQ(successes, std::vector<std::string>{"identity-token-1"});
  ExpectNotLogged({"identity-token-1", "account-secret-2", "longenough"});
  EXPECT_EQ(Account().State(), State::SignedIn);
}

TEST_F(VarnelAccountProviderTest, ARefusedPasswordSignInChangesNothing) {
  // The refusals are tried against an existing account, so that an overwritten address or token
  // would show.
  StoreCreatedAccount();
  struct Case {
    std::string error;
    std::optional<VarnelLoginResponseModel> reply;
    std::string failure;
  };
  VarnelLoginResponseModel refused;  // login false: an unverified account
  VarnelLoginResponseModel noToken = FakeAccounts::SignedIn("");
  const std::vector<Case> cases = {
      {"401 HTTP/1.1 401 Unauthorized", std::nullopt, "401 HTTP/1.1 401 Unauthorized"},
      {"", std::nullopt, "Null response"},
      {"", refused, "Login failed"},
      {"", noToken, "No token in response"},
  };
  for (const auto& c : cases) {
    // Built from the store, so each pass starts as the unverified account; the sign-in below uses
    // another address, which must not replace the stored one.
    Recorded account;
    std::vector<std::string> failures;
    account.provider.Login(
        "other@example.com", "longenough", [](const std::string&) { ADD_FAILURE() << "signed in"; },
        [&](const std::string& failure) { failures.push_back(failure); });
    accounts.AnswerLogin(c.error, c.reply);
    EXPECT_EQ(failures, std::vector<std::string>{c.failure});
    EXPECT_TRUE(account.tokens.empty());
    EXPECT_EQ(account.provider.Email(), "eirik@example.com") << c.failure;
    EXPECT_EQ(account.provider.State(), State::Unverified) << c.failure;
    EXPECT_EQ(Account().Credentials().accessToken, "account-secret-1") << c.failure;
  }
}

TEST_F(VarnelAccountProviderTest, SilentSignInWithTheStoredTokenVerifiesTheAccount) {
  StoreCreatedAccount();
  Recorded account;
  std::vector<std::string> successes;
  account.provider.LoginSilent(
      true, false, [&](const LoginSuccessArguments& a) { successes.push_back(a.token); },
      [](const LoginErrorArguments& a) { ADD_FAILURE() << a.message; });
  ASSERT_EQ(accounts.calls.size(), 1u);
  EXPECT_EQ(accounts.calls[0].endpoint, "signInWithAccessToken");
  // The stored account id and access token make up the request; no password is involved.
  EXPECT_EQ(accounts.calls[0].first, "acct-1");
  EXPECT_EQ(accounts.calls[0].second, "account-secret-1");
  // The reply brings a new identity token but no access token. Taking the empty field literally
  // would wipe the stored secret and end silent sign-in for later starts.
  accounts.AnswerLogin("", FakeAccounts::SignedIn("identity-token-2", ""));

  EXPECT_EQ(account.provider.State(), State::SignedIn);
  EXPECT_EQ(account.provider.Credentials().accessToken, "account-secret-1") << "an empty reply field keeps the stored one";
  EXPECT_EQ(account.tokens, std::vector<std::string>{"identity-token-2"});
  EXPECT_EQ(successes, std::vector<std::string>{"identity-token-2"});
}

// Walks through ways a silent sign-in can fail. Only the 401 case demands a new login, moves the
// account to NeedsPassword and calls the de-authorization handler; a 500, a timeout, an empty
// reply or a refusal in the reply leaves the account Unverified, so a later attempt can use the
// same token.
TEST_F(VarnelAccountProviderTest, SilentSignInFailuresKeepTheTokenUnlessTheServerRefusesIt) {
  struct Case {
    std::string error;
    std::optional<VarnelLoginResponseModel> reply;
    std::string message;
    bool requireNewLogin;
    State after;
  };
  VarnelLoginResponseModel unverified;  // login false
  VarnelLoginResponseModel withMessage;
  withMessage.errorMessage = "Service down";
  const std::vector<Case> cases = {
      {"401 HTTP/1.1 401 Unauthorized", std::nullopt, "401 HTTP/1.1 401 Unauthorized", true, State::NeedsPassword},
      {"500 HTTP/1.1 500 Internal Server Error", std::nullopt, "500 HTTP/1.1 500 Internal Server Error", false,
       State::Unverified},
      {"Request timed out", std::nullopt, "Request timed out", false, State::Unverified},
      {"", std::nullopt, "No response", false, State::Unverified},
      {"", withMessage, "Service down", false, State::Unverified},
      // A refusal of an unconfirmed account is no verification, and no reason to forget its token.
      {"", unverified, "Login failed", false, State::Unverified},
  };
  for (const auto& c : cases) {
    // A 401 pass changes the stored account, so the store is emptied and filled anew before each
    // pass; otherwise the next case would start from NeedsPassword.
    Authenticator::Reset();
    platform::EncryptedSettings::DeleteKey(Account::kStoreKey);
    StoreCreatedAccount();
    Recorded account;
    std::vector<LoginErrorArguments> failures;
    account.provider.LoginSilent(
        true, false, [](const LoginSuccessArguments&) { ADD_FAILURE() << "signed in"; },
        [&](const LoginErrorArguments& a) { failures.push_back(a); });
    accounts.AnswerLogin(c.error, c.reply);
    ASSERT_EQ(failures.size(), 1u) << c.message;
    EXPECT_EQ(failures[0].message, c.message);
    EXPECT_EQ(failures[0].requireNewLogin, c.requireNewLogin) << c.message;
    EXPECT_EQ(account.provider.State(), c.after) << c.message;
    EXPECT_EQ(Account().State(), c.after) << c.message << " (stored)";
    EXPECT_EQ(account.deAuthorized, c.requireNewLogin ? 1 : 0) << c.message;
    EXPECT_TRUE(account.tokens.empty());
  }
}

TEST_F(VarnelAccountProviderTest, WithoutAStoredTokenSilentSignInAsksForThePasswordWithoutARequest) {
  // A record that says logged in and verified but carries no token: its flags alone do not make it
  // SignedIn.
  StorePlain(R"({"id":"acct-1","email":"eirik@example.com","hasLoggedIn":true,"isVerified":true})");
  Recorded account;
  ASSERT_EQ(account.provider.State(), State::NeedsPassword);
  std::vector<LoginErrorArguments> failures;
  // The failure comes during this call, with no reply fed in, since there is no token to send.
  account.provider.LoginSilent(false, true, {}, [&](const LoginErrorArguments& a) { failures.push_back(a); });
  EXPECT_TRUE(accounts.calls.empty());
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].message, "Please re-enter password");
  EXPECT_TRUE(failures[0].requireNewLogin);
  EXPECT_EQ(account.deAuthorized, 1);
}

TEST_F(VarnelAccountProviderTest, OlderPlainCredentialsMoveToTheEncryptedStoreAtOnce) {
  StorePlain(R"({"id":"acct-1","identityId":"eu-west-1:identity-1","accessToken":"account-secret-1",)"
             R"("cognitoToken":"identity-token-1","email":"eirik@example.com","isVerified":true,"hasLoggedIn":true})");
  {
    Account account;
    EXPECT_EQ(account.State(), State::SignedIn);
    EXPECT_EQ(account.CognitoToken(), "identity-token-1");
  }
  EXPECT_FALSE(platform::PlayerSettings::HasKey(Account::kLegacyKey)) << "no secret stays in the clear";
  EXPECT_TRUE(platform::EncryptedSettings::HasKey(Account::kStoreKey));
  EXPECT_EQ(Account().Credentials().accessToken, "account-secret-1");
}

TEST_F(VarnelAccountProviderTest, UnreadableStoredCredentialsGiveAnEmptyAccount) {
  // The flag tells which store the text goes into: false for the encrypted one, true for the older
  // plain one. The second case is valid JSON with a wrong type, a string where other records hold
  // a boolean, and is refused like damaged text.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"{not json", false},       // damaged, encrypted
      {R"({"hasLoggedIn":"yes"})", false},
      {"[1,2]", true},            // an older plain copy that is not a record
      {"{\"email\":", true},
  };
  for (const auto& [text, plain] : cases) {
    // Removes what an earlier pass left, so that a plain case is not read alongside an encrypted
    // record.
    platform::EncryptedSettings::DeleteKey(Account::kStoreKey);
    if (plain) {
      StorePlain(text);
    } else {
      platform::EncryptedSettings::SetString(Account::kStoreKey, text);
    }
    Account account;
    EXPECT_EQ(account.State(), State::None) << text;
    EXPECT_EQ(account.Email(), "") << text;
    // An unreadable plain copy is deleted as well, so it is not tried again at the next start; in
    // the encrypted cases there was none.
    EXPECT_FALSE(platform::PlayerSettings::HasKey(Account::kLegacyKey)) << text;
  }
}

TEST_F(VarnelAccountProviderTest, SigningOutForgetsBothStoredForms) {
  StoreCreatedAccount();
  // Adds an older plain record beside the encrypted one, so both forms exist before the Account is
  // built.
  StorePlain(R"({"email":"old@example.com","hasLoggedIn":true})");
  Account account;
  account.SignOut();
  EXPECT_EQ(account.State(), State::None);
  EXPECT_FALSE(platform::EncryptedSettings::HasKey(Account::kStoreKey));
  EXPECT_FALSE(platform::PlayerSettings::HasKey(Account::kLegacyKey));
  // A plain record left behind would be taken up by this new Account, as in the migration test,
  // and undo the sign-out.
  EXPECT_EQ(Account().State(), State::None);
}

TEST_F(VarnelAccountProviderTest, AReplyAfterSigningOutIsNotTaken) {
  Recorded account;
  account.provider.Login("eirik@example.com", "longenough", {}, {});
  // Signs out while the request is still unanswered, so the successful reply below arrives for an
  // attempt that has been given up. Accepting it would sign the user back in and store the tokens.
  account.provider.SignOut();
  accounts.AnswerLogin("", FakeAccounts::SignedIn());
  EXPECT_EQ(account.provider.State(), State::None);
  EXPECT_TRUE(account.tokens.empty());
  EXPECT_EQ(Account().State(), State::None);
}

TEST_F(VarnelAccountProviderTest, ResendingTheMailReportsTheServersAnswer) {
  StoreCreatedAccount();
  Account account;
  std::vector<std::pair<bool, std::string>> answers;
  auto record = [&](bool ok, const std::string& error) { answers.emplace_back(ok, error); };
  account.ResendVerificationEmail(record);
  account.ResendVerificationEmail(record);
  ASSERT_EQ(accounts.calls.size(), 2u);
  EXPECT_EQ(accounts.calls[0].first, "eirik@example.com");
  // An empty error means success here; other text is passed to the callback unchanged with false.
  accounts.AnswerResend("");
  accounts.AnswerResend("429 HTTP/1.1 429 Too Many Requests");
  EXPECT_EQ(answers, (std::vector<std::pair<bool, std::string>>{{true, ""},
                                                                 {false, "429 HTTP/1.1 429 Too Many Requests"}}));
}

}  // namespace
}  // namespace kelvard::test
