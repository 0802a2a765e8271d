/*
 * Checks how a server reply becomes the texts of a message board and how the board pages through
 * them. The parser is tested by itself on a table of replies. The other tests make a board that
 * fetches from a local test server, run frames until the reply has arrived, and then tap the next,
 * previous and action buttons. Some replace the messages or the index directly, and the board
 * picks that up at the next tap.
 */
#include <gtest/gtest.h>

#include "core/GameStats.h"
#include "online/GameApiTestSupport.h"
#include "online/ServerMessage.h"
#include "platform/engine/ModelRenderer.h"
#include "platform/gui/TextMesh.h"
#include "presentation/GenericButton.h"

namespace kelvard::test {
namespace {

using Message = ServerMessage::Message;

// Runs each reply through the parser. The tag is matched without regard to case, "|" separates
// texts and empty pieces are dropped, so "a||b|" gives a and b. Only the first "^" splits a text
// from its address: "t^u^v" becomes t with the address "u^v".
TEST(ServerMessageParseTest, Replies) {
  struct Case {
    const char* body;
    // Two levels of absence: no outer value means the reply is not a message at all, while no
    // inner value means a text without an address. "MESSAGE:" is a valid reply with an empty list,
    // but "MESSAGE" without the colon is not a reply.
    std::optional<std::vector<std::pair<std::string, std::optional<std::string>>>> texts;
  } cases[] = {
      {"MESSAGE:First^https://a.example/x|Second", {{{"First", "https://a.example/x"}, {"Second", std::nullopt}}}},
      {"message:lower case works", {{{"lower case works", std::nullopt}}}},
      {"MESSAGE:a||b|", {{{"a", std::nullopt}, {"b", std::nullopt}}}},
      {"MESSAGE:t^u^v", {{{"t", "u^v"}}}},
      {"MESSAGE:^only an address", {{{"", "only an address"}}}},
      {"MESSAGE:", {{}}},
      {"MESSAGE", std::nullopt},
      {"NOTICE: hello", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto parsed = ServerMessage::ParseReply(c.body);
    ASSERT_EQ(parsed.has_value(), c.texts.has_value()) << c.body;
    // Past the assertion both sides agree, so an empty result here was the expected one and there
    // is nothing to compare.
    if (!parsed) continue;
    ASSERT_EQ(parsed->size(), c.texts->size()) << c.body;
    for (std::size_t i = 0; i < parsed->size(); ++i) {
      EXPECT_EQ((*parsed)[i].text, (*c.texts)[i].first) << c.body;
      EXPECT_EQ((*parsed)[i].action, (*c.texts)[i].second) << c.body;
    }
  }
}

// A board laid out as the title scene has it.
class ServerMessageTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    Engine();
    // Comes before any board is made, because a board sends its request by itself, without a call
    // from the test.
    server_.Point();
    RunDispatcherEachFrame(*engine_);
  }
  ServerMessage& MakeBoard() { return MakeMessageBoard(); }
  static bool Shown(const platform::Ref<GenericButton>& b) { return b->gameObject().activeSelf(); }
  // Raises the press event directly, without asking whether the button is shown. Tests can
  // therefore press a hidden button and check that the board keeps its index in range.
  static void Tap(const platform::Ref<GenericButton>& b) { b->OnButtonPress.Raise(*b); }

