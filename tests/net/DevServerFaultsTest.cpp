// The game's web callers over the real web client against the dev server,
// with each of its fault switches on the endpoint the caller uses: a reply
// that never comes, 401, 500, a body that is not JSON and one too large to
// take. Each must fail as a player would want: no crash, nothing paid or
// recorded, no secret in the log or the trace, the account's state and the
// screens as they should be. The same callers succeed once the fault is
// lifted, so a failure is the fault's doing and not the set-up's.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "DevServer.h"
#include "core/CoreTestSupport.h"
#include "online/Authenticator.h"
#include "online/GameApiTestSupport.h"
#include "online/PriorityMessageManager.h"
#include "online/PromoCodeValidationView.h"
#include "online/ServerMessage.h"
#include "online/VarnelAPI.h"
#include "online/VarnelAccountAuthenticationProvider.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/Trace.h"
#include "platform/engine/TraceListener.h"
#include "platform/gui/Button.h"
#include "platform/gui/InputField.h"
#include "platform/gui/Text.h"
#include "platform/gui/TextMesh.h"
#include "platform/engine/ModelRenderer.h"
#include "platform/net/WebClient.h"
#include "presentation/GenericButton.h"

namespace kelvard::test {
namespace {

using devserver::Fault;
using Varnel::Authentication::Authenticator;
using Account = Varnel::Authentication::VarnelAccountAuthenticationProvider;
namespace endpoint = devserver::endpoint;

constexpr const char* kEmail = "runa@fjord.example";
constexpr const char* kPassword = "ravens over the fjord";

struct FaultCase {
  const char* name;
  Fault fault;
};

const std::vector<FaultCase>& Faults() {
  static const std::vector<FaultCase> cases{
      {"hang", Fault{.hang = true}},
      {"401", Fault{.status = 401}},
      {"500", Fault{.status = 500}},
      {"not JSON", Fault{.nonJson = true}},
      {"oversized", Fault{.oversized = true}},
  };
  return cases;
}

// A started game with its web client, the dev server on a free port and the
// config pointing both APIs at it.
class DevServerFaultsTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    ::setenv("KELVARD_OFFLINE", "0", 1);
    devserver::DevServerOptions options;
    options.autoVerify = true;
    options.passwordIterations = 1000;  // the server's own hashing is not under test
    server_ = std::make_unique<devserver::DevServer>(options);
    platform::Config::Current().Set("accountsApiBase", server_->BaseUrl() + "accounts/");
    platform::Config::Current().Set("gameApiBase", server_->BaseUrl() + "game/");
    platform::Config::Current().Set("gameApiKey", server_->ApiKey());
    Authenticator::Reset();
    m_ = MakeManagers();
    m_.game->gameObject().AddComponent<VarnelAPI>();
    Player::Load();
    FinishSplash();
    RunDispatcherEachFrame(*engine_);
    engine_->RunFrames(3);
    logToken_ = platform::Debug::AddListener([this](platform::LogLevel, std::string_view line) {
      log_.emplace_back(line);
    });
    // The title scene comes up behind the tests (the loader goes on to it) and
    // fetches its own board once; that fetch is let finish first, so each
    // trace line below is the doing of the caller under test.
    RunUntilReal(*engine_, [this] {
      return server_->RequestCount(endpoint::kBoardMessages) > 0 && platform::net::WebClient::InFlightCount() == 0;
    }, 5.0);
    platform::Trace::SetEnabled(true);
    platform::TraceListener::Set([this](std::string_view line) {
      const std::lock_guard lock(traceMutex_);
      traced_.emplace_back(line);
    });
  }
  void TearDown() override {
    platform::TraceListener::Set({});
    platform::Trace::SetEnabled(false);
    platform::Debug::RemoveListener(logToken_);
    Authenticator::Reset();
    engine_.reset();
    platform::net::WebClient::Shutdown();
    server_.reset();
    ::unsetenv("KELVARD_OFFLINE");
    CoreTest::TearDown();
  }

