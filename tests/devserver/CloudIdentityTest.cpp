// What the accounts API hands out on sign-in is what the engine's cloud
// identity takes from a developer-authenticated login: the same identity on
// every device the account signs in on.

#include "DevServerFixture.h"

#include "platform/os/Paths.h"
#include "platform/services/cloud/CloudCredentials.h"

namespace kelvard::devserver::testing {
namespace {

constexpr const char* kPool = "eu-west-1:kelvard-dev";

// The credentials of one device, answering with the account's sign-in.
class SignedInCredentials : public platform::CloudCredentials {
 public:
  SignedInCredentials(const Json& signIn, std::string providerName)
      : platform::CloudCredentials(kPool, "eu-west-1"),
        state_{signIn.value("identityId", ""), std::move(providerName), signIn.value("token", ""), false} {}

 protected:
  platform::CloudIdentityState RefreshIdentity() override { return state_; }

 private:
  platform::CloudIdentityState state_;
};

TEST_F(DevServerTest, TwoDevicesSignedInToOneAccountShareOneCloudIdentity) {
  platform::Paths::SetDataDir(folder_ / "device-data");
  const Json account = CreateVerified("dev", "ingrid@fjord.example", "Hearth-and-home");
  const Json phone = SignIn("dev", "ingrid@fjord.example", "Hearth-and-home").json();
  const Json tablet = SignInWithToken("dev", account["id"], account["accessToken"]).json();

  std::vector<std::string> identities;
  for (const Json& signIn : {phone, tablet}) {
    auto credentials = std::make_shared<SignedInCredentials>(signIn, "127.0.0.1");
    credentials->AddLogin("127.0.0.1", signIn.value("token", ""));
    const auto identity = credentials->GetIdentityId();
    ASSERT_TRUE(identity.ok()) << identity.error->ToString();
    const auto session = credentials->EstablishSession();
    ASSERT_TRUE(session.ok()) << session.error->ToString();
    identities.push_back(identity.identityId);
  }
  EXPECT_EQ(identities[0], phone.value("identityId", "-"));
  EXPECT_EQ(identities[0], identities[1]);
  platform::Paths::SetDataDir({});
}

}  // namespace
}  // namespace kelvard::devserver::testing
