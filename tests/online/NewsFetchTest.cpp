/*
 * Fetches the news list from a local dev server and checks which messages end up in the manager,
 * in what order, and when listeners are told. A test may first set a fault on the server, then
 * starts a fetch and runs frames until the manager's load routine has ended. A change notice
 * counts as success, so a fetch that ends quietly is a failed one.
 */
#include <gtest/gtest.h>

#include "online/GameApiTestSupport.h"
#include "online/NewsTestSupport.h"
#include "platform/engine/Trace.h"

namespace kelvard::test {
namespace {

using devserver::Fault;
namespace endpoint = devserver::endpoint;

class NewsFetchTest : public NewsTest {
 protected:
  void SetUp() override {
    NewsTest::SetUp();
    server_.Point();
    m_.player->playerData->playerState = PlayerData::State::Adventure;  // no panel opening by itself
    changes_ = {PriorityMessageManager::MessagesChanged, [this](const std::vector<PriorityMessage>&) { ++changes; }};
  }
  // True only if the routine ended and a change was raised since the call. An error reply ends the
  // routine without a change, and a hanging one uses up the ten seconds; both give false.
  bool Fetch() {
    const int before = changes;
    Manager()->UpdateMessages();
    return RunUntilReal(*engine_, [&] { return Manager()->loadRoutineHandle == 0; }) && changes > before;
  }
  std::vector<std::string> Ids() const {
    std::vector<std::string> ids;
    for (const auto& m : PriorityMessageManager::Instance()->messages) ids.push_back(m.id);
    return ids;
  }

  GameApiServer server_;
  int changes = 0;
  // Declared after the counter, so it is destroyed first and no notice can reach a counter that is
  // gone.
  platform::EventSubscription<const std::vector<PriorityMessage>&> changes_;
};

TEST_F(NewsFetchTest, AGuestGetsTheFormPostsListOrderedWithoutTheKey) {
  ASSERT_TRUE(Fetch());
  EXPECT_EQ(server_->RequestCount(endpoint::kPriorityMessages), 1u);
  EXPECT_EQ(server_->RequestCount(endpoint::kIdentityMessages), 0u);
  // The guests' five messages: Important first, then Low, then Default, each in reply order.
  EXPECT_EQ(Ids(), (std::vector<std::string>{"kv-beacons-lit", "kv-skalds-wanted", "kv-thanks-shieldwall",
                                             "kv-bind-your-saga", "kv-runestone-fixes"}));
  EXPECT_EQ(Manager()->UnreadMessageCount(), 3);
  EXPECT_TRUE(Manager()->messages[2].actionIsSingleUse) << "epic points are paid once whatever the server says";
}

TEST_F(NewsFetchTest, AFailedOrUnreadableReplyKeepsTheListAndRaisesNothing) {
  ASSERT_TRUE(Fetch());
  const auto before = Ids();
  const Fault faults[] = {Fault{500}, Fault{0, true}, Fault{0, false, true}, Fault{403}};
  for (const Fault& fault : faults) {
    server_->SetFault(std::string(endpoint::kPriorityMessages), fault);
    // Each round starts from the list of the first fetch, which the failures before it must have
    // left whole.
    EXPECT_FALSE(Fetch());
    EXPECT_EQ(Ids(), before);
  }
}

TEST_F(NewsFetchTest, ANewFetchDropsTheOneThatHangs) {
  Fault hang;
  hang.hang = true;
  server_->SetFault(std::string(endpoint::kPriorityMessages), hang);
  Manager()->UpdateMessages();
  engine_->RunFrames(5);
  // Clears the fault for the next request while the first is still hanging, so only the second
  // fetch can succeed.
  server_->SetFault(std::string(endpoint::kPriorityMessages), Fault{});
  ASSERT_TRUE(Fetch());
  engine_->RunFrames(30);
  EXPECT_EQ(changes, 1) << "the stopped fetch delivers nothing, even once its reply comes";
}

TEST_F(NewsFetchTest, AReadHideReadMessageLeavesOnTheNextFetch) {
  ASSERT_TRUE(Fetch());
  Manager()->ShowDefaultMessage();
  ASSERT_EQ(View().message->id, "kv-beacons-lit");
  Manager()->CurrentMessageIndex = 3;
  Manager()->ShowMessage(Manager()->messages[3]);
  ASSERT_EQ(View().message->id, "kv-bind-your-saga");  // hidden once read
  View().Close();
  // Five messages came and two were read, but only the one that hides once read is dropped,
  // leaving four.
  EXPECT_EQ(Manager()->MessageCount(), 4) << "dropped when the panel closed";
  ASSERT_TRUE(Fetch());
  // The server still sends all five. The count stays at four because the read id is remembered and
  // filtered out on arrival.
  EXPECT_EQ(Manager()->MessageCount(), 4);
  EXPECT_EQ(Ids().front(), "kv-beacons-lit") << "read messages first";
}

}  // namespace
}  // namespace kelvard::test