  void SetFault(std::string_view name, const Fault& fault) { server_->SetFault(std::string(name), fault); }

  // Frames with real time between them until pred holds. A hanging reply is
  // given up on the way a player's game gives up: its real-time limit runs
  // out (the clock is moved on rather than waited for).
  bool Settle(const std::function<bool()>& pred, bool hanging, float limitSeconds) {
    if (hanging) {
      if (RunUntilReal(*engine_, pred, 0.3)) return true;  // nothing may arrive
      platform::Time::realtimeSinceStartup += limitSeconds + 1.0f;
    }
    return RunUntilReal(*engine_, pred, 15.0);
  }

  // No log line and no trace line holds one of these.
  void ExpectKeptSecret(const std::vector<std::string>& secrets, const char* what) {
    for (const auto& secret : secrets) {
      if (secret.empty()) continue;
      for (const auto& line : log_) EXPECT_EQ(line.find(secret), std::string::npos) << what << ": " << line;
      for (const auto& line : Traced("")) {
        EXPECT_EQ(line.find(secret), std::string::npos) << what << ": " << line;
      }
    }
  }

  // The trace lines written since the set-up that begin with prefix.
  std::vector<std::string> Traced(std::string_view prefix) {
    const std::lock_guard lock(traceMutex_);
    std::vector<std::string> lines;
    for (const auto& line : traced_) {
      if (line.starts_with(prefix)) lines.push_back(line);
    }
    return lines;
  }

  std::unique_ptr<devserver::DevServer> server_;
  Managers m_;
  std::vector<std::string> log_;

 private:
  int logToken_ = 0;
  std::mutex traceMutex_;
  std::vector<std::string> traced_;
};

// ---- the maker account -------------------------------------------------------------------------------------

class AccountFaultsTest : public DevServerFaultsTest {
 protected:
  void SetUp() override {
    DevServerFaultsTest::SetUp();
    account_ = Authenticator::GetProvider<Account>();
    ASSERT_NE(account_, nullptr);
  }

  struct Outcome {
    bool done = false;
    bool succeeded = false;
    std::string error;
  };

  Outcome Create() {
    Outcome outcome;
    account_->CreateAccount(
        kEmail, kPassword, [&outcome](const std::string&) { outcome = {true, true, ""}; },
        [&outcome](const std::string& e) { outcome = {true, false, e}; });
    EXPECT_TRUE(RunUntilReal(*engine_, [&] { return outcome.done; }, 15.0));
    return outcome;
  }
  Outcome Login(bool hanging) {
    Outcome outcome;
    account_->Login(
        kEmail, kPassword, [&outcome](const std::string&) { outcome = {true, true, ""}; },
        [&outcome](const std::string& e) { outcome = {true, false, e}; });
    EXPECT_TRUE(Settle([&] { return outcome.done; }, hanging, VarnelAPI::requestTimeout));
    return outcome;
  }
  Outcome LoginSilent(bool hanging, bool* requireNewLogin) {
    Outcome outcome;
    account_->LoginSilent(
        false, false, [&outcome](const auto&) { outcome = {true, true, ""}; },
        [&outcome, requireNewLogin](const auto& arguments) {
          outcome = {true, false, arguments.message};
          *requireNewLogin = arguments.requireNewLogin;
        });
    EXPECT_TRUE(Settle([&] { return outcome.done; }, hanging, VarnelAPI::requestTimeout));
    return outcome;
  }
  std::vector<std::string> Secrets() const {
    return {kPassword, account_->Credentials().accessToken, account_->Credentials().cognitoToken};
  }

  std::shared_ptr<Account> account_;
};

