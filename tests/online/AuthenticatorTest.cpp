/*
 * Checks the static Authenticator: how it restores providers from the stored list, passes their
 * tokens on as events, limits refreshes and signs out. Some tests run the real account provider
 * against the fake API, where a reply arrives when the test gives it; the others register a
 * ScriptedProvider whose state is set directly and whose counters show what it was asked to do.
 * The fixture subscribes to ProviderTokenAcquired before SetUp, so tokens handed out during Init
 * are caught as well. Since the Authenticator is shared state, a test that needs a second start
 * must call Reset first.
 */
#include <gtest/gtest.h>

#include "AccountTestSupport.h"
#include "platform/storage/EncryptedSettings.h"

namespace kelvard::test {
namespace {

using Varnel::Authentication::IAuthenticationProvider;
using Varnel::Authentication::LoginErrorCallback;
using Varnel::Authentication::LoginSuccessCallback;
using Varnel::Authentication::Provider;

// Tests write this setting before Init and read it afterwards, so it has to match the key the
// Authenticator uses.
constexpr const char* kProvidersKey = "Authenticator.ProvidersContainer";

// A provider whose state and answers the test sets.
class ScriptedProvider : public IAuthenticationProvider {
 public:
  // The defaults describe an account that is signed in but not verified, the one state in which a
  // resend request reaches the provider.
  bool loggedIn = true;
  bool verified = false;
  std::string token;
  int silentLogins = 0;
  int resends = 0;
  Varnel::Authentication::CognitoTokenAcquiredDelegate tokenHandler;
  Varnel::Authentication::DeAuthorized deAuthorized;

  bool HasLoggedIn() const override { return loggedIn; }
  std::string CognitoToken() const override { return token; }
  bool IsVerified() const override { return verified; }
  std::string ProviderName() const override { return "scripted"; }
  Provider ProviderType() const override { return Provider::Varnel; }
  // Keeps the function that AddProvider registers, so a test can call it as if a token had just
  // arrived.
  void CognitoTokenAcquiredHandler(Varnel::Authentication::CognitoTokenAcquiredDelegate h) override {
    tokenHandler = std::move(h);
  }
  void DeAuthorizedHandler(Varnel::Authentication::DeAuthorized h) override { deAuthorized = std::move(h); }
  std::string LoggedInUIText() const override { return "scripted account"; }
  void SignOut() override { loggedIn = verified = false; }
  void ResendVerificationEmail(Varnel::Authentication::ResendVerificationEmailCallback callback) override {
    ++resends;
    // Answers success at once, inside the call, so tests can count answers right after asking.
    if (callback) callback(true, "");
  }
  // Counts the request and drops both callbacks: a silent sign-in here never succeeds or fails.
  void LoginSilent(bool, bool, LoginSuccessCallback, LoginErrorCallback) override { ++silentLogins; }
};

class AuthenticatorTest : public AccountTest {
 protected:
  std::vector<std::pair<std::string, std::string>> acquired;
  // Declared after acquired and so destroyed before it; the handler can't write to a vector that
  // is already gone.
  platform::EventSubscription<const std::string&, const std::string&> acquiredSubscription{
      Authenticator::ProviderTokenAcquired,
      [this](const std::string& name, const std::string& token) { acquired.emplace_back(name, token); }};

