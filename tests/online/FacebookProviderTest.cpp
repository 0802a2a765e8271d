/*
 * Drives the social sign-in provider against a fake login SDK, with no network and no frames to
 * run. A test sets the SDK's state, calls the provider, then plays the SDK's part by finishing the
 * initialisation or answering the pending login or refresh. Results are read from four places: the
 * callbacks, the recorded token handler, the provider's own state and the stored settings. Stored
 * sign-ins are checked by constructing fresh providers, so the settings must be written before the
 * provider is made.
 */
#include <gtest/gtest.h>

#include "AccountTestSupport.h"
#include "online/FacebookAuthenticationProvider.h"
#include "platform/services/social/FakeLoginSdk.h"
#include "platform/storage/EncryptedSettings.h"

namespace kelvard::test {
namespace {

using Social = Varnel::Authentication::FacebookAuthenticationProvider;
using Varnel::Authentication::LoginErrorArguments;
using Varnel::Authentication::LoginSuccessArguments;
using platform::social::AccessToken;
using platform::social::FakeLoginSdk;
using platform::social::LoginResult;

class FacebookProviderTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    // The SDK is set process-wide, so the fake has to be in place before a test makes its first
    // provider.
    platform::social::LoginSdk::SetCurrent(sdk);
  }
  void TearDown() override {
    // Withdrawn before the base tears down, so that no later test meets this test's fake.
    platform::social::LoginSdk::SetCurrent(nullptr);
    AccountTest::TearDown();
  }

  // A negative `fromNow` gives a token that has already expired: -1 hour puts its end an hour in
  // the past. The user id is fixed, and the interactive test expects it back as the identity id.
  static AccessToken Token(std::string text, std::chrono::hours fromNow) {
    AccessToken t;
    t.token = std::move(text);
    t.userId = "social-user-1";
    t.expirationTime = std::chrono::system_clock::now() + fromNow;
    return t;
  }
  // A provider with its token handler recorded.
  std::unique_ptr<Social> Make() {
    auto provider = std::make_unique<Social>();
    // The handler captures the fixture and appends to `tokens`, so a provider made here must not
    // outlive the test. The order of the entries is the order in which tokens were handed on.
    provider->CognitoTokenAcquiredHandler([this](const std::string& token) { tokens.push_back(token); });
    return provider;
  }
  // The SDK's sign-in page answered with a signed-in user holding `token`.
  void SignInOnSheet(const AccessToken& token) {
    // The SDK's own state is set before the answer goes out, so anything that asks the SDK while
    // the answer is handled finds the user signed in with the same token.
    sdk->loggedIn = true;
    sdk->currentToken = token;
    LoginResult result;
    result.accessToken = token;
    result.rawResult = "success";
    sdk->AnswerLogin(result);
  }

  // Made anew with the fixture for each test, so its call counts never carry over.
  std::shared_ptr<FakeLoginSdk> sdk = std::make_shared<FakeLoginSdk>();
  std::vector<std::string> tokens;
};

TEST_F(FacebookProviderTest, AnInteractiveSignInStoresTheTokenEncryptedAndHandsItOn) {
  sdk->initialized = true;
  auto provider = Make();
  std::vector<Social::FacebookLoginResponse> responses;
  provider->Login([&](const Social::FacebookLoginResponse& r) { responses.push_back(r); });
  // With the SDK already initialised the login is pending as soon as Login returns, and nothing is
  // reported until the test answers it.
  ASSERT_EQ(sdk->pendingLogins(), 1u);
  EXPECT_EQ(sdk->lastPermissions, (std::vector<std::string>{"public_profile", "email"}));
  SignInOnSheet(Token("social-token-1", std::chrono::hours(24 * 60)));

  ASSERT_EQ(responses.size(), 1u);
  EXPECT_TRUE(responses[0].loginSuccess);
  EXPECT_TRUE(responses[0].accessTokenSuccess);
  EXPECT_TRUE(provider->HasLoggedIn());
  EXPECT_TRUE(provider->IsVerified());
  EXPECT_TRUE(provider->HasValidToken());
  EXPECT_EQ(provider->Credentials().cognitoIdentityId, "social-user-1");
  EXPECT_EQ(tokens, std::vector<std::string>{"social-token-1"});
  EXPECT_TRUE(platform::EncryptedSettings::HasKey(Social::kStoreKey));
  // The token may reach the handler and the encrypted store, but its text must stay out of the
  // log.
  ExpectNotLogged({"social-token-1"});
}

