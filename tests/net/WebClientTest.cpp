/*
 * Drives WebClient from the test's thread, which counts as the main thread, against a local HTTP
 * server and, in one test, a fake transport. A request goes out through Send, a worker queues the
 * reply with MainThreadDispatcher, and the operation becomes done when RunPending runs that
 * delivery, so a test has to pump the queue before it reads a result. Client and queue are shared
 * by the whole process, and the fixture resets them around its tests. The encoding and address
 * tests call static functions on tables of cases and need neither server nor queue.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "net/LoopbackServer.h"
#include "platform/engine/Log.h"
#include "platform/net/WebClient.h"
#include "platform/os/Dispatcher.h"
#include "support/TestEngine.h"

namespace kelvard::test {
namespace {

using platform::MainThreadDispatcher;
using platform::net::Method;
using platform::net::WebClient;
using platform::net::WebOperation;
using platform::net::WebRequest;
using platform::net::WebResponse;

class WebClientTest : public ::testing::Test {
 protected:
  // Drops deliveries that were left in the shared queue, so that none of them runs in the middle
  // of this test.
  void SetUp() override { MainThreadDispatcher::Clear(); }
  // The worker's kept-alive connections close with it, so the server stops at once.
  void TearDown() override {
    // An empty function puts the real network transport back, so a fake set by one test cannot
    // answer for the next.
    WebClient::SetTransportForTests({});
    WebClient::Shutdown();
    // Cleared after Shutdown has joined the worker; in the other order a late reply could still be
    // queued behind the clearing.
    MainThreadDispatcher::Clear();
  }

  // Uses the path as the endpoint too, which is the name the log shows. The method keeps its
  // default, which the first test sees arrive as GET.
  WebRequest Get(const std::string& path) const {
    WebRequest request;
    request.url = server_.Url(path);
    request.endpoint = path;
    return request;
  }
  // Sends and waits for the delivery on this (the main) thread.
  WebResponse Fetch(WebRequest request) {
    auto operation = WebClient::Send(std::move(request));
    // ASSERT needs a function that returns void, so a missing delivery is recorded with EXPECT and
    // a default response is returned. Response() is then not read from an unfinished operation.
    EXPECT_TRUE(PumpUntil([&] { return operation->IsDone(); })) << "no reply delivered";
    return operation->IsDone() ? operation->Response() : WebResponse{};
  }
  // Runs the queue a while longer, for a delivery that must not come.
  static void PumpAWhile() {
    // That nothing arrives can only be shown by waiting: 50 rounds of 2 ms give the worker at
    // least 100 ms to queue a delivery that would be wrong.
    for (int i = 0; i < 50; ++i) {
      MainThreadDispatcher::RunPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  // Destroyed after TearDown has run, so the server outlives the client's worker.
  LoopbackServer server_;
};

TEST_F(WebClientTest, AGetDeliversStatusBodyAndSendsTheHeaders) {
  server_.Answer(200, "{\"ok\":true}");
  WebRequest request = Get("/news");
  request.headers = {{"X-Custom", "one"}, {"Accept", "application/json"}};
  const WebResponse response = Fetch(request);
  EXPECT_TRUE(response.transportOk);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.error, "");
  EXPECT_EQ(response.body, "{\"ok\":true}");
  // An ASSERT, because Seen()[0] below would index an empty list if no request had arrived.
  ASSERT_EQ(server_.SeenCount(), 1u);
  const SeenRequest seen = server_.Seen()[0];
  EXPECT_EQ(seen.method, "GET");
  EXPECT_EQ(seen.path, "/news");
  EXPECT_EQ(seen.Header("X-Custom"), "one");
}

TEST_F(WebClientTest, BodiesAreBytesNotText) {
  // The length of 18 is given because the text contains zero bytes; without it the string would
  // end after the first 8 bytes and the test would miss a client that cuts bodies at a zero.
  const std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18);
  server_.Answer(200, bytes, "image/png");
  const WebResponse response = Fetch(Get("/picture.png"));
  EXPECT_TRUE(response.transportOk);
  EXPECT_EQ(response.body, bytes);
}

TEST_F(WebClientTest, StatusesGiveTheEngineErrorTextAndKeepTheBody) {
  // The status decides both fields: up to 302 the transport counts as ok and the error is empty,
  // from 400 on the status line becomes the error. The body has to arrive in both groups, since it
  // may explain the failure.
  const struct {
    int status;
    bool transportOk;
    const char* error;
  } cases[] = {
      {200, true, ""},
      {204, true, ""},
      {302, true, ""},  // never followed: the caller sees the redirect itself
      {400, false, "HTTP/1.1 400 Bad Request"},
      {401, false, "HTTP/1.1 401 Unauthorized"},
      {403, false, "HTTP/1.1 403 Forbidden"},
      {404, false, "HTTP/1.1 404 Not Found"},
      {500, false, "HTTP/1.1 500 Internal Server Error"},
      {503, false, "HTTP/1.1 503 Service Unavailable"},
  };
  for (const auto& c : cases) {
    server_.Answer([status = c.status](const httplib::Request&, httplib::Response& res) {
      res.status = status;
      // If the client followed this address, the caller would no longer get the 302 and its body.
      if (status == 302) res.set_header("Location", "http://127.0.0.1:1/elsewhere");
      // HTTP allows no body with a 204, which is why the body check below leaves it out as well.
      if (status != 204) res.set_content("{\"errorMessage\":\"why\"}", "application/json");
    });
    const WebResponse response = Fetch(Get("/status"));
    EXPECT_EQ(response.status, c.status) << c.status;
    EXPECT_EQ(response.transportOk, c.transportOk) << c.status;
    EXPECT_EQ(response.error, c.error) << c.status;
    if (c.status != 204) {
      EXPECT_EQ(response.body, "{\"errorMessage\":\"why\"}") << c.status;
    }
  }
}

TEST_F(WebClientTest, APostSendsTheRawBodyWithItsContentType) {
  server_.Answer(200, "{}");
  WebRequest request = Get("/accounts/signIn");
  request.method = Method::Post;
  request.headers = {{"Content-Type", "application/json"}};
  request.body = "{\"email\":\"a@b.c\",\"password\":\"p\"}";
  EXPECT_TRUE(Fetch(request).transportOk);
  ASSERT_EQ(server_.SeenCount(), 1u);
  const SeenRequest seen = server_.Seen()[0];
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.body, request.body);
  EXPECT_EQ(seen.contentType, "application/json");
  // curl can add Expect: 100-continue to a POST and hold the body back until the server agrees; no
  // such header may arrive.
  EXPECT_FALSE(seen.HasHeader("Expect"));
}

TEST_F(WebClientTest, AFormPostSendsTheFieldsInTheirOrderAsAnHtmlForm) {
  server_.Answer(200, "[]");
  WebRequest request = Get("/prioritymessages");
  request.method = Method::Post;
  request.body = "ignored when there is a form";
  // The last key sorts before the others, so fields kept in a sorted map would come out in another
  // order and fail. Its value holds & and =, which must arrive as %26 and %3D or it would read as
  // a second field.
  request.form = {{"platform", "Android"}, {"versionType", "Release"}, {"totalStats", "{\"a\":1, \"b\":[2]}"},
                  {"afirst", "z&y=x"}};
  EXPECT_TRUE(Fetch(request).transportOk);
  ASSERT_EQ(server_.SeenCount(), 1u);
  const SeenRequest seen = server_.Seen()[0];
  EXPECT_EQ(seen.contentType, "application/x-www-form-urlencoded");
  EXPECT_EQ(seen.body,
            "platform=Android&versionType=Release&totalStats=%7B%22a%22%3A1%2C+%22b%22%3A%5B2%5D%7D&afirst=z%26y%3Dx");
}

TEST(WebEncodingTest, SegmentsEncodeAllButTheUnreservedCharacters) {
  // The two encodings differ in the space alone: %20 in a segment, + in a form. A real plus is %2B
  // in both, so a form reader can tell them apart. The slash is encoded too, so "../x" stays one
  // segment and adds no path level.
  const struct {
    // A std::string rather than a char pointer, because one case has a zero byte in the middle.
    std::string text;
    const char* segment;
    const char* form;
  } cases[] = {
      {"", "", ""},
      {"AZaz09-._~", "AZaz09-._~", "AZaz09-._~"},
      {"a b", "a%20b", "a+b"},
      {"a+b", "a%2Bb", "a%2Bb"},
      {"../x", "..%2Fx", "..%2Fx"},
      {"?#[]@!$&'()*,;=:%", "%3F%23%5B%5D%40%21%24%26%27%28%29%2A%2C%3B%3D%3A%25",
       "%3F%23%5B%5D%40%21%24%26%27%28%29%2A%2C%3B%3D%3A%25"},
      {"\xc3\xa5sa", "%C3%A5sa", "%C3%A5sa"},  // UTF-8 bytes one by one
      {std::string("a\0b\r\n", 5), "a%00b%0D%0A", "a%00b%0D%0A"},
      {"\x7f\xff", "%7F%FF", "%7F%FF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WebClient::PercentEncodeSegment(c.text), c.segment) << c.text;
    // The same text serves as key and value, so both sides of the = are checked. The empty text
    // therefore gives "=", while an empty list, tested below, gives nothing.
    EXPECT_EQ(WebClient::FormEncode({{c.text, c.text}}), std::string(c.form) + "=" + c.form) << c.text;
  }
  EXPECT_EQ(WebClient::FormEncode({}), "");
  // Order and repeated keys are kept, and an empty value still gets its = sign.
  EXPECT_EQ(WebClient::FormEncode({{"b", "2"}, {"a", "1"}, {"b", ""}}), "b=2&a=1&b=");
}

TEST(WebAddressTest, OnlyHttpsLeavesThisComputer) {
  const struct {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://api.kelvard.invalid/prod/messages", true},
      {"HTTPS://Example.org/", true},
      {"http://127.0.0.1:8080/accounts/", true},
      {"http://localhost/", true},
      {"http://LocalHost:99/x", true},
      {"http://[::1]:8080/", true},
      {"http://example.org/", false},
      {"http://127.0.0.2/", false},
      {"http://10.0.0.1/", false},
      {"http://localhost.example.org/", false},
      {"http://127.0.0.1.example.org/", false},
      {"ftp://127.0.0.1/", false},
      {"file:///etc/passwd", false},
      {"gopher://localhost/", false},
      {"127.0.0.1/no-scheme", false},
      {"", false},
      {"not an address", false},
  };
  for (const auto& c : cases) {
    const std::string reason = WebClient::RefusalReason(c.url);
    EXPECT_EQ(reason.empty(), c.allowed) << c.url << ": " << reason;
    if (!c.allowed) {
      // rfind with position 0 can match at the very start and nowhere else, so this asks whether
      // the text begins with "Refused".
      EXPECT_EQ(reason.rfind("Refused", 0), 0u) << c.url;
    }
  }
  EXPECT_NE(WebClient::RefusalReason("http://example.org/").find("https"), std::string::npos);
}

TEST_F(WebClientTest, PlainHttpAwayFromThisComputerIsRefusedWithoutARequest) {
  server_.Answer(200, "{}");
  // 127.0.0.2 reaches this server (it listens on every address), so only the
  // client's refusal keeps the request from arriving.
  WebRequest request;
  request.url = "http://127.0.0.2:" + std::to_string(server_.port()) + "/accounts/prod/signIn";
  // A refusal is delivered like a reply, through the queue and with the operation done, so Fetch
  // works here too. The status stays 0 because no server answered.
  const WebResponse response = Fetch(request);
  EXPECT_FALSE(response.transportOk);
  EXPECT_EQ(response.status, 0);
  EXPECT_EQ(response.error.rfind("Refused: plain http to 127.0.0.2", 0), 0u) << response.error;
  PumpAWhile();
  EXPECT_EQ(server_.SeenCount(), 0u);
}

TEST_F(WebClientTest, AHeaderThatWouldSplitIntoTwoIsRefused) {
  // Each row is a whole header list with one bad entry: a line break in the value, a line break in
  // the name, an empty name, and a colon in the name.
  const std::vector<std::pair<std::string, std::string>> bad[] = {
      {{"x-api-key", "k\r\nX-Injected: 1"}},
      {{"X-Two\nLines", "v"}},
      {{"", "v"}},
      {{"Name: with colon", "v"}},
  };
  for (const auto& headers : bad) {
    WebRequest request = Get("/x");
    request.headers = headers;
    const WebResponse response = Fetch(request);
    // The text is the same for each row and does not repeat the header, whose value may be a key.
    EXPECT_EQ(response.error, "Refused: a request header is not a single line");
  }
  PumpAWhile();
  EXPECT_EQ(server_.SeenCount(), 0u);
}

TEST_F(WebClientTest, AReplyOverTheLimitIsAnErrorAndItsBodyIsDropped) {
  // The limit is inclusive: with 4096 allowed, a body of 4096 bytes passes and one of 4097 fails.
  const struct {
    const char* name;
    std::size_t size;
    bool chunked;  // no length announced: the limit must hold while reading
    bool allowed;
  } cases[] = {
      {"at the limit", 4096, false, true},
      {"one byte over", 4097, false, false},
      {"far over", 1 << 20, false, false},
      {"chunked at the limit", 4096, true, true},
      {"chunked over", 50000, true, false},
  };
  for (const auto& c : cases) {
    server_.Answer([c](const httplib::Request&, httplib::Response& res) {
      const std::string body(c.size, 'x');
      if (!c.chunked) {
        res.set_content(body, "text/plain");
        return;
      }
      // The provider runs after the handler has returned, so it holds its own copy of the body.
      res.set_chunked_content_provider("text/plain", [body](size_t offset, httplib::DataSink& sink) {
        if (offset >= body.size()) {
          sink.done();
          return true;
        }
        // 4096 bytes go out as four pieces of 1000 and one of 96, and the next call finds the end.
        // With 50000 bytes the fifth piece brings the total to 5000, past the limit, long before
        // the body is complete.
        const std::size_t piece = std::min<std::size_t>(1000, body.size() - offset);
        return sink.write(body.data() + offset, piece);
      });
    });
    WebRequest request = Get("/big");
    request.maxReplyBytes = 4096;
    const WebResponse response = Fetch(request);
    EXPECT_EQ(response.transportOk, c.allowed) << c.name;
    if (c.allowed) {
      EXPECT_EQ(response.body.size(), c.size) << c.name;
    } else {
      EXPECT_EQ(response.error, "Reply larger than the limit of 4096 bytes") << c.name;
      EXPECT_TRUE(response.body.empty()) << c.name;
    }
  }
}

TEST_F(WebClientTest, NoServerGivesCurlsTextWithoutAStatus) {
  const int closedPort = ClosedPort();
  ASSERT_NE(closedPort, 0);
  WebRequest request;
  request.url = "http://127.0.0.1:" + std::to_string(closedPort) + "/";
  const WebResponse response = Fetch(request);
  EXPECT_FALSE(response.transportOk);
  EXPECT_EQ(response.status, 0);
  // The wording is libcurl's own, so a different libcurl may change it without a change in the
  // client.
  EXPECT_EQ(response.error, "Couldn't connect to server");
}

TEST_F(WebClientTest, ATransferOverItsTimeLimitFailsWithCurlsText) {
  server_.Hang();
  WebRequest request = Get("/hang");
  request.timeLimit = std::chrono::milliseconds(300);
  const WebResponse response = Fetch(request);
  EXPECT_FALSE(response.transportOk);
  EXPECT_EQ(response.error, "Timeout was reached");
}

TEST_F(WebClientTest, ACancelledRequestNeverBecomesDoneAndRunsNoCallback) {
  server_.Hang();
  bool called = false;
  auto operation = WebClient::Send(Get("/hang"), [&](const WebResponse&) { called = true; });
  // Makes sure the request has reached the server, so that Cancel meets a running transfer and not
  // one that has yet to start.
  ASSERT_TRUE(server_.WaitUntilHanging());
  EXPECT_EQ(WebClient::InFlightCount(), 1u);
  operation->Cancel();
  EXPECT_TRUE(operation->IsCancelled());
  // The count falls inside Cancel itself; the queue has not been pumped in between.
  EXPECT_EQ(WebClient::InFlightCount(), 0u);
  server_.Release();
  PumpAWhile();
  EXPECT_FALSE(called);
  // A cancelled operation stays not done, so code that waits on IsDone() alone would wait for
  // ever.
  EXPECT_FALSE(operation->IsDone());
}

TEST_F(WebClientTest, ACancelAfterTheReplyArrivedButBeforeItsDeliveryStillDeliversNothing) {
  server_.Answer(200, "{}");
  bool called = false;
  auto operation = WebClient::Send(Get("/quick"), [&](const WebResponse&) { called = true; });
  // The worker has queued the delivery; the main thread has not run it yet.
  ASSERT_TRUE(WaitUntilQueued());
  // The delivery is already in the queue and cannot be stopped by the worker, so it has to look at
  // the cancellation when it runs.
  operation->Cancel();
  MainThreadDispatcher::RunPending();
  EXPECT_FALSE(called);
  EXPECT_FALSE(operation->IsDone());
}

TEST_F(WebClientTest, RepliesBecomeDoneOnlyOnTheMainThreadsTurn) {
  server_.Answer(200, "{}");
  // A default id stands for no thread, so it also shows that the callback has not run yet.
  std::thread::id calledOn;
  auto operation = WebClient::Send(Get("/main"), [&](const WebResponse&) { calledOn = std::this_thread::get_id(); });
  ASSERT_TRUE(WaitUntilQueued());
  // The reply is in; until the main thread runs its queue nothing has changed.
  EXPECT_FALSE(operation->IsDone());
  EXPECT_EQ(calledOn, std::thread::id());
  MainThreadDispatcher::RunPending();
  EXPECT_TRUE(operation->IsDone());
  EXPECT_EQ(calledOn, std::this_thread::get_id());
}

TEST_F(WebClientTest, SeveralRequestsRunAtOnceAndEachDeliversOnce) {
  server_.Answer([](const httplib::Request& req, httplib::Response& res) {
    // The slowest asked first: replies come back in another order.
    const int delay = std::stoi(req.get_param_value("wait"));
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    res.set_content(req.get_param_value("n"), "text/plain");
  });
  constexpr int kCount = 6;
  std::vector<int> calls(kCount, 0);
  std::vector<std::shared_ptr<WebOperation>> operations;
  for (int i = 0; i < kCount; ++i) {
    // The waits fall from 120 ms for request 0 to 20 ms for request 5. The server echoes n, so
    // each callback can tell whether it got its own reply.
    WebRequest request = Get("/n?n=" + std::to_string(i) + "&wait=" + std::to_string((kCount - i) * 20));
    operations.push_back(WebClient::Send(request, [&calls, i](const WebResponse& r) {
      EXPECT_EQ(r.body, std::to_string(i));
      ++calls[i];
    }));
  }
  ASSERT_TRUE(PumpUntil([&] {
    return std::all_of(operations.begin(), operations.end(), [](const auto& o) { return o->IsDone(); });
  }));
  // Gives a second delivery time to appear; it would raise a count to 2.
  PumpAWhile();
  EXPECT_EQ(calls, std::vector<int>(kCount, 1));
}

TEST_F(WebClientTest, CancelAllDropsEveryRequestInFlight) {
  server_.Hang();
  int called = 0;
  auto first = WebClient::Send(Get("/a"), [&](const WebResponse&) { ++called; });
  auto second = WebClient::Send(Get("/b"), [&](const WebResponse&) { ++called; });
  ASSERT_TRUE(server_.WaitUntilHanging(2));
  WebClient::CancelAll();
  EXPECT_EQ(WebClient::InFlightCount(), 0u);
  server_.Release();
  PumpAWhile();
  EXPECT_EQ(called, 0);
  EXPECT_FALSE(first->IsDone());
  EXPECT_FALSE(second->IsDone());
}

TEST_F(WebClientTest, ShuttingDownStopsAHangingRequestAndTheNextSendStartsAfresh) {
  server_.Hang();
  bool called = false;
  auto hanging = WebClient::Send(Get("/hang"), [&](const WebResponse&) { called = true; });
  ASSERT_TRUE(server_.WaitUntilHanging());
  WebClient::Shutdown();  // joins the worker: it must not wait for the server
  server_.Release();
  PumpAWhile();
  EXPECT_FALSE(called);

  // Nothing restarts the client explicitly: Send alone has to bring a worker back after Shutdown.
  server_.Answer(200, "again");
  EXPECT_EQ(Fetch(Get("/again")).body, "again");
}

TEST_F(WebClientTest, AnEngineTearDownCancelsWhatIsInFlight) {
  server_.Hang();
  bool called = false;
  // Declared outside the block, so the operation can still be asked after the engine is destroyed
  // at the closing brace.
  std::shared_ptr<WebOperation> operation;
  {
    TestEngine engine;
    operation = WebClient::Send(Get("/hang"), [&](const WebResponse&) { called = true; });
    ASSERT_TRUE(server_.WaitUntilHanging());
  }
  server_.Release();
  PumpAWhile();
  EXPECT_FALSE(called);
  EXPECT_TRUE(operation->IsCancelled());
}

TEST_F(WebClientTest, AFakeTransportAnswersInsteadOfTheNetworkAfterTheSameChecks) {
  std::vector<std::string> asked;
  WebClient::SetTransportForTests([&](const WebRequest& request) -> std::optional<WebResponse> {
    asked.push_back(request.url);
    // No value means that no reply ever comes, so the operation stays in flight until it is
    // cancelled.
    if (request.url.find("/never") != std::string::npos) return std::nullopt;
    WebResponse answer;
    answer.transportOk = true;
    answer.status = 200;
    answer.body = "fake";
    return answer;
  });
  auto answered = WebClient::Send(Get("/fake"));
  EXPECT_FALSE(answered->IsDone());  // delivered on the main thread's turn, as a real reply is
  MainThreadDispatcher::RunPending();
  ASSERT_TRUE(answered->IsDone());
  EXPECT_EQ(answered->Response().body, "fake");

  auto silent = WebClient::Send(Get("/never"));
  WebRequest refused;
  refused.url = "http://example.org/";
  auto refusedOperation = WebClient::Send(refused);
  PumpAWhile();
  EXPECT_FALSE(silent->IsDone());
  // Only the silent request still counts: the answered one and the refused one were both
  // delivered.
  EXPECT_EQ(WebClient::InFlightCount(), 1u);
  silent->Cancel();
  EXPECT_EQ(WebClient::InFlightCount(), 0u);
  EXPECT_EQ(refusedOperation->Response().error.rfind("Refused", 0), 0u);
  // The refused address is missing from the list because the address check comes before the
  // transport is asked.
  EXPECT_EQ(asked, (std::vector<std::string>{server_.Url("/fake"), server_.Url("/never")}));
  EXPECT_EQ(server_.SeenCount(), 0u);

  WebClient::SetTransportForTests({});
  server_.Answer(200, "real");
  EXPECT_EQ(Fetch(Get("/real")).body, "real");
}

TEST_F(WebClientTest, TheLogNamesMethodEndpointAndStatusOnly) {
  // Query, header, request body, reply and path each carry a different marker, so a failing line
  // shows which of them reached the log.
  server_.Answer(401, "{\"token\":\"reply-secret\"}");
  LogCapture log;
  WebRequest request = Get("/accounts/prod/signIn?code=query-secret");
  request.method = Method::Post;
  request.endpoint = "signIn";
  request.headers = {{"x-api-key", "header-secret"}};
  request.body = "{\"password\":\"body-secret\"}";
  Fetch(request);
  WebRequest unnamed = Get("/promocodes/path-secret");
  // Without an endpoint the log falls back to the host, not to the path, which could hold a code.
  unnamed.endpoint.clear();
  Fetch(unnamed);

  // These two come first, so the search below cannot pass merely because nothing was logged.
  EXPECT_TRUE(log.Contains("web: POST signIn 401"));
  EXPECT_TRUE(log.Contains("web: GET 127.0.0.1 401"));
  for (const auto& line : log.lines()) {
    for (const char* secret : {"query-secret", "header-secret", "body-secret", "reply-secret", "path-secret"})
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace kelvard::test
