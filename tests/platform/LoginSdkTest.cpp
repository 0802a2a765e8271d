/*
 * Drives the local login SDK through init, sign-in on the service sheet, refresh, expiry and
 * sign-out. Calls queue their answers on the main thread dispatcher, which a hook on the test
 * engine empties after each frame's update, so RunFrames is what moves a request on. Pressing a
 * sheet button, by contrast, answers the sign-in at once. The session lies in encrypted settings,
 * and a second SDK made over the same folder and settings stands for a restart. The last two tests
 * leave the fixture aside and check the hand-driven fake and the choice of the current SDK.
 */
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>

#include "platform/engine/Engine.h"
#include "platform/os/Dispatcher.h"
#include "platform/services/ServiceSheet.h"
#include "platform/services/social/FakeLoginSdk.h"
#include "platform/services/social/LocalLoginSdk.h"
#include "platform/storage/EncryptedSettings.h"
#include "platform/storage/PlayerSettings.h"
#include "PlatformTestSupport.h"
#include "support/TestEngine.h"

using namespace platform;
using namespace platform::social;
using namespace std::chrono_literals;

namespace {

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class LocalLoginSdkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PlayerSettings::Open(folder / "settings.db"));
    // Fixed keys take the place of the configured ones, so that the tests do not depend on
    // configuration and a second SDK can read what the first one stored; TearDown goes back to the
    // configured keys.
    std::array<uint8_t, 32> storeKey{}, verifyKey{};
    storeKey.fill(7);
    verifyKey.fill(9);
    EncryptedSettings::SetKeys(storeKey, verifyKey);
    MainThreadDispatcher::Clear();
    ServiceSheet::Clear();
    t.engine().AddPhaseHook(Engine::Phase::AfterUpdate, [] { MainThreadDispatcher::RunPending(); });
  }
  void TearDown() override {
    ServiceSheet::Clear();
    MainThreadDispatcher::Clear();
    EncryptedSettings::UseConfigKeys();
    PlayerSettings::Close();
  }

  // The clock is a lambda that reads the member now on each call, so a test ages a session by
  // moving that one value, for SDKs already made as well. It captures the fixture, so an SDK must
  // not outlive the test.
  std::shared_ptr<LocalLoginSdk> MakeSdk() {
    return std::make_shared<LocalLoginSdk>(folder / "LocalLogin", [this] { return now; });
  }
  std::shared_ptr<LocalLoginSdk> InitialisedSdk() {
    auto sdk = MakeSdk();
    sdk->Init({});
    t.RunFrames(1);
    EXPECT_TRUE(sdk->IsInitialized());
    return sdk;
  }
  // Signs in through the SDK's sheet with the given button; the result.
  std::optional<LoginResult> SignIn(LocalLoginSdk& sdk, const std::string& button) {
    std::optional<LoginResult> result;
    sdk.Login({"public_profile", "email"}, [&](const LoginResult& r) { result = r; });
    t.RunFrames(1);
    // Without a sheet, as when offline, there is no button to press, and the result is whatever
    // the frame brought.
    if (ServiceSheet::CurrentTitle()) {
      EXPECT_TRUE(ServiceSheet::Press(button));
      t.RunFrames(1);
    }
    return result;
  }

  testsupport::TempFolder folder;
  testsupport::ScopedEnv online{"KELVARD_OFFLINE", "0"};
  // A fixed time counted from the clock's epoch, so expiry sums do not depend on the day the tests
  // run.
  Clock::time_point now = Clock::time_point(std::chrono::hours(24 * 365 * 56));
  kelvard::test::TestEngine t;
};

TEST_F(LocalLoginSdkTest, InitFinishesOnALaterFrameAndAnswersEveryWaiterOnce) {
  auto sdk = MakeSdk();
  int first = 0, second = 0;
  sdk->Init([&] { ++first; });
  sdk->Init([&] { ++second; });
  EXPECT_FALSE(sdk->IsInitialized());
  EXPECT_EQ(first + second, 0);
  t.RunFrames(2);
  EXPECT_TRUE(sdk->IsInitialized());
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  int late = 0;
  sdk->Init([&] { ++late; });  // already initialised: answered later still
  EXPECT_EQ(late, 0);
  t.RunFrames(1);
  EXPECT_EQ(late, 1);
}

