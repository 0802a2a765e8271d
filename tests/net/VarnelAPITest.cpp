/*
 * Runs the account and game API client against a loopback web server and checks the requests that
 * arrive there and the error texts the callbacks receive. The fixture points the current
 * configuration at that server, adds the client to an engine and empties the main thread's queue
 * from an engine hook, so queued replies are delivered while a test runs frames. A test sets the
 * server's answer, posts with a callback that writes into an Outcome, steps frames until it was
 * called and then reads the Outcome and the recorded requests. The address and status line tests
 * call static functions and need no server.
 */
#include <gtest/gtest.h>

#include <optional>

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
using platform::net::WebResponse;
using VersionType = GameVersion::VersionType;

// What a post's callback was handed.
template <class Response>
struct Outcome {
  // A count instead of a flag, so that a late reply after a timeout would show up as a second
  // call.
  int calls = 0;
  std::string error;
  std::optional<Response> reply;

  // The callback holds a pointer to this Outcome, so the Outcome must stay where it is and outlive
  // the post; a copy made afterwards would not see the reply.
  VarnelAPI::Callback<Response> Callback() {
    return [this](const std::string& e, const std::optional<Response>& r) {
      ++calls;
      error = e;
      reply = r;
    };
  }
};

class VarnelAPITest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The queue is shared by the whole process: a delivery left by an earlier test would otherwise
    // run in this test's first frame.
    platform::MainThreadDispatcher::Clear();
    platform::Config config;
    config.Set("accountsApiBase", server_.Url("/accounts/"));
    config.Set("gameApiBase", server_.Url("/game"));  // no "/" at the end: the client adds it
    config.Set("gameApiKey", "k3y0123456789abcdefghijklmnopqrstuvwxyzAB");
    platform::Config::SetCurrent(std::move(config));
    // This hook is what lets RunFrames hand over replies: the worker only queues them, and they
    // run here on the test's own thread.
    engine_.engine().AddPhaseHook(platform::Engine::Phase::AfterUpdate,
                                  [] { platform::MainThreadDispatcher::RunPending(); });
    api_ = &engine_.engine().CreateObject("GameManager").AddComponent<VarnelAPI>();
    engine_.RunFrames(1);
  }
  void TearDown() override {
    // The client is shut down before the queue is cleared, so deliveries queued until then are
    // dropped too and cannot reach an Outcome that is already gone.
    WebClient::Shutdown();
    platform::Config::SetCurrent(platform::Config());
    platform::MainThreadDispatcher::Clear();
  }

  // Frames until the callback ran; each frame waits a little so the worker
  // has real time to answer (the engine's own clock moves 1/60 s a frame).
  template <class Response>
  bool RunUntilCalled(const Outcome<Response>& outcome) {
    // At most 3000 frames, with 0.5 ms or more between them: at least 1.5 s for the worker, but
    // only 3000 / 60 = 50 s on the engine's clock. That stays under the request limit, so a slow
    // server is not mistaken for a timed-out post.
    for (int i = 0; i < 3000 && outcome.calls == 0; ++i) {
      engine_.RunFrames(1);
      if (outcome.calls == 0) std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return outcome.calls > 0;
  }

  // Declared before the engine and therefore destroyed after it: the server is still there while
  // the engine's objects go away.
  LoopbackServer server_;
  TestEngine engine_;
  // Owned by the engine's object. It dangles once a test has destroyed that object, so it serves
  // only to reach the object for that.
  VarnelAPI* api_ = nullptr;
};

TEST(VarnelAddressTest, TheStageFolderFollowsTheBuildType) {
  const struct {
    VersionType type;
    const char* folder;
  } cases[] = {
      {VersionType::Development, "dev/"}, {VersionType::Beta, "beta/"},     {VersionType::Release, "prod/"},
      {VersionType::Alpha, "prod/"},      {VersionType::PreAlpha, "prod/"}, {VersionType::Prototype, "prod/"},
      {VersionType::Undefined, "prod/"},
  };
  // The number of the type is printed on failure, since several types share the folder "prod/".
  for (const auto& c : cases) EXPECT_EQ(VarnelAPI::EnvironmentPathFor(c.type), c.folder) << static_cast<int>(c.type);
  EXPECT_EQ(VarnelAPI::environmentPath(), VarnelAPI::EnvironmentPathFor(GameVersion::versionType()));
}