TEST_F(AccountFaultsTest, APasswordSignInFailsCleanlyOnEachFaultAndSucceedsWithoutIt) {
  ASSERT_TRUE(Create().succeeded);
  const std::vector<std::string> secrets = Secrets();
  account_->SignOut();
  ASSERT_EQ(Authenticator::AccountStateText(), "none");
  for (const FaultCase& c : Faults()) {
    SetFault(endpoint::kSignIn, c.fault);
    const Outcome outcome = Login(c.fault.hang);
    EXPECT_FALSE(outcome.succeeded) << c.name;
    EXPECT_FALSE(outcome.error.empty()) << c.name;
    if (c.fault.hang) {
      EXPECT_EQ(outcome.error, "Request timed out");
    }
    if (c.fault.status != 0) {
      EXPECT_EQ(outcome.error.rfind(std::to_string(c.fault.status) + " ", 0), 0u) << outcome.error;
    }
    EXPECT_EQ(Authenticator::AccountStateText(), "none") << c.name;
    EXPECT_FALSE(account_->HasLoggedIn()) << c.name;
    EXPECT_TRUE(Traced("account: signed in").empty()) << c.name;
    EXPECT_EQ(account_->Email(), "") << c.name << ": a failed sign-in keeps no address";
    // The fault is lifted for the next case's own: a hung reply still
    // waiting on the server must not land in the next case.
    SetFault(endpoint::kSignIn, Fault{});
  }
  ExpectKeptSecret(secrets, "failed password sign-ins");

  const Outcome outcome = Login(false);
  EXPECT_TRUE(outcome.succeeded) << outcome.error;
  EXPECT_EQ(Authenticator::AccountStateText(), "signed in");
  // Made (unverified until it signs in), signed out, failed five times without a line, signed in.
  EXPECT_EQ(Traced("account: "),
            (std::vector<std::string>{"account: unverified", "account: none", "account: signed in"}));
  ExpectKeptSecret(Secrets(), "signed in");
}

TEST_F(AccountFaultsTest, ASilentSignInKeepsTheAccountOnEachFaultButA401) {
  ASSERT_TRUE(Create().succeeded);
  ASSERT_TRUE(Login(false).succeeded);
  const std::vector<std::string> secrets = Secrets();
  ASSERT_EQ(Authenticator::AccountStateText(), "signed in");
  for (const FaultCase& c : Faults()) {
    if (c.fault.status == 401) continue;  // last: it ends the token
    SetFault(endpoint::kSignIn, c.fault);
    bool requireNewLogin = false;
    const Outcome outcome = LoginSilent(c.fault.hang, &requireNewLogin);
    EXPECT_FALSE(outcome.succeeded) << c.name;
    EXPECT_FALSE(requireNewLogin) << c.name << ": only the server's refusal asks for the password";
    EXPECT_EQ(Authenticator::AccountStateText(), "signed in") << c.name << ": the stored token stays";
    SetFault(endpoint::kSignIn, Fault{});
  }
  SetFault(endpoint::kSignIn, Fault{.status = 401});
  bool requireNewLogin = false;
  const Outcome refused = LoginSilent(false, &requireNewLogin);
  EXPECT_FALSE(refused.succeeded);
  EXPECT_TRUE(requireNewLogin);
  EXPECT_EQ(Authenticator::AccountStateText(), "needs password");
  EXPECT_EQ(Traced("account: ").back(), "account: needs password");
  EXPECT_TRUE(account_->Credentials().accessToken.empty()) << "the refused token is dropped";
  ExpectKeptSecret(secrets, "failed silent sign-ins");
}

TEST_F(AccountFaultsTest, AnAccountIsNotMadeOnAFaultyReply) {
  for (const FaultCase& c : Faults()) {
    if (c.fault.hang) continue;  // a creation the server never answers is the sign-in's time-out again
    SetFault(endpoint::kCreateAccount, c.fault);
    const Outcome outcome = Create();
    EXPECT_FALSE(outcome.succeeded) << c.name;
    EXPECT_EQ(Authenticator::AccountStateText(), "none") << c.name;
    EXPECT_EQ(account_->Email(), "") << c.name;
  }
  ExpectKeptSecret({kPassword}, "failed creations");
}

// ---- news --------------------------------------------------------------------------------------------------