  GameApiServer server_;
};

TEST_F(ServerMessageTest, FetchesTheBoardOnceAndShowsTheFirstText) {
  ServerMessage& board = MakeBoard();
  ASSERT_TRUE(RunUntilReal(*engine_, [&] { return !board.messages.empty(); }));
  ASSERT_EQ(board.messages.size(), 2u);
  EXPECT_FALSE(board.messages[0].action);
  EXPECT_EQ(board.messages[1].action, "https://kelvard.invalid/hall");
  EXPECT_EQ(board.textObject->text, board.messages[0].text);
  EXPECT_TRUE(board.background->enabled());
  EXPECT_TRUE(Shown(board.nextButton));
  EXPECT_FALSE(Shown(board.previousButton));
  EXPECT_FALSE(Shown(board.actionButton)) << "the first text has no address";
  Tap(board.nextButton);
  EXPECT_TRUE(Shown(board.actionButton));
  Tap(board.previousButton);
  EXPECT_FALSE(Shown(board.actionButton));
  // Further frames, after paging both ways, must not cause another request; the count below stays
  // at one.
  engine_->RunFrames(20);
  EXPECT_EQ(server_->RequestCount(devserver::endpoint::kBoardMessages), 1u);
}

TEST_F(ServerMessageTest, AFailedOrForeignReplyHidesTheBoard) {
  const devserver::Fault faults[] = {devserver::Fault{500}, devserver::Fault{0, true}};
  for (const auto& fault : faults) {
    server_->SetFault(std::string(devserver::endpoint::kBoardMessages), fault);
    ServerMessage& board = MakeBoard();
    // Waits for the background to go off rather than for messages, since after a fault the list
    // stays empty and that wait would never end.
    ASSERT_TRUE(RunUntilReal(*engine_, [&] { return !board.background->enabled(); }));
    EXPECT_EQ(board.textObject->text, "");
    EXPECT_TRUE(board.messages.empty());
    EXPECT_FALSE(Shown(board.actionButton));
    // Each fault gets a board of its own, so this one is removed before the next round.
    platform::GameObject::Destroy(board.gameObject());
  }
}

TEST_F(ServerMessageTest, StepsThroughThreeTexts) {
  ServerMessage& board = MakeBoard();
  ASSERT_TRUE(RunUntilReal(*engine_, [&] { return !board.messages.empty(); }));
  // Replaces the fetched list while the index is still 0, so two taps lead from "one" to "three",
  // where the next button has to disappear.
  board.messages = ServerMessage::ParseMessages("one|two|three");
  Tap(board.nextButton);
  Tap(board.nextButton);
  EXPECT_EQ(board.textObject->text, "three");
  EXPECT_FALSE(Shown(board.nextButton));
  EXPECT_TRUE(Shown(board.previousButton));
  Tap(board.previousButton);
  EXPECT_EQ(board.textObject->text, "two");
  EXPECT_TRUE(Shown(board.nextButton));
  Tap(board.previousButton);
  // The tap before this one already reached index 0. This one presses the hidden button, and the
  // index must stay at 0 instead of going to -1.
  Tap(board.previousButton);
  EXPECT_EQ(board.index, 0);
  EXPECT_FALSE(Shown(board.previousButton));

  board.messages = ServerMessage::ParseMessages("single");
  // With a single text there is nowhere to go: the tap keeps index 0 but still redraws, which
  // brings up the new text.
  Tap(board.nextButton);
  EXPECT_EQ(board.textObject->text, "single");
  EXPECT_FALSE(Shown(board.nextButton));
}

TEST_F(ServerMessageTest, TheActionOpensOnlyWebAddresses) {
  ServerMessage& board = MakeBoard();
  ASSERT_TRUE(RunUntilReal(*engine_, [&] { return !board.messages.empty(); }));
  std::vector<std::string> logged;
  // Opening an address logs a "weblink" event, which is how the test sees which addresses got
  // through. Declared after `logged`, which its callback captures by reference, so it is destroyed
  // first.
  platform::EventSubscription<const std::string&, const GameStats::Parameters&> log(
      GameStats::Logged, [&](const std::string& event, const GameStats::Parameters& p) {
        if (event == "weblink") logged.push_back(p.at("url"));
      });
  // The command "true" does nothing and succeeds, so no browser starts during the test. The opener
  // is set process-wide and is put back afterwards.
  platform::OS::SetUrlOpener("true");
  board.messages = ServerMessage::ParseMessages("blank^   |none|bad^file:///etc/passwd|good^https://kelvard.example/saga");
  // Visits a blank address, no address, a file address and an https one. Only the last may be
  // opened and logged.
  for (int i = 0; i < 4; ++i) {
    board.index = i;
    Tap(board.actionButton);
  }
  platform::OS::SetUrlOpener("xdg-open");
  EXPECT_EQ(logged, (std::vector<std::string>{"https://kelvard.example/saga"}));
}

}  // namespace
}  // namespace kelvard::test