// One base lacks the final slash and the other has a path and a slash; both must give exactly one
// slash before the stage.
TEST(VarnelAddressTest, AddressesJoinTheBaseTheStageAndTheEndpoint) {
  platform::Config config;
  config.Set("accountsApiBase", "https://accounts.example.test");
  config.Set("gameApiBase", "https://game.example.test/v2/");
  platform::Config::SetCurrent(std::move(config));
  // Taken from the running build, so the expectations hold whichever version type the tests are
  // built with.
  const std::string stage = VarnelAPI::environmentPath();
  EXPECT_EQ(VarnelAPI::GetAccountsUrl("signIn"), "https://accounts.example.test/" + stage + "signIn");
  EXPECT_EQ(VarnelAPI::GetKelvardUrl("messages"), "https://game.example.test/v2/" + stage + "messages");
  platform::Config::SetCurrent(platform::Config());
  // The defaults name addresses that never resolve, so a fresh install fails every call cleanly.
  EXPECT_EQ(VarnelAPI::GetAccountsUrl("signIn"), "https://accounts.kelvard.invalid/" + stage + "signIn");
  EXPECT_EQ(VarnelAPI::GetKelvardUrl("messages"), "https://api.kelvard.invalid/" + stage + "messages");
}

// The line is split at single blanks. "HTTP/1.1 200 " has three parts, the last one empty, and
// passes; "HTTP/1.1 200" has two and gives 0. With two blanks after the version the second part is
// empty, so the log names an empty code although 200 follows.
TEST(VarnelStatusLineTest, TheCodeIsTheSecondOfAtLeastThreeParts) {
  const struct {
    const char* line;
    int code;
    const char* logged;
  } cases[] = {
      {"HTTP/1.1 200 OK", 200, nullptr},
      {"HTTP/1.1 401 Unauthorized", 401, nullptr},
      {"HTTP/1.1 500 Internal Server Error", 500, nullptr},
      {"HTTP/1.1 200 ", 200, nullptr},
      {"HTTP/1.1 200", 0, "invalid response status: HTTP/1.1 200"},
      {"", 0, "invalid response status: "},
      {"HTTP/1.1 abc OK", 0, "invalid response code: abc"},
      {"HTTP/1.1  200 OK", 0, "invalid response code: "},
      {"HTTP/1.1 2x0 OK", 0, "invalid response code: 2x0"},
  };
  for (const auto& c : cases) {
    // A new capture for each line, so that a message from the case before cannot satisfy or spoil
    // this one.
    LogCapture log;
    EXPECT_EQ(VarnelAPI::ParseResponseCode(c.line), c.code) << c.line;
    if (c.logged) {
      EXPECT_TRUE(log.Contains(c.logged)) << c.line;
    } else {
      EXPECT_TRUE(log.lines().empty()) << c.line;
    }
  }
}

TEST_F(VarnelAPITest, ATokenSignInSendsEveryFieldInOrderAsJsonToTheAccountsApi) {
  // The reply carries a field the model does not have, "extra", which must not make parsing fail.
  server_.Answer(200, R"({"login":true,"identityId":"eu:1","token":"idt","accessToken":"acc2","id":"42","extra":7})");
  Outcome<VarnelLoginResponseModel> outcome;
  VarnelAPI::SignInWithAccessToken("42", "acc", outcome.Callback());
  ASSERT_TRUE(RunUntilCalled(outcome));
  EXPECT_EQ(outcome.calls, 1);
  EXPECT_EQ(outcome.error, "");
  ASSERT_TRUE(outcome.reply);
  EXPECT_TRUE(outcome.reply->login);
  EXPECT_EQ(outcome.reply->identityId, "eu:1");
  EXPECT_EQ(outcome.reply->token, "idt");
  EXPECT_EQ(outcome.reply->accessToken, "acc2");
  EXPECT_EQ(outcome.reply->id, "42");

  ASSERT_EQ(server_.SeenCount(), 1u);
  const SeenRequest seen = server_.Seen()[0];
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.path, "/accounts/" + VarnelAPI::environmentPath() + "signIn");
  EXPECT_EQ(seen.contentType, "application/json");
  // Compared as text, so the order of the fields counts, and so do the empty email and password,
  // which are sent and not left out.
  EXPECT_EQ(seen.body, R"({"email":"","password":"","accessToken":"acc","id":"42"})");
  EXPECT_FALSE(seen.HasHeader("x-api-key"));  // the accounts API never sees the game's key
}

