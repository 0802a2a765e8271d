// The maker account through the real executable against the loopback dev
// server: an account made on the sign-in form, verified through its mail,
// signed in at the next start with the saved game synchronised, the same
// account on a second machine getting that save, and a revoked sign-in
// asking for the password again. No output and no file holds the password
// or a token in the clear.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "DevServer.h"
#include "core/CharacterData.h"
#include "core/GameSaveState.h"
#include "e2e/KelvardProcess.h"
#include "e2e/SavedGameMachine.h"
#include "platform/json/Json.h"

namespace kelvard::test {
namespace {

constexpr const char* kEmail = "eirik.e2e@example.com";
constexpr const char* kPassword = "Hrafnkel-Saga-42";

// A machine whose config points the game at the dev server and at a shared
// folder standing for the cloud's remote side.
class AccountMachine : public SavedGameMachine {
 public:
  AccountMachine(const devserver::DevServer& server, const std::filesystem::path& remote) {
    platform::Json config = platform::Json::object();
    config["storeKey"] = kStoreKey;
    config["storeVerifyKey"] = kVerifyKey;
    config["accountsApiBase"] = server.BaseUrl() + "accounts/";
    config["gameApiBase"] = server.BaseUrl() + "game/";
    config["gameApiKey"] = server.ApiKey();
    config["cloudIdentityPoolId"] = "eu-west-1:kelvard-account-test";
    config["cloudRemoteFolder"] = remote.string();
    std::ofstream(configFile()) << platform::json::Dump(config);
  }

  ProcessResult RunSignIn(int frames, std::vector<std::string> steps) const {
    std::vector<std::string> args{"--open", "SignIn", "--type", std::string("Email=") + kEmail, "--type",
                                  std::string("Password=") + kPassword};
    args.insert(args.end(), steps.begin(), steps.end());
    return Run(frames, args);
  }
};

std::string ReadAllFiles(const std::filesystem::path& root) {
  std::string all;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (ec || !it->is_regular_file()) continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    all += bytes.str();
  }
  return all;
}

class AccountRun : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("KELVARD_OFFLINE", "0", 1); }
  void TearDown() override { ::unsetenv("KELVARD_OFFLINE"); }

  // Nothing a run printed or left in its folders holds the password, or the
  // account's credentials in readable form (where its tokens would show).
  static void ExpectNoPassword(const ProcessResult& result, const std::vector<std::filesystem::path>& folders) {
    for (const std::string& secret : {std::string(kPassword), std::string("\"accessToken\":\""),
                                      std::string("\"cognitoToken\":\"")}) {
      EXPECT_EQ(result.out.find(secret), std::string::npos) << secret;
      EXPECT_EQ(result.err.find(secret), std::string::npos) << secret;
      for (const auto& folder : folders) {
        EXPECT_EQ(ReadAllFiles(folder).find(secret), std::string::npos) << secret << " in " << folder;
      }
    }
  }

  TempDir remote_;
  TempDir serverDir_;
};

TEST_F(AccountRun, AnAccountMadeOnTheFormFollowsTheSaveToASecondMachine) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "--open, --type and --press are developer options";
  devserver::DevServerOptions options;
  options.stateFile = serverDir_.path() / "state.json";
  options.passwordIterations = 1000;  // the test's own accounts: fast hashes
  devserver::DevServer server(options);

  AccountMachine first(server, remote_.path());
  first.StoreSave(R"({"guid":"5f0c","careerData":{"money":80,"experience":10,"lastRegion":1},)"
                  R"("playerData":{"playerState":1,"epicPoints":200},)"
                  R"("totalStats":{"gamesStarted":3,"deaths":2,"victories":5,"totalGlory":900},)"
                  R"("characterData":{"id":7,"name":"Hallbera","level":3,"isAlive":true,)"
                  R"("perks":["clanless","christian","honor_code"],"equipment":["basicsword","basicshield"]}})");

  // A new account: made, unverified, nothing synchronised yet.
  const auto created = first.RunSignIn(900, {"--press", "Create account", "--press", "OK"});
  EXPECT_EQ(created.exitCode, 0) << created.err;
  const auto dialogs = created.LinesWith("dialog: ");
  EXPECT_NE(std::find(dialogs.begin(), dialogs.end(), "dialog: Account created"), dialogs.end()) << created.out;
  EXPECT_EQ(created.LinesWith("account: "),
            (std::vector<std::string>{"account: none", "account: unverified"}));
  ExpectNoPassword(created, {first.dataDir()});
  EXPECT_EQ(ReadAllFiles(serverDir_.path()).find(kPassword), std::string::npos);

  // The mail's link confirms it; the next start signs in with the stored token and synchronises.
  const std::string link = server.LatestLink(kEmail);
  ASSERT_FALSE(link.empty());
  ASSERT_EQ(server.OpenLink(link), 200);
  const auto signedIn = first.Run(600);
  EXPECT_EQ(signedIn.exitCode, 0) << signedIn.err;
  EXPECT_EQ(signedIn.LinesWith("account: "),
            (std::vector<std::string>{"account: unverified", "account: signed in"}));
  EXPECT_NE(ReadAllFiles(remote_.path()).find("Hallbera"), std::string::npos) << "the save reached the cloud";
  ExpectNoPassword(signedIn, {first.dataDir(), remote_.path()});

  // A second machine signing in to the account gets that save.
  AccountMachine second(server, remote_.path());
  const auto other = second.RunSignIn(900, {"--press", "Sign in", "--press", "OK"});
  EXPECT_EQ(other.exitCode, 0) << other.err;
  const auto otherDialogs = other.LinesWith("dialog: ");
  EXPECT_NE(std::find(otherDialogs.begin(), otherDialogs.end(), "dialog: Login succeeded"), otherDialogs.end())
      << other.out;
  EXPECT_EQ(other.LinesWith("account: "), (std::vector<std::string>{"account: none", "account: signed in"}));
  const auto save = second.StoredSave();
  ASSERT_TRUE(save && save->characterData);
  EXPECT_EQ(save->characterData->name, "Hallbera");
  ExpectNoPassword(other, {second.dataDir()});

  // With token sign-ins revoked the next start asks for the password again.
  server.SetRevoked(true);
  const auto revoked = first.Run(400);
  EXPECT_EQ(revoked.exitCode, 0) << revoked.err;
  EXPECT_EQ(revoked.LinesWith("account: "),
            (std::vector<std::string>{"account: signed in", "account: needs password"}));
  EXPECT_EQ(revoked.LinesWith("resignin: "), std::vector<std::string>{"resignin: open"});
  ExpectNoPassword(revoked, {first.dataDir()});
}

}  // namespace
}  // namespace kelvard::test