TEST_F(LocalLoginSdkTest, ContinueSignsTheDeviceAccountInWithASixtyDayToken) {
  auto sdk = InitialisedSdk();
  std::optional<LoginResult> result;
  sdk->Login({"public_profile", "email"}, [&](const LoginResult& r) { result = r; });
  EXPECT_FALSE(result);
  t.RunFrames(1);
  ASSERT_EQ(ServiceSheet::CurrentTitle(), LocalLoginSdk::kSheetTitle);
  EXPECT_NE(ServiceSheet::CurrentText()->find("public_profile, email"), std::string::npos);
  EXPECT_EQ(ServiceSheet::CurrentButtons(), (std::vector<std::string>{"Continue", "Cancel"}));
  ASSERT_TRUE(ServiceSheet::Press("Continue"));
  // No frame has run since the press, so the result came from within it.
  ASSERT_TRUE(result);
  ASSERT_TRUE(result->accessToken);
  EXPECT_TRUE(result->error.empty());
  EXPECT_FALSE(result->cancelled);
  EXPECT_EQ(result->rawResult.find(result->accessToken->token), std::string::npos);
  EXPECT_GE(result->accessToken->token.size(), 32u);
  EXPECT_EQ(result->accessToken->userId, sdk->accountId());
  EXPECT_EQ(result->accessToken->expirationTime, now + 60 * 24h);
  EXPECT_EQ(result->accessToken->lastRefresh, now);
  EXPECT_TRUE(sdk->IsLoggedIn());
  EXPECT_EQ(sdk->CurrentAccessToken()->token, result->accessToken->token);

  // Kept across a restart; the token itself never lies in the clear on disk.
  auto restarted = InitialisedSdk();
  EXPECT_TRUE(restarted->IsLoggedIn());
  EXPECT_EQ(restarted->CurrentAccessToken()->token, result->accessToken->token);
  EXPECT_EQ(restarted->accountId(), sdk->accountId());
  // The folder holds both the settings file and the SDK's own folder, so the search covers what
  // either of them wrote there.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
    if (entry.is_regular_file()) {
      EXPECT_EQ(ReadFile(entry.path()).find(result->accessToken->token), std::string::npos) << entry.path();
    }
  }
}

TEST_F(LocalLoginSdkTest, CancelAnswersCancelledAndSignsNobodyIn) {
  auto sdk = InitialisedSdk();
  const auto result = SignIn(*sdk, "Cancel");
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->cancelled);
  EXPECT_FALSE(result->accessToken);
  EXPECT_FALSE(sdk->IsLoggedIn());
  EXPECT_FALSE(sdk->CurrentAccessToken());
}

