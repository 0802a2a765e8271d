// The dev server's fault switches: each makes one endpoint fail the way a
// real service can, so the game's error paths can be driven on purpose.

#include "DevServerFixture.h"

#include <chrono>
#include <future>

namespace kelvard::devserver::testing {
namespace {

// Answers 200 while no fault is set, so any other reply comes from the fault under test.
constexpr const char* kPromo = "/game/dev/promocodes/HALLOFGOLD";

TEST_F(DevServerTest, AStatusFaultAnswersItAndCarriesNothingOut) {
  server().SetFault(std::string(endpoint::kCreateAccount), Fault{.status = 500});
  const Reply failed = CreateAccount("dev", "olaf@fjord.example", "12345678");
  EXPECT_EQ(failed.status, 500);
  // An empty outbox shows that the request stopped before the verification mail, not merely that
  // its reply was replaced.
  EXPECT_TRUE(server().OutboxMails().empty());
  // A default Fault lifts the one set on the endpoint.
  server().SetFault(std::string(endpoint::kCreateAccount), Fault{});
  // Nothing was created: the address is still free.
  EXPECT_TRUE(CreateAccount("dev", "olaf@fjord.example", "12345678").json().value("created", false));
}

TEST_F(DevServerTest, EachFaultChangesTheReplyAsNamed) {
  // The undisturbed reply, taken before any fault is set, is the measure for the oversized case
  // and for the check after clearing.
  const std::string body = GameGet(kPromo).body;
  struct Case {
    const char* what;
    Fault fault;
    int status;
    // Whether the body still parses as JSON, whatever the status says.
    bool json;
    bool oversized;
  };
  // A status of 200 is a fault of its own, unlike a Fault with no status set: the reply looks
  // successful but its JSON carries an error.
  const Case cases[] = {
      {"401", Fault{.status = 401}, 401, true, false},
      {"200 with an error", Fault{.status = 200}, 200, true, false},
      {"not JSON", Fault{.nonJson = true}, 200, false, false},
      {"500 and not JSON", Fault{.status = 500, .nonJson = true}, 500, false, false},
      {"oversized", Fault{.oversized = true}, 200, true, true},
  };
  for (const Case& c : cases) {
    // Each call replaces the endpoint's previous fault, so nothing needs clearing between cases.
    server().SetFault(std::string(endpoint::kPromoCodes), c.fault);
    const Reply reply = GameGet(kPromo);
    EXPECT_EQ(reply.status, c.status) << c.what;
    EXPECT_EQ(!reply.json().is_discarded(), c.json) << c.what;
    EXPECT_EQ(reply.body.size() >= kOversizedBytes, c.oversized) << c.what;
    if (c.oversized) {
      // Compared as parsed values, because the texts differ in length while the content must be
      // the same.
      EXPECT_EQ(reply.json(), Json::parse(body)) << "only the size is wrong";
    }
    // Only the "200 with an error" case passes this filter; the oversized one is also 200 and JSON
    // but keeps its real content.
    if (c.status == 200 && c.json && !c.oversized) {
      EXPECT_TRUE(reply.json().contains("error")) << c.what;
    }
  }
  server().ClearFaults();
  EXPECT_EQ(GameGet(kPromo).body, body);
}

// Pictures are not JSON to begin with, so here the fault has to spoil the eight signature bytes
// that open a PNG, while the status stays 200.
TEST_F(DevServerTest, APictureMadeNonJsonIsNoPictureEither) {
  server().SetFault(std::string(endpoint::kPictures), Fault{.nonJson = true});
  const Reply reply = Get("/game/dev/pictures/beacon-fires.png");
  EXPECT_EQ(reply.status, 200);
  EXPECT_NE(reply.body.substr(0, 8), "\x89PNG\r\n\x1a\n");
}

TEST_F(DevServerTest, AFaultStaysOnItsEndpointUnlessSetForAll) {
  server().SetFault(std::string(endpoint::kBoardMessages), Fault{.status = 503});
  EXPECT_EQ(GameGet("/game/dev/messages").status, 503);
  EXPECT_EQ(GameGet(kPromo).status, 200);
  EXPECT_EQ(GameGet("/game/dev/eu-west-1:abc/messages").status, 200) << "the news are another endpoint";

  // The board's own 503 is still set from above, so the last check can tell which of the two
  // faults wins.
  server().SetFault(std::string(endpoint::kAll), Fault{.status = 502});
  EXPECT_EQ(GameGet(kPromo).status, 502);
  EXPECT_EQ(SignIn("prod", "x@fjord.example", "12345678").status, 502);
  EXPECT_EQ(GameGet("/game/dev/messages").status, 503) << "an endpoint's own fault comes first";
}

TEST_F(DevServerTest, ASlowFaultAnswersLate) {
  server().SetFault(std::string(endpoint::kSignIn), Fault{.slowMs = 300});
  const auto start = std::chrono::steady_clock::now();
  const Reply reply = SignIn("dev", "x@fjord.example", "12345678");
  const auto waited = std::chrono::steady_clock::now() - start;
  // The fault only delays: the request is still handled, and an unknown account gets its usual
  // 401.
  EXPECT_EQ(reply.status, 401);
  EXPECT_GE(waited, std::chrono::milliseconds(300));
}

TEST_F(DevServerTest, AHangingEndpointAnswersNothingUntilTheFaultIsLifted) {
  server().SetFault(std::string(endpoint::kIdentityMessages), Fault{.hang = true});
  // The client gives up after 300 ms, and From turns the missing response into status 0.
  EXPECT_EQ(GameGet("/game/dev/abc/messages", 300).status, 0) << "no reply within the client's time";
  EXPECT_EQ(GameGet(kPromo).status, 200) << "other endpoints still answer";

  // The abandoned request above already counts as one, so the loop waits for a count of two before
  // the test looks at this one. Its 10 s timeout keeps the client from giving up first.
  auto waiting = std::async(std::launch::async, [this] { return GameGet("/game/dev/abc/messages", 10000); });
  while (server().RequestCount(endpoint::kIdentityMessages) < 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  // Lifting the fault lets the waiting request go on to its normal answer; it need not be sent
  // again.
  server().SetFault(std::string(endpoint::kIdentityMessages), Fault{});
  EXPECT_EQ(waiting.get().status, 200);
}

TEST_F(DevServerTest, StoppingReleasesAHangingReply) {
  server().SetFault(std::string(endpoint::kSignIn), Fault{.hang = true});
  // The loop below waits until the request has arrived; otherwise the server could be gone before
  // anything hangs in it.
  auto waiting = std::async(std::launch::async, [this] { return SignIn("dev", "x@fjord.example", "12345678", 20000); });
  while (server().RequestCount(endpoint::kSignIn) < 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  server_.reset();  // returns only once the hanging worker has let go
  const int status = waiting.get().status;
  // Either the server still answers 503 or the connection closes without a reply. A sign-in
  // carried out for this unknown account would have given 401.
  EXPECT_TRUE(status == 503 || status == 0) << "the hung sign-in was never carried out: " << status;
}

TEST_F(DevServerTest, TheAdminEndpointSetsFaultsAndTheRevokeSwitchWithTheKey) {
  // Restarts the server with automatic verification, so the account can sign in without its link
  // being opened.
  const Json account = [&] {
    DevServerOptions options = Options();
    options.autoVerify = true;
    Start(options);
    return CreateAccount("dev", "astrid@fjord.example", "12345678").json();
  }();
  // Made after the restart, because a client takes the server's port when it is built.
  auto client = Client();
  const httplib::Headers key = {{"x-api-key", server().ApiKey()}};
  EXPECT_EQ(From(client.Post("/admin/revoke?on=1", httplib::Headers{}, "", "text/plain")).status, 403);
  EXPECT_EQ(From(client.Post("/admin/revoke?on=1", key, "", "text/plain")).status, 200);
  // The token is the account's own, so the 401 comes from the revoke switch alone.
  EXPECT_EQ(SignInWithToken("dev", account["id"], account["accessToken"]).status, 401);

  EXPECT_EQ(From(client.Post("/admin/fault?endpoint=promocodes&status=418", key, "", "text/plain")).status, 200);
  EXPECT_EQ(GameGet(kPromo).status, 418);
  // A status that is not a number and a missing endpoint are both refused with 400.
  EXPECT_EQ(From(client.Post("/admin/fault?endpoint=promocodes&status=abc", key, "", "text/plain")).status, 400);
  EXPECT_EQ(From(client.Post("/admin/fault?status=500", key, "", "text/plain")).status, 400);

  // Clears the revoke switch along with the faults: the code answers again and the same token
  // signs in.
  EXPECT_EQ(From(client.Post("/admin/clear", key, "", "text/plain")).status, 200);
  EXPECT_EQ(GameGet(kPromo).status, 200);
  EXPECT_EQ(SignInWithToken("dev", account["id"], account["accessToken"]).status, 200);
}

}  // namespace
}  // namespace kelvard::devserver::testing
