// The accounts API of the dev server: what the game sends to create an
// account and sign in, and what it relies on in the replies.

#include "DevServerFixture.h"

#include <sys/stat.h>

#include <future>
#include <vector>

namespace kelvard::devserver::testing {
namespace {

// Talks to a running dev server over HTTP through the fixture's helpers, following accounts from
// creation through the mailed link to sign-in. A password sign-in hands out an access token, which
// later signs in without the password, and an identity token that goes with a lasting identityId.
// The stage in each path separates the accounts, and links are taken from the server's outbox
// rather than from real mail. Tests that need other options, or a restart on the same state file,
// call Start again.
constexpr const char* kEmail = "sigrid@fjord.example";
constexpr const char* kPassword = "Skjaldmey-1234";

TEST_F(DevServerTest, AnAccountSignsInOnlyOnceItsAddressIsConfirmed) {
  const Reply created = CreateAccount("dev", kEmail, kPassword);
  ASSERT_EQ(created.status, 200);
  const Json account = created.json();
  EXPECT_TRUE(account.value("created", false));
  const std::string id = account.value("id", "");
  const std::string accessToken = account.value("accessToken", "");
  ASSERT_FALSE(id.empty());
  ASSERT_FALSE(accessToken.empty());

  // Unverified: both kinds of sign-in are answered, with `login` false and no token.
  for (const Reply& reply : {SignIn("dev", kEmail, kPassword), SignInWithToken("dev", id, accessToken)}) {
    // An unconfirmed account is answered with 200, not 401, so a client has to read `login` and
    // not just the status. The default of true makes a reply without the field fail the check.
    ASSERT_EQ(reply.status, 200);
    EXPECT_FALSE(reply.json().value("login", true));
    EXPECT_EQ(reply.json().value("token", ""), "");
  }

  const std::string link = server().LatestLink(kEmail);
  ASSERT_NE(link.find("/accounts/dev/verify?"), std::string::npos) << link;
  // A link to another host gives 0 instead of an HTTP status, and the account stays unconfirmed
  // until the real link is opened.
  EXPECT_EQ(server().OpenLink("http://elsewhere.example/accounts/dev/verify?x"), 0);
  EXPECT_EQ(server().OpenLink(link), 200);

  const Reply byPassword = SignIn("dev", kEmail, kPassword);
  ASSERT_EQ(byPassword.status, 200);
  const Json signedIn = byPassword.json();
  EXPECT_TRUE(signedIn.value("login", false));
  EXPECT_EQ(signedIn.value("id", ""), id);
  EXPECT_FALSE(signedIn.value("token", "").empty());
  EXPECT_FALSE(signedIn.value("accessToken", "").empty());
  const std::string identityId = signedIn.value("identityId", "");
  // rfind with position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(identityId.rfind("eu-west-1:", 0), 0u) << identityId;

  // The token handed out at creation signs in silently to the same identity,
  // and so does the one of the password sign-in (a second device).
  for (const std::string& token : {accessToken, signedIn.value("accessToken", "")}) {
    const Reply silent = SignInWithToken("dev", id, token);
    ASSERT_EQ(silent.status, 200);
    EXPECT_TRUE(silent.json().value("login", false));
    EXPECT_EQ(silent.json().value("identityId", ""), identityId);
    EXPECT_FALSE(silent.json().value("token", "").empty());
  }
}

TEST_F(DevServerTest, EachSignInHandsOutAFreshIdentityTokenForTheSameIdentity) {
  const Json account = CreateVerified("dev", kEmail, kPassword);
  const Json first = SignInWithToken("dev", account["id"], account["accessToken"]).json();
  const Json second = SignInWithToken("dev", account["id"], account["accessToken"]).json();
  // The defaults differ so that two replies without an identityId fail here; on the next line
  // equal defaults do the same for missing tokens.
  EXPECT_EQ(first.value("identityId", "a"), second.value("identityId", "b"));
  EXPECT_NE(first.value("token", ""), second.value("token", ""));
}

TEST_F(DevServerTest, TheRevokeSwitchRefusesTokenSignInsButNotPasswords) {
  const Json account = CreateVerified("dev", kEmail, kPassword);
  // The switch blocks token sign-ins without discarding the tokens: once it is off again, the same
  // access token works.
  server().SetRevoked(true);
  const Reply refused = SignInWithToken("dev", account["id"], account["accessToken"]);
  EXPECT_EQ(refused.status, 401);
  EXPECT_EQ(SignIn("dev", kEmail, kPassword).status, 200);
  server().SetRevoked(false);
  EXPECT_EQ(SignInWithToken("dev", account["id"], account["accessToken"]).status, 200);
}

TEST_F(DevServerTest, WrongCredentialsAreRefusedWith401) {
  const Json account = CreateVerified("dev", kEmail, kPassword);
  const std::string id = account["id"];
  const std::string token = account["accessToken"];
  struct Case {
    const char* what;
    Reply reply;
  };
  // The requests are sent while the array is being filled, in the order listed, so the loop below
  // only examines stored replies.
  const Case cases[] = {
      {"wrong password", SignIn("dev", kEmail, "Skjaldmey-1235")},
      {"unknown address", SignIn("dev", "ragnar@fjord.example", kPassword)},
      {"empty password", SignIn("dev", kEmail, "")},
      {"wrong token", SignInWithToken("dev", id, token + "0")},
      {"token of another account", SignInWithToken("dev", "someone-else", token)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.reply.status, 401) << c.what;
    EXPECT_FALSE(c.reply.json().value("login", false)) << c.what;
  }
  // Neither kind of sign-in with nothing to sign in with.
  EXPECT_EQ(SignInWithToken("dev", "", "").status, 400);
}

TEST_F(DevServerTest, AddressesAreOneAccountWhateverTheirCaseAndBlanks) {
  ASSERT_TRUE(CreateAccount("dev", kEmail, kPassword).json().value("created", false));
  // Blanks around the address and its case are dropped before the lookup, so this finds the
  // account that exists already. The refusal comes as 200 with `created` false and a message. It
  // leaves the first password and the mailed link valid, as the last two checks show.
  const Reply again = CreateAccount("dev", " SIGRID@Fjord.Example ", "another-password");
  ASSERT_EQ(again.status, 200);
  EXPECT_FALSE(again.json().value("created", true));
  EXPECT_FALSE(again.json().value("errorMessage", "").empty());
  EXPECT_EQ(GetLink(server().LatestLink(kEmail)).status, 200);
  EXPECT_EQ(SignIn("dev", "Sigrid@FJORD.example", kPassword).status, 200);
}

TEST_F(DevServerTest, CreationsOfOneAddressAtOnceMakeOneAccount) {
  std::vector<std::future<Reply>> replies;
  for (int i = 0; i < 6; ++i) {
    // std::launch::async gives each creation its own thread. With the default policy the calls
    // could be put off until get() and run one after another, and nothing would compete.
    replies.push_back(std::async(std::launch::async, [this] { return CreateAccount("dev", kEmail, kPassword); }));
  }
  int created = 0;
  for (auto& reply : replies) created += reply.get().json().value("created", false) ? 1 : 0;
  EXPECT_EQ(created, 1);
  // The five refused creations must not send a mail either.
  EXPECT_EQ(server().OutboxMails().size(), 1u);
}

// Passwords of 8 to 24 characters are accepted, both ends included, so the cases sit on each side
// of both limits: 7 and 8, 24 and 25.
TEST_F(DevServerTest, CreationKeepsTheGameFormsPasswordRulesAndWantsAnAddress) {
  struct Case {
    std::string email;
    std::string password;
    bool created;
  };
  const Case cases[] = {
      {"a@fjord.example", "12345678", true},
      {"b@fjord.example", std::string(24, 'x'), true},
      {"c@fjord.example", "1234567", false},
      {"d@fjord.example", std::string(25, 'x'), false},
      // Characters, not bytes: eight runes are a long enough password.
      {"e@fjord.example", "ᚠᚢᚦᚨᚱᚲᚷᚹ", true},
      {"no-at-sign.example", "12345678", false},
      {"", "12345678", false},
      {"two\nlines@fjord.example", "12345678", false},
  };
  for (const Case& c : cases) {
    const Reply reply = CreateAccount("dev", c.email, c.password);
    ASSERT_EQ(reply.status, 200) << c.email;
    // The default is the opposite of what is expected, so a reply without `created` fails in
    // either case. A message has to be there exactly when the creation is refused.
    EXPECT_EQ(reply.json().value("created", !c.created), c.created) << c.email << " / " << c.password;
    EXPECT_EQ(reply.json().value("errorMessage", "").empty(), c.created) << c.email;
  }
  // Broken rules are answered with 200 and an explanation, but a body that is not a JSON object is
  // a bad request.
  EXPECT_EQ(PostJson("/accounts/dev/createAccount", "not an object").status, 400);
}

TEST_F(DevServerTest, StagesKeepTheirOwnAccounts) {
  const Json dev = CreateVerified("dev", kEmail, kPassword);
  // Another stage does not know the account and answers as it does for wrong credentials, with
  // 401. A stage that does not exist gives 404 instead, as the end of the test checks.
  EXPECT_EQ(SignIn("prod", kEmail, kPassword).status, 401);
  EXPECT_EQ(SignInWithToken("beta", dev["id"], dev["accessToken"]).status, 401);

  // The same address is a new account on another stage, with its own
  // password and its own identity.
  ASSERT_TRUE(CreateAccount("prod", kEmail, "prod-password").json().value("created", false));
  EXPECT_FALSE(SignIn("prod", kEmail, "prod-password").json().value("login", true)) << "prod is not verified yet";
  // The outbox is searched by address, and both stages have mailed this one, so the path is
  // checked to be sure that the newest link belongs to prod.
  const std::string prodLink = server().LatestLink(kEmail);
  EXPECT_NE(prodLink.find("/accounts/prod/"), std::string::npos);
  EXPECT_EQ(GetLink(prodLink).status, 200);
  const Json prod = SignIn("prod", kEmail, "prod-password").json();
  EXPECT_TRUE(prod.value("login", false));
  EXPECT_NE(prod.value("identityId", ""), SignIn("dev", kEmail, kPassword).json().value("identityId", ""));
  EXPECT_EQ(SignIn("prod", kEmail, kPassword).status, 401);

  EXPECT_EQ(CreateAccount("test", kEmail, kPassword).status, 404);
}

TEST_F(DevServerTest, AVerificationLinkWorksOnceAndANewMailReplacesIt) {
  const Json account = CreateAccount("dev", kEmail, kPassword).json();
  const std::string first = server().LatestLink(kEmail);

  EXPECT_EQ(PostJson("/accounts/dev/resendVerificationEmail", {{"email", kEmail}}).status, 200);
  const std::string second = server().LatestLink(kEmail);
  ASSERT_NE(first, second);
  // The new mail makes the older link invalid at once, and opening that one must not confirm the
  // account, which the next sign-in shows.
  EXPECT_EQ(GetLink(first).status, 404);
  EXPECT_FALSE(SignIn("dev", kEmail, kPassword).json().value("login", true));

  const Reply verified = GetLink(second);
  EXPECT_EQ(verified.status, 200);
  EXPECT_NE(verified.contentType.find("text/html"), std::string::npos);
  EXPECT_EQ(GetLink(second).status, 404);
  EXPECT_TRUE(SignIn("dev", kEmail, kPassword).json().value("login", false));

  // Verified accounts and unknown addresses get no mail, and the same answer.
  const auto mails = server().OutboxMails().size();
  EXPECT_EQ(PostJson("/accounts/dev/resendVerificationEmail", {{"email", kEmail}}).status, 200);
  EXPECT_EQ(PostJson("/accounts/dev/resendVerificationEmail", {{"email", "nobody@fjord.example"}}).status, 200);
  EXPECT_EQ(server().OutboxMails().size(), mails);

  // A code without its account's id confirms nothing.
  const auto code = second.substr(second.find("code="));
  EXPECT_EQ(Get("/accounts/dev/verify?id=other&" + code).status, 404);
}

TEST_F(DevServerTest, AutoVerifyLetsANewAccountSignInAtOnce) {
  DevServerOptions options = Options();
  options.autoVerify = true;
  // Starts the server with the changed options. No link is opened in this test, so `login` can be
  // true only because the account was confirmed at creation.
  Start(options);
  ASSERT_TRUE(CreateAccount("beta", kEmail, kPassword).json().value("created", false));
  EXPECT_TRUE(SignIn("beta", kEmail, kPassword).json().value("login", false));
}

TEST_F(DevServerTest, TheForgottenPasswordPageSetsANewPasswordAndSignsDevicesOut) {
  const Json account = CreateVerified("dev", kEmail, kPassword);
  const Reply page = Get("/accounts/dev/forgotmypassword");
  ASSERT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("<form"), std::string::npos);

