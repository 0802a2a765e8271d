// The store through the real executable: packs bought from the sandbox
// store's sheet are credited once, refusals credit nothing, a purchase
// approved later arrives at the next start, and the exchange pays silver.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "core/CareerData.h"
#include "core/GameSaveState.h"
#include "core/PlayerData.h"
#include "core/TotalStats.h"
#include "e2e/KelvardProcess.h"
#include "e2e/SavedGameMachine.h"

namespace kelvard::test {
namespace {

// Buys and exchanges in the game's store through scripted button presses, then compares the trace
// with the save left on disk. StoreMachine begins with known balances, and WriteScript turns the
// presses into an input file for the run. The trace tells what the store reported and StoredSave
// what was kept, so a test needs both. Later starts on the same machine show whether a purchase is
// credited again. The doubled backslash in kChest puts a backslash and an n into the script, which
// keeps the two-line button label within one step.
constexpr const char* kChest = "press Chest of Epic Points\\n\xE2\x82\xAC" "2.99\n";

// A living character at home with 200 epic points and 80 silver.
class StoreMachine : public SavedGameMachine {
 public:
  StoreMachine() {
    // The expected totals build on these balances: the chest makes 200 + 3000 = 3200 points, and
    // the exchange leaves 200 - 25 = 175 points and 80 + 500 = 580 silver.
    StoreSave(R"({"guid":"","careerData":{"money":80,"experience":10,"choices":[100],"lastRegion":1},)"
              R"("playerData":{"playerState":1,"epicPoints":200},"totalStats":{"gamesStarted":1},)"
              R"("characterData":{"id":1,"name":"Ulf","level":2,"isAlive":true,)"
              R"("perks":["clanless","christian","honor_code"],"equipment":["basicsword","basicshield"]}})");
  }

};

// The sandbox store cannot be reached offline: the runs count as online
// whatever network this machine has.
class StoreRun : public ::testing::Test {
 protected:
  // The last argument replaces a value already set on this machine. It has to be in place before
  // the game is started, which reads it from its environment.
  void SetUp() override { ::setenv("KELVARD_OFFLINE", "0", 1); }
  // TearDown also runs when a test fails or skips, so the setting does not leak into the tests
  // that follow.
  void TearDown() override { ::unsetenv("KELVARD_OFFLINE"); }
};

int Count(const std::vector<std::string>& list, const std::string& value) {
  return static_cast<int>(std::count(list.begin(), list.end(), value));
}

}  // namespace

TEST_F(StoreRun, BuyingTheChestCreditsItsPointsOnce) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "--scene, --open and --input are developer options";
  StoreMachine machine;
  const auto result = machine.Run(900, {"--scene", "Home", "--open", "Store:EpicPoints", "--input",
                                        machine.WriteScript(std::string(kChest) + "press Buy\nwait 60\n")});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.LinesWith("store: open"), std::vector<std::string>{"store: open EpicPoints"});
  EXPECT_EQ(result.LinesWith("service: "), std::vector<std::string>{"service: Sandbox store"});
  EXPECT_EQ(result.LinesWith("purchase: "), std::vector<std::string>{"purchase: epic_points_g_3 success"});
  const auto save = machine.StoredSave();
  // The save is checked to be there before the lines below reach into it.
  ASSERT_TRUE(save);
  EXPECT_EQ(save->playerData->epicPoints, 3200);
  // The purchase must stand once in the statistics and once in creditedPurchases; a second entry
  // in either would mean it was handled twice.
  EXPECT_EQ(Count(save->totalStats->purchases, "epic_points_g_3"), 1);
  EXPECT_EQ(save->creditedPurchases.size(), 1u);

  // The next start hands nothing over again.
  const auto again = machine.Run(400, {"--scene", "Home"});
  EXPECT_TRUE(again.LinesWith("purchase: ").empty());
  EXPECT_EQ(machine.StoredSave()->playerData->epicPoints, 3200);
}

TEST_F(StoreRun, CancelAndDeclineCreditNothing) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "developer options";
  for (const std::string button : {"Cancel", "Decline"}) {
    SCOPED_TRACE(button);
    // Each button gets a fresh machine, so the second case cannot pass or fail on what the first
    // one left.
    StoreMachine machine;
    const auto result = machine.Run(900, {"--scene", "Home", "--open", "Store:EpicPoints", "--input",
                                          machine.WriteScript(std::string(kChest) + "press " + button + "\nwait 30\n")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    ASSERT_EQ(result.LinesWith("purchase: ").size(), 1u);
    // Only the start is compared, so the reason after "failed " may differ between the two
    // buttons.
    EXPECT_EQ(result.LinesWith("purchase: ")[0].rfind("purchase: epic_points_g_3 failed ", 0), 0u);
    EXPECT_EQ(machine.StoredSave()->playerData->epicPoints, 200);
    EXPECT_TRUE(machine.StoredSave()->totalStats->purchases.empty());
  }
}

TEST_F(StoreRun, APackApprovedLaterIsCreditedOnceAtTheNextStart) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "developer options";
  StoreMachine machine;
  const auto first = machine.Run(600, {"--scene", "Home", "--open", "Store:EpicPoints", "--input",
                                       machine.WriteScript(std::string(kChest) + "press Buy later\nwait 10\n")});
  EXPECT_EQ(first.exitCode, 0) << first.err;
  // A purchase waiting for approval is neither a success nor a failure, so no line is traced for
  // it yet.
  EXPECT_TRUE(first.LinesWith("purchase: ").empty());
  EXPECT_EQ(machine.StoredSave()->playerData->epicPoints, 200);
  // This run opens no store and presses nothing: the start alone has to deliver the points.
  const auto second = machine.Run(600, {"--scene", "Home"});
  EXPECT_EQ(second.LinesWith("purchase: "), std::vector<std::string>{"purchase: epic_points_g_3 success"});
  EXPECT_EQ(machine.StoredSave()->playerData->epicPoints, 3200);
  // The third start shows that the delivery was also marked as done, since it neither reports the
  // pack nor adds to the 3200 points.
  const auto third = machine.Run(400, {"--scene", "Home"});
  EXPECT_TRUE(third.LinesWith("purchase: ").empty());
  EXPECT_EQ(machine.StoredSave()->playerData->epicPoints, 3200);
}

TEST_F(StoreRun, TheExchangeTurnsEpicPointsIntoSilver) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "developer options";
  StoreMachine machine;
  const auto result = machine.Run(600, {"--scene", "Home", "--open", "Store:SilverCoins", "--input",
                                        machine.WriteScript("press Turn \xE2\x82\xAC" "25 into $500\nwait 10\n")});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // The literal is split after \xAC because a hex escape takes in every hex digit that follows,
  // and the 2 and 5 would become part of it.
  EXPECT_EQ(result.LinesWith("exchange: "), std::vector<std::string>{"exchange: \xE2\x82\xAC" "25 for $500"});
  const auto save = machine.StoredSave();
  EXPECT_EQ(save->playerData->epicPoints, 175);
  EXPECT_EQ(save->careerData->money, 580);
}

}  // namespace kelvard::test