TEST_F(VarnelAPITest, EachAccountCallPostsItsModelToItsEndpoint) {
  server_.Answer(200, "{}");
  Outcome<VarnelCreateAccountResponseModel> created;
  Outcome<VarnelLoginResponseModel> signedIn;
  Outcome<VarnelResendVerificationEmailResponseModel> resent;
  // The three posts start before any frame runs, so their requests may reach the server in any
  // order.
  VarnelAPI::CreateAccount("a@b.se", "pw \"1\"", created.Callback());
  VarnelAPI::SignIn("a@b.se", "pw2", signedIn.Callback());
  VarnelAPI::ResendVerificationEmail("a@b.se", resent.Callback());
  ASSERT_TRUE(RunUntilCalled(created));
  ASSERT_TRUE(RunUntilCalled(signedIn));
  ASSERT_TRUE(RunUntilCalled(resent));

  // Keyed by path because the order of arrival is open. A path that was not requested yields an
  // empty body here and fails its comparison.
  std::map<std::string, std::string> bodies;
  for (const auto& seen : server_.Seen()) bodies[seen.path] = seen.body;
  const std::string base = "/accounts/" + VarnelAPI::environmentPath();
  EXPECT_EQ(bodies[base + "createAccount"], R"({"email":"a@b.se","password":"pw \"1\""})");
  EXPECT_EQ(bodies[base + "signIn"], R"({"email":"a@b.se","password":"pw2","accessToken":"","id":""})");
  EXPECT_EQ(bodies[base + "resendVerificationEmail"], R"({"email":"a@b.se"})");
  // "{}" is a reply: nothing failed, every field keeps its default.
  EXPECT_EQ(created.error, "");
  ASSERT_TRUE(created.reply);
  EXPECT_FALSE(created.reply->created);
  EXPECT_EQ(created.reply->accessToken, "");
  EXPECT_EQ(created.reply->id, "");
  EXPECT_TRUE(resent.reply);
}

// Below 400 the body decides: it must be a JSON object with fields of the right type, so "null", a
// list and a text for login all fail. An errorMessage stands alone with status 200 but gets the
// code in front with 302. From 400 on the status line is the text and the body is ignored, as the
// 401 case shows with its unused "Token revoked".
TEST_F(VarnelAPITest, RepliesBecomeTheCallbacksErrorTexts) {
  const struct {
    int status;
    const char* body;
    const char* error;
    bool hasReply;
  } cases[] = {
      {200, R"({"login":true,"token":"t"})", "", true},
      {200, "{}", "", true},
      {201, "{}", "", true},
      {200, "<html>Bad gateway</html>", "200 Failed to parse response.", false},
      {200, "", "200 Failed to parse response.", false},
      {200, "null", "200 Failed to parse response.", false},
      {200, "[1,2]", "200 Failed to parse response.", false},
      {200, R"({"login":"yes"})", "200 Failed to parse response.", false},
      {200, R"({"errorMessage":"Wrong password"})", "Wrong password", false},
      {302, R"({"errorMessage":"Moved"})", "302 Moved", false},
      {302, "{}", "", true},
      {401, R"({"errorMessage":"Token revoked"})", "401 HTTP/1.1 401 Unauthorized", false},
      {403, "{}", "403 HTTP/1.1 403 Forbidden", false},
      {500, "not json at all", "500 HTTP/1.1 500 Internal Server Error", false},
  };
  for (const auto& c : cases) {
    server_.Answer(c.status, c.body);
    // A fresh Outcome per case: RunUntilCalled returns at once for one that was already called.
    Outcome<VarnelLoginResponseModel> outcome;
    VarnelAPI::SignIn("a@b.se", "pw", outcome.Callback());
    ASSERT_TRUE(RunUntilCalled(outcome)) << c.status << " " << c.body;
    EXPECT_EQ(outcome.error, c.error) << c.status << " " << c.body;
    EXPECT_EQ(outcome.reply.has_value(), c.hasReply) << c.status << " " << c.body;
  }
}

TEST_F(VarnelAPITest, AFailedConnectionGivesCurlsTextWithNoCode) {
  const int closedPort = ClosedPort();
  ASSERT_NE(closedPort, 0);
  // Replaces the fixture's configuration after the client was created; the post still goes to the
  // new address, since the base is looked up when the address is built.
  platform::Config config;
  config.Set("accountsApiBase", "http://127.0.0.1:" + std::to_string(closedPort) + "/");
  platform::Config::SetCurrent(std::move(config));
  Outcome<VarnelLoginResponseModel> outcome;
  VarnelAPI::SignInWithAccessToken("1", "t", outcome.Callback());
  ASSERT_TRUE(RunUntilCalled(outcome));
  // No status line ever came, so there is no code to put in front of the text.
  EXPECT_EQ(outcome.error, "Couldn't connect to server");
  EXPECT_FALSE(outcome.reply);
}