class NewsFaultsTest : public DevServerFaultsTest {
 protected:
  void SetUp() override {
    DevServerFaultsTest::SetUp();
    AdventureManager::EnsureInstance();
    m_.player->playerData->playerState = PlayerData::State::Adventure;  // no panel opening by itself
    news_ = platform::GameObject::Instantiate("UI/NewsPanel");
    ASSERT_NE(news_, nullptr);
    platform::GameObject::DontDestroyOnLoad(*news_);
    engine_->RunFrames(1);
    ASSERT_NE(PriorityMessageManager::Instance(), nullptr);
    changes_ = {PriorityMessageManager::MessagesChanged, [this](const std::vector<PriorityMessage>&) { ++changes; }};
  }
  PriorityMessageManager& Manager() { return *PriorityMessageManager::Instance(); }
  bool Fetching() { return Manager().loadRoutineHandle != 0; }

  platform::GameObject* news_ = nullptr;
  int changes = 0;
  platform::EventSubscription<const std::vector<PriorityMessage>&> changes_;
};

TEST_F(NewsFaultsTest, AFaultyReplyDeliversNothingAndAGoodOneDeliversOnce) {
  for (const FaultCase& c : Faults()) {
    if (c.fault.hang) continue;  // below: a fetch that hangs is dropped, not timed
    SetFault(endpoint::kPriorityMessages, c.fault);
    Manager().UpdateMessages();
    ASSERT_TRUE(RunUntilReal(*engine_, [&] { return !Fetching(); }, 15.0)) << c.name;
    EXPECT_EQ(changes, 0) << c.name;
    EXPECT_TRUE(Manager().messages.empty()) << c.name;
    EXPECT_TRUE(Traced("news: ").empty()) << c.name;
  }
  SetFault(endpoint::kPriorityMessages, Fault{});
  Manager().UpdateMessages();
  ASSERT_TRUE(RunUntilReal(*engine_, [&] { return !Fetching(); }, 15.0));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(Traced("news: "), std::vector<std::string>{"news: 5 messages, 3 unread"});
}

TEST_F(NewsFaultsTest, AFetchThatHangsIsDroppedWithItsManagerAndDeliversNothingLater) {
  SetFault(endpoint::kPriorityMessages, Fault{.hang = true});
  Manager().UpdateMessages();
  EXPECT_FALSE(RunUntilReal(*engine_, [&] { return !Fetching(); }, 0.3)) << "nothing came";
  ASSERT_GE(server_->RequestCount(endpoint::kPriorityMessages), 1u);
  platform::GameObject::Destroy(*news_);
  engine_->RunFrames(2);
  SetFault(endpoint::kPriorityMessages, Fault{});  // the reply comes now, to a manager that is gone
  RunUntilReal(*engine_, [] { return platform::net::WebClient::InFlightCount() == 0; }, 15.0);
  engine_->RunFrames(5);
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(Traced("news: ").empty());
  EXPECT_EQ(PriorityMessageManager::Instance(), nullptr);
}

// ---- promo codes -------------------------------------------------------------------------------------------

class PromoFaultsTest : public DevServerFaultsTest {
 protected:
  void SetUp() override {
    DevServerFaultsTest::SetUp();
    auto* panel = platform::GameObject::Instantiate("UI/PromoPanel");
    ASSERT_NE(panel, nullptr);
    platform::GameObject::DontDestroyOnLoad(*panel);
    engine_->RunFrames(1);
    view_ = PromoCodeValidationView::Instance();
    ASSERT_NE(view_, nullptr);
    ASSERT_TRUE(PromoCodeValidationView::Open());
  }
  bool Redeem(const std::string& code, bool hanging) {
    view_->codeInput->SetText(code);
    view_->validationButton->Click();
    return Settle([this] { return !view_->IsChecking(); }, hanging, PromoCodeValidator::kTimeLimit);
  }
  int epic() const { return m_.player->playerData->epicPoints; }
  const std::vector<std::string>& Consumed() const { return SaveManager::LocalSave()->consumedPromoCodes.consumed; }

  PromoCodeValidationView* view_ = nullptr;
};