  auto client = Client();
  // The page posts a form, not JSON, so the @ of the address has to be written as %40.
  ASSERT_EQ(From(client.Post("/accounts/dev/forgotmypassword", "email=sigrid%40fjord.example",
                             "application/x-www-form-urlencoded"))
                .status,
            200);
  // The verification mail went to the same address, so the second argument picks out the reset
  // mail.
  const std::string link = server().LatestLink(kEmail, "Reset");
  ASSERT_NE(link.find("/accounts/dev/resetpassword?"), std::string::npos) << link;
  const Reply form = GetLink(link);
  ASSERT_EQ(form.status, 200);
  EXPECT_NE(form.body.find("type=\"password\""), std::string::npos);

  // The link's query is sent back as form fields, with the new password added to it.
  const std::string query = link.substr(link.find('?') + 1);
  // A password below the minimum length is refused with 400 and does not use up the link, since
  // the next request succeeds with the same query.
  EXPECT_EQ(From(client.Post("/accounts/dev/resetpassword", query + "&password=short",
                             "application/x-www-form-urlencoded"))
                .status,
            400);
  EXPECT_EQ(From(client.Post("/accounts/dev/resetpassword", query + "&password=Runes-of-new-oath",
                             "application/x-www-form-urlencoded"))
                .status,
            200);
  // The reset replaces the password and also ends the access token handed out at creation, so a
  // device that was signed in before needs the new password.
  EXPECT_EQ(SignIn("dev", kEmail, kPassword).status, 401);
  EXPECT_EQ(SignIn("dev", kEmail, "Runes-of-new-oath").status, 200);
  EXPECT_EQ(SignInWithToken("dev", account["id"], account["accessToken"]).status, 401);
  // The link is used up.
  EXPECT_EQ(GetLink(link).status, 404);
}

TEST_F(DevServerTest, TheStateSurvivesARestartAndHoldsNoSecretInTheClear) {
  const Json account = CreateVerified("dev", kEmail, kPassword);
  const Json signedIn = SignIn("dev", kEmail, kPassword).json();
  const std::string identityId = signedIn["identityId"];
  Start();  // the same state file

  EXPECT_EQ(SignIn("dev", kEmail, kPassword).json().value("identityId", ""), identityId);
  EXPECT_EQ(SignInWithToken("dev", account["id"], account["accessToken"]).json().value("identityId", ""), identityId);
  // The access tokens from creation and from the password sign-in both outlive the restart,
  // although the checks below demand that neither can be read in the state file.
  EXPECT_EQ(SignInWithToken("dev", signedIn["id"], signedIn["accessToken"]).status, 200);

  const std::string state = ReadText(server().StateFile());
  // Without this check, an empty or wrong file would pass the search for secrets below, since
  // nothing would be found in it.
  ASSERT_NE(state.find("sigrid@fjord.example"), std::string::npos) << "the file holds the accounts";
  for (const std::string& secret : {std::string(kPassword), account.value("accessToken", "x"),
                                   signedIn.value("accessToken", "x"), signedIn.value("token", "x")}) {
    EXPECT_EQ(state.find(secret), std::string::npos) << "the state file holds a secret";
  }
  // The word struct is needed because the function stat has the same name. The mask further down
  // strips the file type bits and leaves the permissions, which must be read and write for the
  // owner alone.
  struct stat info {};
  ASSERT_EQ(::stat(server().StateFile().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(DevServerTest, ABrokenStateFileStopsTheServerInsteadOfBeingOverwritten) {
  // The fixture's own server is stopped first, so that it cannot touch the file while the test
  // writes broken contents.
  server_.reset();
  const auto file = folder_ / "state.json";
  // The three contents fail at different depths: text that is not JSON, JSON that is not an
  // object, and an account with nothing but an id. Each must make the constructor throw and leave
  // the file exactly as it was.
  for (const char* broken : {"{ not json", "[]", R"({"stages":{"dev":{"accounts":[{"id":"x"}]}}})"}) {
    WriteText(file, broken);
    EXPECT_THROW(DevServer{Options()}, std::runtime_error) << broken;
    EXPECT_EQ(ReadText(file), std::string(broken));
  }
}

TEST_F(DevServerTest, ALoggingServerWritesNoSecret) {
  DevServerOptions options = Options();
  options.log = true;
  Start(options);
  // The key is read now because the server is gone by the time the log is searched.
  const std::string apiKey = server().ApiKey();
  ::testing::internal::CaptureStderr();
  const Json account = CreateVerified("dev", kEmail, kPassword);
  const Json signedIn = SignIn("dev", kEmail, kPassword).json();
  GameGet("/game/dev/promocodes/HALLOFGOLD");
  // The server is stopped before the captured text is taken, so lines it writes while shutting
  // down are searched too.
  server_.reset();
  const std::string log = ::testing::internal::GetCapturedStderr();
  // Shows that logging is really on; with an empty log the search for secrets would pass without
  // proving anything.
  EXPECT_NE(log.find("POST dev/signIn 200"), std::string::npos) << log;
  // The address and the promo code count as secrets here as well. The code is part of the
  // requested path, so the log must not repeat that path in full.
  for (const std::string& secret : {std::string(kPassword), std::string(kEmail), account.value("accessToken", "x"),
                                   signedIn.value("token", "x"), std::string("HALLOFGOLD"), apiKey}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
  }
}

}  // namespace
}  // namespace kelvard::devserver::testing