TEST_F(FacebookProviderTest, ATokenThatCameBackExpiredIsGivenFourteenDays) {
  sdk->initialized = true;
  auto provider = Make();
  provider->Login();
  // One hour past its end when it arrives, and still accepted: the provider replaces the expiry
  // instead of refusing the sign-in.
  SignInOnSheet(Token("social-token-1", -std::chrono::hours(1)));
  const auto expiry = provider->Credentials();
  auto copy = expiry;
  const auto days = std::chrono::duration_cast<std::chrono::hours>(copy.AccessTokenExpirationTime() - datetime::UtcNow());
  // Fourteen days are 336 hours. A moment passes between the sign-in and this reading, and the
  // cast to hours cuts off the fraction, so 335 is the usual result and both values must pass.
  EXPECT_GE(days.count(), 14 * 24 - 1);
  EXPECT_LE(days.count(), 14 * 24);
}

TEST_F(FacebookProviderTest, CancellingTheSheetChangesNothing) {
  sdk->initialized = true;
  auto provider = Make();
  std::vector<Social::FacebookLoginResponse> responses;
  provider->Login([&](const Social::FacebookLoginResponse& r) { responses.push_back(r); });
  LoginResult cancelled;
  cancelled.cancelled = true;
  cancelled.rawResult = "cancelled";
  sdk->AnswerLogin(cancelled);
  // A cancelled sheet still answers the caller, once and with loginSuccess false, so whoever waits
  // for the callback is not left hanging.
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_FALSE(responses[0].loginSuccess);
  EXPECT_FALSE(provider->HasLoggedIn());
  EXPECT_TRUE(tokens.empty());
  EXPECT_FALSE(platform::EncryptedSettings::HasKey(Social::kStoreKey));
}

TEST_F(FacebookProviderTest, AStoredRecordIsRestoredOnlyWhenComplete) {
  struct Case {
    std::string record;
    bool restored;
  };
  // The first record is complete. The next three each spoil one field of it, the user id, the
  // token or the flag, and the last is not JSON at all.
  const std::vector<Case> cases = {
      {R"({"cognitoToken":"social-token-1","hasLoggedIn":true,"userId":"u1"})", true},
      {R"({"cognitoToken":"social-token-1","hasLoggedIn":true,"userId":""})", false},
      {R"({"cognitoToken":"","hasLoggedIn":true,"userId":"u1"})", false},
      {R"({"cognitoToken":"social-token-1","hasLoggedIn":false,"userId":"u1"})", false},
      {"{broken", false},
  };
  for (const auto& c : cases) {
    platform::EncryptedSettings::SetString(Social::kStoreKey, c.record);
    // A new provider is made for each record, so nothing restored from the one before can leak
    // into the result.
    EXPECT_EQ(Social().HasLoggedIn(), c.restored) << c.record;
  }
  // An initialised SDK without a signed-in user vouches for no record.
  platform::EncryptedSettings::SetString(Social::kStoreKey, cases[0].record);
  // The record is the one that was restored above, written again because the loop left a broken
  // one behind. Only the SDK's state differs, so the refusal comes from there.
  sdk->initialized = true;
  EXPECT_FALSE(Social().HasLoggedIn());
}

TEST_F(FacebookProviderTest, OlderPlainCredentialsAreMovedOrDropped) {
  platform::PlayerSettings::SetString(Social::kLegacyKey,
                                      R"({"cognitoToken":"social-token-1","hasLoggedIn":true,"userId":"u1"})");
  // Making a provider and asking it is enough to move the record; no separate migration call is
  // needed.
  EXPECT_TRUE(Social().HasLoggedIn());
  EXPECT_FALSE(platform::PlayerSettings::HasKey(Social::kLegacyKey));
  EXPECT_TRUE(platform::EncryptedSettings::HasKey(Social::kStoreKey));

  // The first half left a complete encrypted record. If it stayed, the new provider would restore
  // that one and the incomplete plain record would prove nothing.
  platform::EncryptedSettings::DeleteKey(Social::kStoreKey);
  platform::PlayerSettings::SetString(Social::kLegacyKey, R"({"cognitoToken":"social-token-2","hasLoggedIn":true})");
  EXPECT_FALSE(Social().HasLoggedIn());
  EXPECT_FALSE(platform::PlayerSettings::HasKey(Social::kLegacyKey)) << "an incomplete one is not kept in the clear";
}