TEST_F(PromoFaultsTest, AFaultyReplyPaysNothingAndLeavesTheCodeToRedeemLater) {
  const int before = epic();
  std::size_t checks = 0;
  for (const FaultCase& c : Faults()) {
    SetFault(endpoint::kPromoCodes, c.fault);
    ASSERT_TRUE(Redeem("HALLOFGOLD", c.fault.hang)) << c.name;
    const auto promo = Traced("promo: ");
    ASSERT_EQ(promo.size(), ++checks) << c.name;
    EXPECT_EQ(promo.back(), "promo: invalid HALLOFGOLD") << c.name;
    EXPECT_EQ(epic(), before) << c.name;
    EXPECT_TRUE(Consumed().empty()) << c.name;
    EXPECT_NE(view_->validationResultLabel->text.find("Invalid code"), std::string::npos) << c.name;
    SetFault(endpoint::kPromoCodes, Fault{});
  }
  ExpectKeptSecret({server_->ApiKey()}, "failed checks");
  ASSERT_TRUE(Redeem("HALLOFGOLD", false));
  EXPECT_EQ(Traced("promo: ").back(), "promo: redeemed HALLOFGOLD");
  EXPECT_EQ(epic(), before + 50);
  EXPECT_EQ(Consumed(), std::vector<std::string>{"HALLOFGOLD"});
}

// ---- the message board -------------------------------------------------------------------------------------

class BoardFaultsTest : public DevServerFaultsTest {
 protected:
  ServerMessage& MakeBoard() { return MakeMessageBoard(); }
};

TEST_F(BoardFaultsTest, AFaultyReplyHidesTheBoardWithoutATextOrALink) {
  for (const FaultCase& c : Faults()) {
    if (c.fault.hang) continue;  // below
    SetFault(endpoint::kBoardMessages, c.fault);
    ServerMessage& board = MakeBoard();
    ASSERT_TRUE(RunUntilReal(*engine_, [&] { return !board.background->enabled(); }, 15.0)) << c.name;
    EXPECT_EQ(board.textObject->text, "") << c.name;
    EXPECT_TRUE(board.messages.empty()) << c.name;
    EXPECT_FALSE(board.actionButton->gameObject().activeSelf()) << c.name;
    EXPECT_FALSE(board.nextButton->gameObject().activeSelf()) << c.name;
    // A reply that came is counted (as no texts), one that did not is not.
    const auto counted = Traced("messageboard: ");
    EXPECT_TRUE(counted.empty() || counted == std::vector<std::string>{"messageboard: 0 texts"}) << c.name;
    platform::GameObject::Destroy(board.gameObject());
    engine_->RunFrames(1);
  }
  SetFault(endpoint::kBoardMessages, Fault{});
  ServerMessage& board = MakeBoard();
  ASSERT_TRUE(RunUntilReal(*engine_, [&] { return !board.messages.empty(); }, 15.0));
  EXPECT_EQ(Traced("messageboard: ").back(), "messageboard: 2 texts");
}

TEST_F(BoardFaultsTest, ABoardGoneWhileItsFetchHangsGetsNothingLater) {
  SetFault(endpoint::kBoardMessages, Fault{.hang = true});
  ServerMessage& board = MakeBoard();
  EXPECT_FALSE(RunUntilReal(*engine_, [&] { return server_->RequestCount(endpoint::kBoardMessages) > 0 &&
                                                   !board.background->enabled(); }, 0.3));
  const std::size_t requests = server_->RequestCount(endpoint::kBoardMessages);
  EXPECT_GE(requests, 1u);
  platform::GameObject::Destroy(board.gameObject());
  engine_->RunFrames(2);
  SetFault(endpoint::kBoardMessages, Fault{});
  RunUntilReal(*engine_, [] { return platform::net::WebClient::InFlightCount() == 0; }, 15.0);
  engine_->RunFrames(5);
  EXPECT_TRUE(Traced("messageboard: ").empty());
}

}  // namespace
}  // namespace kelvard::test
