/*
 * Checks how the cloud credentials settle on an identity and how the provider registry behind them
 * answers. The identity tests register fake account providers first, then build credentials that
 * capture the account and ask for an identity. A verified account supplies its own identity;
 * otherwise the client makes one, which shows as an identity file on disk. The last two tests work
 * on the registry itself: login and verified state, token events, refresh and sign-out.
 */
#include <gtest/gtest.h>

#include "SaveEdgeTestSupport.h"
#include "online/DeveloperAuthenticatedCredentials.h"
#include "platform/crypto/Crypto.h"

namespace kelvard::test {
namespace {

using Varnel::Authentication::Authenticator;
using Varnel::Authentication::Provider;

class CloudIdentityTest : public SaveEdgeTest {
 protected:
  // Captures the account as the last step of building, so a test has to register its providers
  // before calling this.
  std::shared_ptr<DeveloperAuthenticatedCredentials> Credentials() {
    auto credentials = std::make_shared<DeveloperAuthenticatedCredentials>(kTestPool, "eu-west-1");
    credentials->CaptureAccount();
    return credentials;
  }
  // Where the cloud client keeps this device's own identity when it makes one.
  std::filesystem::path DeviceIdentityFile() const {
    // The folder name is the SHA-1 of the pool id. The tests read the file's existence as the sign
    // that the client's own refresh ran.
    return dataDir() / "cloud-local" / platform::Sha1Hex(kTestPool) / "identity.json";
  }
};

TEST_F(CloudIdentityTest, WithoutProvidersTheClientsOwnIdentityIsUsed) {
  LogRecorder log;
  const auto result = Credentials()->GetIdentityId();
  ASSERT_TRUE(result.ok());
  EXPECT_TRUE(result.identityId.starts_with("eu-west-1:"));
  EXPECT_TRUE(log.Contains("No providers"));
  EXPECT_TRUE(std::filesystem::exists(DeviceIdentityFile()));
}

TEST_F(CloudIdentityTest, AnUnverifiedAccountLeavesTheIdentityToTheClient) {
  auto provider = std::make_shared<FakeAccountProvider>();
  provider->verified = false;
  Authenticator::AddProvider(provider);
  const auto result = Credentials()->GetIdentityId();
  ASSERT_TRUE(result.ok());
  // The provider is registered and has an identity to offer, so a differing result shows that
  // being unverified is enough to pass it over.
  EXPECT_NE(result.identityId, provider->identityId);
}

TEST_F(CloudIdentityTest, AVerifiedAccountGivesItsOwnIdentity) {
  auto provider = std::make_shared<FakeAccountProvider>();
  Authenticator::AddProvider(provider);
  const auto result = Credentials()->GetIdentityId();
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.identityId, provider->identityId);
  EXPECT_FALSE(std::filesystem::exists(DeviceIdentityFile())) << "the client's own refresh did not run";
}

TEST_F(CloudIdentityTest, AnAccountWithoutIdentityStillAnswersWithItsValues) {
  auto provider = std::make_shared<FakeAccountProvider>();
  // The provider stays verified but has nothing to offer. The client's refresh runs, yet the
  // account's empty identity is still the answer, and it ends as NotAuthorized.
  provider->identityId.clear();
  Authenticator::AddProvider(provider);
  const auto result = Credentials()->GetIdentityId();
  EXPECT_TRUE(std::filesystem::exists(DeviceIdentityFile())) << "the client's own refresh ran first";
  ASSERT_FALSE(result.ok()) << "an empty identity is refused";
  EXPECT_EQ(result.error->code, platform::CloudErrorCode::NotAuthorized);
}

TEST_F(CloudIdentityTest, OnlyTheFirstSignedInVerifiedProviderCounts) {
  auto other = std::make_shared<FakeAccountProvider>();
  other->identityId = "eu-west-1:legacy";
  // Changes just the provider kind and keeps the other defaults of the fake, so the order of
  // registration and the kind are what this test turns on.
  struct LegacyProvider : FakeAccountProvider {
    Provider ProviderType() const override { return Provider::Facebook; }
  };
  auto legacy = std::make_shared<LegacyProvider>();
  Authenticator::AddProvider(legacy);
  Authenticator::AddProvider(other);
  const auto result = Credentials()->GetIdentityId();
  ASSERT_TRUE(result.ok());
  EXPECT_NE(result.identityId, other->identityId) << "a provider of another kind came first";
}

TEST_F(CloudIdentityTest, TheRegistryAnswersForItsProviders) {
  EXPECT_FALSE(Authenticator::HasLoggedIn());
  EXPECT_FALSE(Authenticator::IsVerified());
  auto provider = std::make_shared<FakeAccountProvider>();
  provider->verified = false;
  std::vector<std::string> tokens;
  // Subscribed before AddProvider, because the event for a restored token is raised during that
  // call and would otherwise be missed.
  platform::EventSubscription<const std::string&, const std::string&> acquired(
      Authenticator::ProviderTokenAcquired, [&](const std::string&, const std::string& token) { tokens.push_back(token); });
  Authenticator::AddProvider(provider);
  EXPECT_TRUE(Authenticator::HasLoggedIn());
  EXPECT_FALSE(Authenticator::IsVerified());
  EXPECT_EQ(tokens, std::vector<std::string>{provider->token}) << "a restored token is handed on at once";
  provider->verified = true;
  EXPECT_TRUE(Authenticator::IsVerified());

  // Refreshing asks once, however often it is called within a minute.
  Authenticator::RefreshCognitoToken(true);
  // This second call falls within the minute and is dropped. That is why the flag read below is
  // still the true of the first call, and why there are two tokens: one from AddProvider, one from
  // the single silent login.
  Authenticator::RefreshCognitoToken(false);
  EXPECT_EQ(provider->silentLogins, 1);
  EXPECT_TRUE(provider->lastPossiblyExpired);
  EXPECT_EQ(tokens.size(), 2u);
}

TEST_F(CloudIdentityTest, SigningOutEverywhereLogsOutOfTheCloudSave) {
  auto provider = std::make_shared<FakeAccountProvider>();
  Authenticator::AddProvider(provider);
  // Stored by hand so that the missing key at the end proves a removal.
  platform::PlayerSettings::SetString(SaveManager::kIdentityKey, "eu-west-1:account-1");
  int loggedOut = 0;
  platform::EventSubscription<> subscription(SaveManager::LoggedOut, [&] { ++loggedOut; });
  Authenticator::SignOutAll();
  EXPECT_TRUE(Authenticator::Providers().empty());
  EXPECT_FALSE(Authenticator::HasLoggedIn());
  EXPECT_EQ(loggedOut, 1);
  EXPECT_FALSE(platform::PlayerSettings::HasKey(SaveManager::kIdentityKey));
}

}  // namespace
}  // namespace kelvard::test