  // Runs Init with the trace on and gives what it wrote.
  std::string InitTraced() {
    // The trace switch is global and its lines go to standard output, so it is on just around Init
    // and off again before the next test.
    platform::Trace::SetEnabled(true);
    testing::internal::CaptureStdout();
    Authenticator::Init();
    const std::string out = testing::internal::GetCapturedStdout();
    platform::Trace::SetEnabled(false);
    return out;
  }
};

// In the stored list 3 is the maker account. Other numbers are dropped and the list is written
// back without them, so [2,0,3] becomes [3] with one provider.
TEST_F(AuthenticatorTest, InitRestoresOnlyTheMakerAccountFromTheStoredList) {
  struct Case {
    std::optional<std::string> stored;
    std::size_t providers;
    std::string storedAfter;
    std::string logged;
  };
  const std::vector<Case> cases = {
      {R"({"providers":[1,3]})", 1, R"({"providers":[3]})", "Facebook sign in no longer supported."},
      {R"({"providers":[2,0,3]})", 1, R"({"providers":[3]})", "Adding provider Varnel"},
      {std::nullopt, 0, R"({"providers":[]})", ""},
      // A damaged list loses nothing else: the start goes on signed out.
      {"{providers:", 0, R"({"providers":[]})", "The stored sign-in providers cannot be read"},
      {R"({"providers":"3"})", 0, R"({"providers":[]})", "The stored sign-in providers cannot be read"},
      {"[3]", 0, R"({"providers":[]})", "The stored sign-in providers cannot be read"},
  };
  for (const auto& c : cases) {
    // Init does nothing when already initialised, so without this Reset the later cases would
    // still see the first one's result.
    Authenticator::Reset();
    // Otherwise a message from an earlier case could satisfy this one's check.
    log_.clear();
    if (c.stored) {
      platform::PlayerSettings::SetString(kProvidersKey, *c.stored);
    } else {
      platform::PlayerSettings::DeleteKey(kProvidersKey);
    }
    Authenticator::Init();
    const std::string label = c.stored.value_or("(none)");
    EXPECT_TRUE(Authenticator::IsInitialized()) << label;
    EXPECT_EQ(Authenticator::Providers().size(), c.providers) << label;
    EXPECT_EQ(platform::PlayerSettings::GetString(kProvidersKey), c.storedAfter) << label;
    if (!c.logged.empty()) {
      EXPECT_TRUE(Logged(c.logged)) << label;
    }
    EXPECT_FALSE(Authenticator::HasLoggedIn()) << label;
    EXPECT_FALSE(Authenticator::IsVerified()) << label;
    EXPECT_TRUE(accounts.calls.empty()) << "no stored account, nothing to sign in: " << label;
  }
}

TEST_F(AuthenticatorTest, ASecondInitDoesNothing) {
  Authenticator::Init();
  auto provider = std::make_shared<ScriptedProvider>();
  Authenticator::AddProvider(provider);
  // Two entries that a second reading would turn into something other than the one scripted
  // provider; the pointer check below shows the same object is still there.
  platform::PlayerSettings::SetString(kProvidersKey, R"({"providers":[3,3]})");
  Authenticator::Init();
  ASSERT_EQ(Authenticator::Providers().size(), 1u);
  EXPECT_EQ(Authenticator::Providers()[0], provider);
}

TEST_F(AuthenticatorTest, ARestoredAccountHandsOnItsTokenBeforeAnyReplyAndSignsInSilently) {
  // The stored record already carries a token, which is what lets Init raise the first event with
  // no reply from the accounts API.
  StorePlain(R"({"id":"acct-1","identityId":"eu-west-1:identity-1","accessToken":"account-secret-1",)"
             R"("cognitoToken":"identity-token-1","email":"eirik@example.com","isVerified":true,"hasLoggedIn":true})");
  platform::PlayerSettings::SetString(kProvidersKey, R"({"providers":[3]})");
  const std::string out = InitTraced();
  // At this point the sign-in call is still waiting, so this one event can only come from the
  // stored token.
  ASSERT_EQ(acquired.size(), 1u);
  EXPECT_EQ(acquired[0], (std::pair<std::string, std::string>{"accounts.kelvard.test", "identity-token-1"}));
  EXPECT_NE(out.find("account: signed in\n"), std::string::npos) << out;
  ASSERT_EQ(accounts.calls.size(), 1u);
  EXPECT_EQ(accounts.calls[0].endpoint, "signInWithAccessToken");

  // The provider hands the new token to its handler and to the success
  // callback: the event comes twice for one sign-in, as the save manager expects.
  accounts.AnswerLogin("", FakeAccounts::SignedIn("identity-token-2", ""));
  // One event from the stored token plus two from the reply makes three.
  ASSERT_EQ(acquired.size(), 3u);
  EXPECT_EQ(acquired[1].second, "identity-token-2");
  EXPECT_EQ(acquired[2].second, "identity-token-2");
  EXPECT_TRUE(Logged("Silent login: Logged in to accounts.kelvard.test"));
  ExpectNotLogged({"identity-token-1", "identity-token-2", "account-secret-1"});
}

TEST_F(AuthenticatorTest, TheAccountTraceFollowsEachChangeOfTheMakerAccount) {
  platform::PlayerSettings::SetString(kProvidersKey, R"({"providers":[3]})");
  // There is no isVerified in this record, so the restored account starts as unverified.
  StorePlain(R"({"id":"acct-1","accessToken":"account-secret-1","email":"eirik@example.com","hasLoggedIn":true})");
  platform::Trace::SetEnabled(true);
  testing::internal::CaptureStdout();
  Authenticator::Init();
  // Answers the silent sign-in that Init started. Refusing the stored access token moves the
  // account to needing its password, not to none.
  accounts.AnswerLogin("401 HTTP/1.1 401 Unauthorized", std::nullopt);
  auto account = Authenticator::GetProvider<Account>();
  account->Login("eirik@example.com", "longenough", {}, {});
  accounts.AnswerLogin("", FakeAccounts::SignedIn());
  account->Login("eirik@example.com", "longenough", {}, {});
  accounts.AnswerLogin("", FakeAccounts::SignedIn());  // no change, no line
  Authenticator::SignOutAll();
  const std::string out = testing::internal::GetCapturedStdout();
  platform::Trace::SetEnabled(false);
  // Comparing the whole output also proves that the repeated sign-in wrote nothing: five steps
  // after the start would otherwise not fit in four lines.
  EXPECT_EQ(out, "account: unverified\naccount: needs password\naccount: signed in\naccount: none\n");
}

TEST_F(AuthenticatorTest, WithNoAccountStartUpTracesNone) {
  EXPECT_EQ(InitTraced(), "account: none\n");
}

TEST_F(AuthenticatorTest, RefreshingRunsAtMostOnceAMinute) {
  auto now = std::chrono::system_clock::time_point(std::chrono::hours(500000));
  // The clock reads now by reference, so moving the variable moves the Authenticator's time.
  Authenticator::SetClock([&] { return now; });
  auto provider = std::make_shared<ScriptedProvider>();
  Authenticator::AddProvider(provider);
  Authenticator::RefreshCognitoToken(false);
  EXPECT_EQ(provider->silentLogins, 1) << "the first call after start always runs";
  now += std::chrono::seconds(30);
  // Passing true does not get past the limit: 30 seconds after the last run nothing happens.
  Authenticator::RefreshCognitoToken(true);
  EXPECT_EQ(provider->silentLogins, 1);
  now += std::chrono::seconds(31);
  // Now 61 seconds after the run but only 31 after the skipped call. That it runs shows a skipped
  // call does not start the minute again.
  Authenticator::RefreshCognitoToken(true);
  EXPECT_EQ(provider->silentLogins, 2);
}

TEST_F(AuthenticatorTest, SilentSignInAsksOnlySignedInProviders) {
  auto in = std::make_shared<ScriptedProvider>();
  auto out = std::make_shared<ScriptedProvider>();
  out->loggedIn = false;
  Authenticator::AddProvider(in);
  Authenticator::AddProvider(out);
  Authenticator::SilentLogin(true, false);
  EXPECT_EQ(in->silentLogins, 1);
  EXPECT_EQ(out->silentLogins, 0);
}

TEST_F(AuthenticatorTest, TheHandlersRaiseTheEventsUnderTheNameTakenAtRegistration) {
  auto provider = std::make_shared<ScriptedProvider>();
  int deAuthorized = 0;
  // Both captured variables are declared above, so the subscription ends before they do.
  platform::EventSubscription<IAuthenticationProvider&> subscription(
      Authenticator::ProviderDeAuthorized, [&](IAuthenticationProvider& p) {
        EXPECT_EQ(&p, provider.get());
        ++deAuthorized;
      });
  Authenticator::AddProvider(provider);
  // AddProvider has to install both handlers; calling an empty one below would throw.
  ASSERT_TRUE(provider->tokenHandler && provider->deAuthorized);
  provider->tokenHandler("identity-token-9");
  provider->deAuthorized();
  EXPECT_EQ(acquired, (std::vector<std::pair<std::string, std::string>>{{"scripted", "identity-token-9"}}));
  EXPECT_EQ(deAuthorized, 1);
  // The event carries the provider's name, while this log line uses its type, hence Varnel and not
  // scripted.
  EXPECT_TRUE(Logged("ProviderDeAuthorized Varnel"));
}

TEST_F(AuthenticatorTest, GetProviderMakesOneProviderAndStoresTheListOnce) {
  Authenticator::Init();
  // Init has just written an empty list. Deleting the key before each GetProvider shows whether
  // that call itself stores anything.
  platform::PlayerSettings::DeleteKey(kProvidersKey);
  auto first = Authenticator::GetProvider<Account>();
  EXPECT_EQ(platform::PlayerSettings::GetString(kProvidersKey), R"({"providers":[3]})");
  platform::PlayerSettings::DeleteKey(kProvidersKey);
  auto second = Authenticator::GetProvider<Account>();
  EXPECT_EQ(first, second);
  EXPECT_EQ(Authenticator::Providers().size(), 1u);
  EXPECT_FALSE(platform::PlayerSettings::HasKey(kProvidersKey)) << "the second call stored nothing";
}

TEST_F(AuthenticatorTest, ResendGoesOnlyToSignedInUnverifiedProviders) {
  auto verified = std::make_shared<ScriptedProvider>();
  verified->verified = true;
  auto signedOut = std::make_shared<ScriptedProvider>();
  signedOut->loggedIn = false;
  Authenticator::AddProvider(verified);
  Authenticator::AddProvider(signedOut);
  int answers = 0;
  // A caller can't rely on an answer to end a wait, since with no matching provider nothing is
  // called.
  Authenticator::ResendVerificationEmail([&](bool, const std::string&) { ++answers; });
  EXPECT_EQ(answers, 0) << "no provider qualifies: the callback never comes";
  auto unverified = std::make_shared<ScriptedProvider>();
  Authenticator::AddProvider(unverified);
  Authenticator::ResendVerificationEmail([&](bool, const std::string&) { ++answers; });
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(verified->resends + signedOut->resends, 0);
}

TEST_F(AuthenticatorTest, SigningOutEverywhereEmptiesTheRegistryAndItsSetting) {
  Authenticator::Init();
  auto account = Authenticator::GetProvider<Account>();
  // Creates a real stored account first, so that the missing store key below means it was removed
  // and not that it never existed.
  account->CreateAccount("eirik@example.com", "longenough", {}, {});
  accounts.AnswerCreate("", FakeAccounts::Created());
  Authenticator::SignOutAll();
  EXPECT_TRUE(Authenticator::Providers().empty());
  EXPECT_TRUE(Authenticator::IsInitialized());
  // The key is gone altogether, unlike after an Init with no providers, which leaves an empty
  // list.
  EXPECT_FALSE(platform::PlayerSettings::HasKey(kProvidersKey));
  EXPECT_FALSE(platform::EncryptedSettings::HasKey(Account::kStoreKey));
  // A later sign-in starts with a fresh account and stores the list again.
  EXPECT_EQ(Authenticator::GetProvider<Account>()->State(), Account::AccountState::None);
  EXPECT_EQ(platform::PlayerSettings::GetString(kProvidersKey), R"({"providers":[3]})");
}

}  // namespace
}  // namespace kelvard::test