TEST_F(LocalLoginSdkTest, ARefreshBeforeExpiryIssuesANewTokenAndAnExpiredOneNeedsASignIn) {
  auto sdk = InitialisedSdk();
  const auto first = SignIn(*sdk, "Continue");
  ASSERT_TRUE(first && first->accessToken);
  // One day is left of the sixty, so the refresh is still allowed. The new expiry counts from the
  // refresh: day 59 plus 60 is day 119, not 120.
  now += 59 * 24h;
  std::optional<RefreshResult> refreshed;
  sdk->RefreshCurrentAccessToken([&](const RefreshResult& r) { refreshed = r; });
  EXPECT_FALSE(refreshed);
  t.RunFrames(1);
  ASSERT_TRUE(refreshed && refreshed->accessToken);
  EXPECT_NE(refreshed->accessToken->token, first->accessToken->token);
  EXPECT_EQ(refreshed->accessToken->expirationTime, now + 60 * 24h);
  EXPECT_EQ(refreshed->accessToken->lastRefresh, now);
  EXPECT_EQ(refreshed->accessToken->userId, first->accessToken->userId);
  EXPECT_EQ(InitialisedSdk()->CurrentAccessToken()->token, refreshed->accessToken->token);

  now += 60 * 24h;  // exactly at the expiry
  // The token ends at its expiry time itself: with now equal to expirationTime the player already
  // counts as signed out.
  EXPECT_FALSE(sdk->IsLoggedIn());
  EXPECT_TRUE(sdk->CurrentAccessToken());  // still there, expired
  // Emptied so that the assertion after the frame proves a second answer and not the one from
  // before.
  refreshed.reset();
  sdk->RefreshCurrentAccessToken([&](const RefreshResult& r) { refreshed = r; });
  t.RunFrames(1);
  ASSERT_TRUE(refreshed);
  EXPECT_FALSE(refreshed->accessToken);
  EXPECT_EQ(refreshed->error, "The access token has expired");
  const auto again = SignIn(*sdk, "Continue");
  ASSERT_TRUE(again && again->accessToken);
  EXPECT_EQ(again->accessToken->userId, first->accessToken->userId);  // the same device account
  EXPECT_TRUE(sdk->IsLoggedIn());
}

TEST_F(LocalLoginSdkTest, OfflineSignInsAndRefreshesFailWithoutASheet) {
  auto sdk = InitialisedSdk();
  // Signing in while online gives the refresh below a valid token, so its failure can only come
  // from the network switch.
  ASSERT_TRUE(SignIn(*sdk, "Continue")->accessToken);
  testsupport::ScopedEnv offline("KELVARD_OFFLINE", "1");
  std::optional<LoginResult> login;
  sdk->Login({"email"}, [&](const LoginResult& r) { login = r; });
  t.RunFrames(1);
  EXPECT_FALSE(ServiceSheet::CurrentTitle());
  ASSERT_TRUE(login);
  EXPECT_EQ(login->error, "No network connection");
  EXPECT_FALSE(login->accessToken);
  std::optional<RefreshResult> refresh;
  sdk->RefreshCurrentAccessToken([&](const RefreshResult& r) { refresh = r; });
  t.RunFrames(1);
  ASSERT_TRUE(refresh);
  EXPECT_EQ(refresh->error, "No network connection");
}

TEST_F(LocalLoginSdkTest, TheNetworkGoingWhileTheSheetIsUpFailsTheSignIn) {
  auto sdk = InitialisedSdk();
  std::optional<LoginResult> login;
  sdk->Login({"email"}, [&](const LoginResult& r) { login = r; });
  t.RunFrames(1);
  // The sheet came up while online, so the SDK has to check the network again when Continue is
  // pressed.
  testsupport::ScopedEnv offline("KELVARD_OFFLINE", "1");
  ASSERT_TRUE(ServiceSheet::Press("Continue"));
  ASSERT_TRUE(login);
  EXPECT_EQ(login->error, "No network connection");
  EXPECT_FALSE(sdk->IsLoggedIn());
}

TEST_F(LocalLoginSdkTest, CallsBeforeInitFailAndSignOutForgetsTheSession) {
  auto fresh = MakeSdk();
  std::optional<LoginResult> login;
  fresh->Login({"email"}, [&](const LoginResult& r) { login = r; });
  t.RunFrames(1);
  ASSERT_TRUE(login);
  EXPECT_EQ(login->error, "The login SDK is not initialized");
  EXPECT_FALSE(ServiceSheet::CurrentTitle());

  auto sdk = InitialisedSdk();
  ASSERT_TRUE(SignIn(*sdk, "Continue")->accessToken);
  const std::string account = sdk->accountId();
  // Sign-out takes effect at once, without a frame. The restarted SDK shows that the stored
  // session went too, while the account id stays, so the next sign-in is the same user.
  sdk->LogOut();
  EXPECT_FALSE(sdk->IsLoggedIn());
  EXPECT_FALSE(sdk->CurrentAccessToken());
  auto restarted = InitialisedSdk();
  EXPECT_FALSE(restarted->IsLoggedIn());
  EXPECT_EQ(restarted->accountId(), account);
}

