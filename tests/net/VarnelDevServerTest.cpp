// The accounts client against the development server that stands for the
// maker's services: the replies the game relies on, as that server gives them,
// and the error text of each way the server can fail.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "DevServer.h"
#include "net/LoopbackServer.h"
#include "online/VarnelAPI.h"
#include "platform/engine/Time.h"
#include "platform/os/Config.h"
#include "platform/os/Dispatcher.h"
#include "support/TestEngine.h"

namespace kelvard::test {
namespace {

using platform::net::WebClient;
using platform::net::WebRequest;

// Filled in by Into. An error sets called as well, so a test has to look at error and model to
// tell a failure from an answer.
template <class Response>
struct Reply {
  bool called = false;
  std::string error;
  std::optional<Response> model;
};

// Gives each test its own development server and an engine with the client, joined through the
// current configuration. A test posts with Into(reply), waits with Wait, which steps frames until
// the callback ran, and then reads the Reply.
class VarnelDevServerTest : public ::testing::Test {
 protected:
  // The server is built before SetUp runs, so its address and key are known when the configuration
  // is written. Options is static because it is called while the fixture is still under
  // construction.
  VarnelDevServerTest() : server_(Options()) {}

  static devserver::DevServerOptions Options() {
    devserver::DevServerOptions options;
    options.passwordIterations = 1000;  // the server's own hashing is not under test
    return options;
  }

  void SetUp() override {
    platform::MainThreadDispatcher::Clear();
    platform::Config config;
    config.Set("accountsApiBase", server_.BaseUrl() + "accounts/");
    config.Set("gameApiBase", server_.BaseUrl() + "game/");
    // Asked of the server, so that the client and the server agree on the key without a copy of it
    // here.
    config.Set("gameApiKey", server_.ApiKey());
    platform::Config::SetCurrent(std::move(config));
    engine_.engine().AddPhaseHook(platform::Engine::Phase::AfterUpdate,
                                  [] { platform::MainThreadDispatcher::RunPending(); });
    engine_.engine().CreateObject("GameManager").AddComponent<VarnelAPI>();
    engine_.RunFrames(1);
  }
  void TearDown() override {
    // Clearing the queue comes after the shutdown, so that deliveries the client had still queued
    // do not run in the next test.
    WebClient::Shutdown();
    platform::Config::SetCurrent(platform::Config());
    platform::MainThreadDispatcher::Clear();
  }

  // The callback refers to the caller's Reply, which must outlive the post or the post must have
  // been let go.
  template <class Response>
  VarnelAPI::Callback<Response> Into(Reply<Response>& reply) {
    return [&reply](const std::string& error, const std::optional<Response>& model) {
      reply.called = true;
      reply.error = error;
      reply.model = model;
    };
  }
  // Frames with real time between them until the callback ran.
  template <class Response>
  bool Frames(const Reply<Response>& reply, std::chrono::milliseconds limit) {
    // The limit is real time, while the engine's clock moves by frames and can run much faster. A
    // post may therefore reach its own timeout well within the limit given here.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!reply.called && std::chrono::steady_clock::now() < end) {
      engine_.RunFrames(1);
      if (!reply.called) std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return reply.called;
  }
  template <class Response>
  void Wait(const Reply<Response>& reply) {
    // A failed ASSERT leaves only this function and the test goes on. That is why the tests check
    // model again before they read from it.
    ASSERT_TRUE(Frames(reply, std::chrono::seconds(15)));
  }