TEST_F(FacebookProviderTest, SilentSignInWithAnExpiredTokenRefreshesAndAnswersThroughTheHandler) {
  sdk->initialized = true;
  auto provider = Make();
  provider->Login();
  SignInOnSheet(Token("social-token-1", std::chrono::hours(24)));
  int answers = 0;
  provider->LoginSilent(
      true, true, [&](const LoginSuccessArguments&) { ++answers; }, [&](const LoginErrorArguments&) { ++answers; });
  // The refresh starts although the token has a day left by the clock, so this call does not go by
  // the expiry time alone.
  EXPECT_EQ(sdk->refreshCalls, 1) << "possibly expired: refreshed";
  platform::social::RefreshResult refreshed;
  refreshed.accessToken = Token("social-token-2", std::chrono::hours(24 * 60));
  sdk->AnswerRefresh(refreshed);
  EXPECT_EQ(answers, 0) << "neither callback answers a refresh";
  // The new token travels through the handler given to the provider, so a caller that needs it
  // must listen there and not wait for the two callbacks.
  EXPECT_EQ(tokens.back(), "social-token-2");
  EXPECT_EQ(provider->Credentials().cognitoToken, "social-token-2");

  // A token still good answers at once.
  provider->LoginSilent(
      true, false, [&](const LoginSuccessArguments& a) { answers += a.token == "social-token-2" ? 1 : 100; }, {});
  // A wrong token would add 100 and a second answer would make 2, so exactly 1 means one call with
  // the refreshed token.
  EXPECT_EQ(answers, 1);
}

TEST_F(FacebookProviderTest, SilentSignInsBeforeTheSdkIsReadyStartOneInitialisation) {
  auto provider = Make();
  int failures = 0;
  // The SDK is not initialised here, so neither call can be answered yet. The second must join the
  // initialisation already running.
  provider->LoginSilent(true, false, {}, [&](const LoginErrorArguments&) { ++failures; });
  provider->LoginSilent(true, false, {}, [&](const LoginErrorArguments&) { ++failures; });
  EXPECT_EQ(sdk->initCalls, 1);
  sdk->FinishInit();
  // Nobody was signed in: the sign-in sheet is offered once, by the first call.
  ASSERT_EQ(sdk->pendingLogins(), 1u);
  LoginResult refused;
  refused.error = "offline";
  refused.rawResult = "offline";
  sdk->AnswerLogin(refused);
  // The refusal reaches one of the two waiting calls. The other gets no error callback, so callers
  // cannot count on one answer per silent sign-in.
  EXPECT_EQ(failures, 1);
}

TEST_F(FacebookProviderTest, SigningOutForgetsTheStoredSignIn) {
  sdk->initialized = true;
  auto provider = Make();
  provider->Login();
  SignInOnSheet(Token("social-token-1", std::chrono::hours(24 * 60)));
  provider->SignOut();
  EXPECT_EQ(sdk->logOutCalls, 1);
  EXPECT_FALSE(provider->HasLoggedIn());
  EXPECT_FALSE(platform::EncryptedSettings::HasKey(Social::kStoreKey));
  // The next social sign-in starts afresh, even when its sheet is cancelled.
  sdk->initialized = false;
  EXPECT_FALSE(Social().HasLoggedIn());
}

TEST_F(FacebookProviderTest, ResendingAMailIsRefused) {
  std::vector<std::pair<bool, std::string>> answers;
  // The provider is a temporary that dies at the end of this statement, and no frame is run, so
  // the answer has to come during the call.
  Social().ResendVerificationEmail([&](bool ok, const std::string& error) { answers.emplace_back(ok, error); });
  EXPECT_EQ(answers, (std::vector<std::pair<bool, std::string>>{{false, "Email verification not implemented for Facebook"}}));
}

TEST_F(FacebookProviderTest, TheProviderNameIsASetting) {
  platform::Config::Current().Set("socialProviderName", "graph.social.test");
  EXPECT_EQ(Social().ProviderName(), "graph.social.test");
  // The label for the player does not follow the configured name.
  EXPECT_EQ(Social().LoggedInUIText(), "Connected with Facebook");
}

}  // namespace
}  // namespace kelvard::test