TEST_F(VarnelAPITest, AnOversizedReplyIsAnErrorWithItsCode) {
  // The text of 1048586 characters and 19 more of JSON around it make 1048605 bytes, 29 over the
  // limit. The body would be valid JSON with an errorMessage, so the expected error shows that it
  // was not parsed.
  server_.Answer(200, "{\"errorMessage\":\"" + std::string((1 << 20) + 10, 'x') + "\"}");
  Outcome<VarnelLoginResponseModel> outcome;
  VarnelAPI::SignIn("a@b.se", "pw", outcome.Callback());
  ASSERT_TRUE(RunUntilCalled(outcome));
  EXPECT_EQ(outcome.error, "200 Reply larger than the limit of 1048576 bytes");
  EXPECT_FALSE(outcome.reply);
}

TEST_F(VarnelAPITest, APostThatNeverCompletesTimesOutAfter61RealSecondsAlsoWhilePaused) {
  server_.Hang();
  // The time scale is global and is set back at the end of the test.
  platform::Time::timeScale = 0.0f;  // the game is paused: game time stands still
  Outcome<VarnelLoginResponseModel> outcome;
  VarnelAPI::SignInWithAccessToken("1", "t", outcome.Callback());
  // Makes sure the server holds the request before the clock runs on; otherwise the timeout could
  // pass without a request to let go.
  ASSERT_TRUE(server_.WaitUntilHanging());
  // The clock moves with the frames, so a minute passes here without a minute of waiting. At 60.5
  // s nothing may have been called; 60 more frames add one second, which takes the clock past 61.
  const float start = platform::Time::realtimeSinceStartup;
  while (platform::Time::realtimeSinceStartup - start < 60.5f) engine_.RunFrames(1);
  EXPECT_EQ(outcome.calls, 0);
  engine_.RunFrames(60);
  EXPECT_EQ(outcome.calls, 1);
  EXPECT_EQ(outcome.error, "Request timed out");
  EXPECT_FALSE(outcome.reply);
  // The request was let go: a late reply changes nothing.
  EXPECT_EQ(WebClient::InFlightCount(), 0u);
  server_.Release();
  // Twenty frames with 2 ms between them give the released reply at least 40 ms to arrive and be
  // delivered, if anything still listened for it.
  for (int i = 0; i < 20; ++i) {
    engine_.RunFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(outcome.calls, 1);
  platform::Time::timeScale = 1.0f;
}

TEST_F(VarnelAPITest, ACallbackThatThrowsStillLetsTheRequestGo) {
  server_.Hang();
  int calls = 0;
  VarnelAPI::SignIn("a@b.se", "pw", [&](const std::string&, const std::optional<VarnelLoginResponseModel>&) {
    ++calls;
    throw std::runtime_error("a caller's fault");
  });
  ASSERT_TRUE(server_.WaitUntilHanging());
  // Shows that the request is really counted while it hangs; the 0 further down would prove
  // nothing without it.
  EXPECT_EQ(WebClient::InFlightCount(), 1u);
  LogCapture log;
  // One second more than the limit, at 60 frames a second: for 61 s that is 62 * 60 = 3720 frames.
  // The timeout calls the callback, which throws, and the request must be let go all the same.
  engine_.RunFrames(static_cast<int>((VarnelAPI::requestTimeout + 1.0f) * 60.0f));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(WebClient::InFlightCount(), 0u);
  EXPECT_TRUE(log.Contains("a caller's fault"));  // reported by the engine, which goes on
}

TEST_F(VarnelAPITest, AClientThatGoesAwayMidRequestCallsNothingAndLetsTheRequestGo) {
  server_.Hang();
  Outcome<VarnelLoginResponseModel> outcome;
  VarnelAPI::SignIn("a@b.se", "pw", outcome.Callback());
  ASSERT_TRUE(server_.WaitUntilHanging());
  // Destroying the object that carries the client ends its pending post. Unlike a timeout this
  // reports no error: the callback is simply not called.
  platform::GameObject::Destroy(api_->gameObject());
  engine_.RunFrames(2);
  EXPECT_EQ(VarnelAPI::Instance(), nullptr);
  EXPECT_EQ(WebClient::InFlightCount(), 0u);
  server_.Release();
  for (int i = 0; i < 20; ++i) {
    engine_.RunFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(outcome.calls, 0);
}

TEST_F(VarnelAPITest, WithoutAClientAPostFailsOnTheNextFrame) {
  platform::GameObject::Destroy(api_->gameObject());
  // The destroyed object is gone after this frame, and only then does Instance give null.
  engine_.RunFrames(1);
  ASSERT_EQ(VarnelAPI::Instance(), nullptr);
  Outcome<VarnelCreateAccountResponseModel> outcome;
  VarnelAPI::CreateAccount("a@b.se", "pw", outcome.Callback());
  EXPECT_EQ(outcome.calls, 0);  // never inside the caller
  engine_.RunFrames(1);
  EXPECT_EQ(outcome.calls, 1);
  EXPECT_EQ(outcome.error, "No web client");
  EXPECT_EQ(server_.SeenCount(), 0u);
}

TEST_F(VarnelAPITest, NoPasswordOrTokenReachesTheLog) {
  server_.Answer(200, R"({"login":true,"token":"reply-token-secret","accessToken":"reply-access-secret"})");
  // Starts before the posts, so that lines written while sending are searched as well as those
  // about the replies.
  LogCapture log;
  Outcome<VarnelLoginResponseModel> byPassword;
  Outcome<VarnelLoginResponseModel> byToken;
  VarnelAPI::SignIn("player@example.se", "password-secret", byPassword.Callback());
  VarnelAPI::SignInWithAccessToken("7", "stored-token-secret", byToken.Callback());
  ASSERT_TRUE(RunUntilCalled(byPassword));
  ASSERT_TRUE(RunUntilCalled(byToken));
  // Proves that the capture works and that the posts are logged; with an empty log the search
  // below would pass for nothing.
  EXPECT_TRUE(log.Contains("web: POST signIn 200"));
  for (const auto& line : log.lines()) {
    for (const char* secret : {"password-secret", "stored-token-secret", "reply-token-secret", "reply-access-secret"})
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
  }
}

TEST_F(VarnelAPITest, GameApiRequestsCarryTheKeyToTheGameApiOnly) {
  server_.Answer(200, "MESSAGE:hello");
  WebRequest request;
  request.url = VarnelAPI::GetKelvardUrl("messages") + "?getaction=1&platform=android";
  request.endpoint = "messages";
  // The caller brings a key of its own in another spelling. It must be replaced by the configured
  // one, not sent beside it.
  request.headers = {{"X-API-Key", "a key of the caller's"}, {"X-HTTP-Method-Override", "GET"}};
  auto operation = VarnelAPI::GameApiRequest(request);
  // PumpUntil runs the queue directly, without engine frames, which is enough for a request that
  // is not a post of the client component.
  ASSERT_TRUE(PumpUntil([&] { return operation->IsDone(); }));
  EXPECT_EQ(operation->Response().body, "MESSAGE:hello");
  ASSERT_EQ(server_.SeenCount(), 1u);
  const SeenRequest seen = server_.Seen()[0];
  EXPECT_EQ(seen.path, "/game/" + VarnelAPI::environmentPath() + "messages");
  EXPECT_EQ(seen.query, "getaction=1&platform=android");
  EXPECT_EQ(seen.Header("x-api-key"), "k3y0123456789abcdefghijklmnopqrstuvwxyzAB");
  EXPECT_EQ(seen.Header("X-HTTP-Method-Override"), "GET");
  // Header returns the first match only, so a second key would go unnoticed there; both spellings
  // are counted here.
  int keys = 0;
  for (const auto& [name, value] : seen.headers) keys += name == "x-api-key" || name == "X-API-Key";
  EXPECT_EQ(keys, 1);

  // A picture address from a news reply may name any host: the key stays home.
  const std::string elsewhere[] = {
      "http://localhost:" + std::to_string(server_.port()) + "/game/prod/messages",
      server_.Url("/gamex/prod/messages"),
      server_.Url("/accounts/prod/signIn"),
  };
  // The addresses all lead to this same server but differ from the game base in one way each:
  // another host name, a path that merely begins with the same letters ("/gamex"), and the
  // accounts folder. Comparing only the start "/game" would let the second one through.
  for (const auto& url : elsewhere) {
    WebRequest foreign;
    foreign.url = url;
    std::string error;
    auto refused = VarnelAPI::GameApiRequest(foreign, [&](const WebResponse& r) { error = r.error; });
    ASSERT_TRUE(PumpUntil([&] { return refused->IsDone(); }));
    EXPECT_EQ(error, "Refused: the game API key goes only to the game API") << url;
  }
  // Still the one request from above: the refusals happened before anything was sent.
  EXPECT_EQ(server_.SeenCount(), 1u);
}

}  // namespace
}  // namespace kelvard::test