  // Destroyed after the engine, which is declared below it, so the server outlasts the client's
  // component.
  devserver::DevServer server_;
  TestEngine engine_;
};

TEST_F(VarnelDevServerTest, AnAccountIsCreatedVerifiedAndSignedInByPasswordAndByToken) {
  const std::string email = "sigrid@example.se";
  Reply<VarnelCreateAccountResponseModel> created;
  VarnelAPI::CreateAccount(email, "long enough password", Into(created));
  Wait(created);
  ASSERT_EQ(created.error, "");
  ASSERT_TRUE(created.model);
  EXPECT_TRUE(created.model->created);
  EXPECT_FALSE(created.model->accessToken.empty());
  EXPECT_FALSE(created.model->id.empty());

  // Unverified: the server answers, but with login false.
  Reply<VarnelLoginResponseModel> early;
  VarnelAPI::SignIn(email, "long enough password", Into(early));
  Wait(early);
  EXPECT_EQ(early.error, "");
  ASSERT_TRUE(early.model);
  EXPECT_FALSE(early.model->login);

  // Opening the link the server sent to this address verifies the account; the sign-in that gave
  // login false above now gives true.
  ASSERT_EQ(server_.OpenLink(server_.LatestLink(email)), 200);
  Reply<VarnelLoginResponseModel> byPassword;
  VarnelAPI::SignIn(email, "long enough password", Into(byPassword));
  Wait(byPassword);
  ASSERT_EQ(byPassword.error, "");
  ASSERT_TRUE(byPassword.model);
  EXPECT_TRUE(byPassword.model->login);
  EXPECT_FALSE(byPassword.model->token.empty());
  EXPECT_FALSE(byPassword.model->identityId.empty());

  Reply<VarnelLoginResponseModel> byToken;
  // Uses the id and token from the creation, which was before the verification: they stay valid
  // through it.
  VarnelAPI::SignInWithAccessToken(created.model->id, created.model->accessToken, Into(byToken));
  Wait(byToken);
  ASSERT_EQ(byToken.error, "");
  ASSERT_TRUE(byToken.model);
  EXPECT_TRUE(byToken.model->login);
  // Both ways of signing in must lead to the same identity, or the player would be someone else
  // after a sign-in by token.
  EXPECT_EQ(byToken.model->identityId, byPassword.model->identityId);

  // A revoked token: the error begins with "401" and a blank, which the account provider tests for.
  server_.SetRevoked(true);
  Reply<VarnelLoginResponseModel> revoked;
  // The same id and token that were accepted just above, so the 401 can come only from the
  // revocation.
  VarnelAPI::SignInWithAccessToken(created.model->id, created.model->accessToken, Into(revoked));
  Wait(revoked);
  EXPECT_EQ(revoked.error, "401 HTTP/1.1 401 Unauthorized");
  EXPECT_FALSE(revoked.model);
}

TEST_F(VarnelDevServerTest, AWrongPasswordIsA401AndAResendIsAnswered) {
  Reply<VarnelLoginResponseModel> wrong;
  VarnelAPI::SignIn("nobody@example.se", "not the password", Into(wrong));
  Wait(wrong);
  // With position 0, rfind looks only at the start of the text, so this asks whether it begins
  // with "401 ".
  EXPECT_EQ(wrong.error.rfind("401 ", 0), 0u) << wrong.error;

  Reply<VarnelResendVerificationEmailResponseModel> resent;
  VarnelAPI::ResendVerificationEmail("nobody@example.se", Into(resent));
  Wait(resent);
  EXPECT_EQ(resent.error, "");
  EXPECT_TRUE(resent.model);
}

TEST_F(VarnelDevServerTest, TheGameApiAnswersOnlyRequestsThatCarryTheKey) {
  WebRequest board;
  board.url = VarnelAPI::GetKelvardUrl("messages") + "?getaction=1&platform=android";
  board.endpoint = "messages";
  board.headers = {{"X-HTTP-Method-Override", "GET"}, {"content-type", "application/json"}};

  // The same request goes out twice: GameApiRequest adds the key, Send passes it on as it stands.
  // The different answers therefore depend on the key alone.
  auto withKey = VarnelAPI::GameApiRequest(board);
  auto withoutKey = WebClient::Send(board);
  ASSERT_TRUE(PumpUntil([&] { return withKey->IsDone() && withoutKey->IsDone(); }));
  EXPECT_TRUE(withKey->Response().transportOk) << withKey->Response().error;
  EXPECT_EQ(withKey->Response().status, 200);
  // At this level the error is the bare status line. The code in front, as in "401 HTTP/1.1 401
  // Unauthorized", is added only to the errors of the account posts.
  EXPECT_EQ(withoutKey->Response().error, "HTTP/1.1 403 Forbidden");
}

// The resend answers every address, so each fault stands in for a good reply.
TEST_F(VarnelDevServerTest, EachFaultOfTheServerEndsThePostWithItsOwnErrorAndNoReply) {
  const struct {
    const char* what;
    devserver::Fault fault;
    std::string error;
  } cases[] = {
      {"401", {.status = 401}, "401 HTTP/1.1 401 Unauthorized"},
      {"500", {.status = 500}, "500 HTTP/1.1 500 Internal Server Error"},
      {"not JSON", {.nonJson = true}, "200 Failed to parse response."},
      {"oversized", {.oversized = true}, "200 Reply larger than the limit of 1048576 bytes"},
      {"hang", {.hang = true}, "Request timed out"},
  };
  const std::string resend(devserver::endpoint::kResendVerificationEmail);
  for (const auto& c : cases) {
    server_.SetFault(resend, c.fault);
    Reply<VarnelResendVerificationEmailResponseModel> reply;
    VarnelAPI::ResendVerificationEmail("nobody@example.se", Into(reply));
    // In 300 ms, with at least 0.5 ms between frames, there are at most 600 frames, or 10 s on the
    // engine's clock. The post cannot time out by itself in that span, so the callback must still
    // be silent.
    if (c.fault.hang) {
      // The post gives up after its real-time limit, which the clock is moved past.
      EXPECT_FALSE(Frames(reply, std::chrono::milliseconds(300))) << "a hung reply answers nothing";
      // The post is already running and measures its age on this clock, so the jump makes it
      // overdue and the frames in Wait end it.
      platform::Time::realtimeSinceStartup += VarnelAPI::requestTimeout + 1.0f;
    }
    Wait(reply);
    EXPECT_EQ(reply.error, c.error) << c.what;
    EXPECT_FALSE(reply.model) << c.what;
    // Back to normal answers; after the last case this is what lets the post below succeed.
    server_.SetFault(resend, devserver::Fault{});
  }
  // The hung post was let go: its late reply reaches no callback, and the next one is answered.
  Reply<VarnelResendVerificationEmailResponseModel> after;
  // The Reply of the hung post went out of scope with the loop, so a callback still held for it
  // would write to a dead object.
  VarnelAPI::ResendVerificationEmail("nobody@example.se", Into(after));
  Wait(after);
  EXPECT_EQ(after.error, "");
  EXPECT_TRUE(after.model);
}

}  // namespace
}  // namespace kelvard::test