TEST_F(LocalLoginSdkTest, ASessionThatDoesNotReadLeavesTheDeviceSignedOut) {
  auto sdk = InitialisedSdk();
  ASSERT_TRUE(SignIn(*sdk, "Continue")->accessToken);
  // The texts are no JSON at all, a token that is a number, and an object whose userId is not the
  // device's account.
  for (const char* stored : {"not json", R"({"token": 5})", R"({"userId": "someone else", "token": "t", "expires": 1})"}) {
    // Written through the encrypted settings with the fixture's keys, so the SDK can decrypt the
    // text and what fails is its content.
    EncryptedSettings::SetString(LocalLoginSdk::kSessionKey, stored);
    testsupport::LogRecord log;
    auto restarted = InitialisedSdk();
    EXPECT_FALSE(restarted->IsLoggedIn()) << stored;
    EXPECT_FALSE(restarted->CurrentAccessToken()) << stored;
    EXPECT_TRUE(log.AnyContains("session cannot be read")) << stored;
  }
}

TEST_F(LocalLoginSdkTest, AnAnswerForAnSdkThatIsGoneIsDropped) {
  auto sdk = MakeSdk();
  bool called = false;
  sdk->Init([&] { called = true; });
  // Drops the test's reference while the init answer is still queued; the frames then run with no
  // SDK left to answer for.
  sdk.reset();
  t.RunFrames(2);
  EXPECT_FALSE(called);
}

TEST(FakeLoginSdk, AnswersOnlyWhenToldAndSignsInOnlyOnAToken) {
  FakeLoginSdk fake;
  int inits = 0;
  fake.Init([&] { ++inits; });
  fake.Init([&] { ++inits; });
  EXPECT_EQ(fake.initCalls, 2);
  EXPECT_EQ(fake.pendingInits(), 2u);
  fake.FinishInit();
  EXPECT_EQ(inits, 2);
  EXPECT_TRUE(fake.IsInitialized());

  std::vector<LoginResult> results;
  fake.Login({"public_profile"}, [&](const LoginResult& r) { results.push_back(r); });
  EXPECT_EQ(fake.lastPermissions, (std::vector<std::string>{"public_profile"}));
  LoginResult cancelled;
  cancelled.cancelled = true;
  // The return value says whether a login was waiting; the one answered here is used up, so the
  // repeat below finds none.
  EXPECT_TRUE(fake.AnswerLogin(cancelled));
  EXPECT_FALSE(fake.IsLoggedIn());
  EXPECT_FALSE(fake.AnswerLogin(cancelled));  // nothing pending
  fake.Login({}, [&](const LoginResult& r) { results.push_back(r); });
  LoginResult ok;
  ok.accessToken = AccessToken{"tok", "u1", Clock::now() + 1h, std::nullopt};
  EXPECT_TRUE(fake.AnswerLogin(ok));
  EXPECT_TRUE(fake.IsLoggedIn());
  EXPECT_EQ(fake.CurrentAccessToken()->userId, "u1");
  EXPECT_EQ(results.size(), 2u);
  fake.LogOut();
  EXPECT_FALSE(fake.IsLoggedIn());
  EXPECT_FALSE(fake.CurrentAccessToken());
}

TEST(LoginSdkCurrent, IsTheLocalSdkUnlessATestPutsAnother) {
  auto fake = std::make_shared<FakeLoginSdk>();
  LoginSdk::SetCurrent(fake);
  EXPECT_EQ(LoginSdk::Current(), fake);
  LoginSdk::SetCurrent(nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<LocalLoginSdk>(LoginSdk::Current()), nullptr);
  // The current SDK is shared by the whole process, so nothing set here may be left for later
  // tests.
  LoginSdk::SetCurrent(nullptr);
}

}  // namespace
