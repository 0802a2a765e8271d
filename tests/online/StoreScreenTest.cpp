/*
 * Tests the store screen and the exchange of epic points for silver on top of a running game.
 * Opening the store builds the screen on the first visit, later visits reuse it, and closing takes
 * effect a frame later, so the tests run a frame after each Close. Button taps go through the same
 * press events the screen listens to, and the results are read from the balances, the labels, the
 * camera position and a fake that records started purchases.
 */
#include <gtest/gtest.h>

#include "career/AdventureManager.h"
#include "core/Game.h"
#include "online/OnlineTestSupport.h"
#include "online/StoreInstanceManager.h"
#include "platform/engine/Camera.h"
#include "platform/gui/TextMesh.h"
#include "presentation/GenericButton.h"

namespace kelvard::test {
namespace {

using Page = StoreInstanceManager::Page;

class StoreScreenTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    LoadPlayer();
    engine_->RunFrames(3);  // the splash's scene load
    // The state that opening the store has to remember and closing has to restore.
    m_.game->SetState(Gamestate::Play);
    store_ = &MakeStore();
    platform::GameObject::DontDestroyOnLoad(store_->gameObject());
    engine_->RunFrames(1);
  }
  // Needs an earlier Store::Open in the test, which creates the screen object. The check is an
  // EXPECT because a fatal assertion cannot be used in a function that returns a value.
  StoreInstanceManager& Screen() {
    EXPECT_TRUE(store_->storeObject);
    return *store_->storeObject->GetComponent<StoreInstanceManager>();
  }
  std::string ExchangeLabel() {
    return Screen().epicToSilverButton->gameObject().GetComponentInChildren<platform::TextMesh>(true)->text;
  }
  // Writes the balances straight into the player's data, which the button does not notice, so it
  // is refreshed by hand.
  void Balances(int epicPoints, int silver) {
    m_.player->playerData->epicPoints = epicPoints;
    Player::GetCareerData()->money = silver;
    Screen().RefreshExchangeButton();
  }
  void Tap(GenericButton& button) { button.OnButtonPress.Raise(button); }

  Store* store_ = nullptr;
};

TEST_F(StoreScreenTest, OpeningMakesTheGameUninteractiveAndClosingPutsItBack) {
  int exits = 0;
  platform::EventSubscription<> exit(Store::OnExitStore, [&] { ++exits; });
  Store::Open(Page::EpicPoints, "test");
  // Opening an open store must not save the game state again. It is already Uninteractive, and
  // closing would then put that back instead of Play.
  Store::Open(Page::SilverCoins, "test");
  EXPECT_TRUE(Store::isOpen());
  EXPECT_EQ(m_.game->State(), Gamestate::Uninteractive);
  Store::Close();
  EXPECT_TRUE(Store::isOpen()) << "closes a frame later";
  engine_->RunFrames(1);
  EXPECT_FALSE(Store::isOpen());
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(m_.game->State(), Gamestate::Play) << "the state of the first opening";
  EXPECT_FALSE(store_->storeObject->activeSelf()) << "hidden, kept for the next visit";
}

TEST_F(StoreScreenTest, TheExchangeButtonFollowsTheBalances) {
  Store::Open(Page::SilverCoins, "test");
  const struct {
    int epic, silver;
    bool on;
    // The labels are split after \xAC because a hex escape takes in every hex digit that follows:
    // "\xAC25" would be read as one oversized escape instead of the last byte of the euro sign and
    // the number 25.
    std::string label;
  } cases[] = {{500, 10000, false, "You have quite enough already."},
               {25, 9999, true, "Turn \xE2\x82\xAC" "25 into $500"},
               {24, 100, false, "You need at least \xE2\x82\xAC" "25"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Balances(c.epic, c.silver);
    EXPECT_EQ(Screen().epicToSilverButton->enabled(), c.on);
    EXPECT_EQ(ExchangeLabel(), c.label);
  }
  // The ceiling is tested before the points: one exchange past 9999 ends the offer.
  Balances(25, 9999);
  // 25 points buy 500 silver, and 9999 is still under the ceiling of 10000, so the exchange goes
  // through and ends at 10499. The points are now 0 as well, but the label names the ceiling.
  Tap(*Screen().epicToSilverButton);
  EXPECT_EQ(Player::GetCareerData()->money, 10499);
  EXPECT_EQ(m_.player->playerData->epicPoints, 0);
  EXPECT_EQ(ExchangeLabel(), "You have quite enough already.");
  Balances(30, 100);
  // Takes 25 of the 30 points and brings the silver from 100 to 600. The 5 left are too few for
  // another exchange.
  Tap(*Screen().epicToSilverButton);
  EXPECT_EQ(m_.player->playerData->epicPoints, 5);
  EXPECT_EQ(ExchangeLabel(), "You need at least \xE2\x82\xAC" "25");
  Tap(*Screen().epicToSilverButton);
  EXPECT_EQ(Player::GetCareerData()->money, 600) << "a switched-off button takes no taps";
}

TEST_F(StoreScreenTest, TheExchangeChargesWholePointsAndRefusesTooFew) {
  m_.player->playerData->epicPoints = 25;
  // At 500 silver for 25 points a point is worth 20 silver, so 510 would cost 25.5. The fraction
  // is dropped and 25 is charged; rounding up to 26 would have refused the exchange.
  EXPECT_TRUE(Store::GetSilverWithEpic(510));
  EXPECT_EQ(m_.player->playerData->epicPoints, 0);
  // Taken after the successful exchange, so it serves both as the balance the refusal must not
  // touch and as the amount expected in the save.
  const int silver = Player::GetCareerData()->money;
  m_.player->playerData->epicPoints = 24;
  EXPECT_FALSE(Store::GetSilverWithEpic(500));
  EXPECT_EQ(m_.player->playerData->epicPoints, 24);
  EXPECT_EQ(Player::GetCareerData()->money, silver);
  const auto stored = platform::json::Parse(StoredText());
  // The silver has to be added before the payment is saved. In the other order the save would hold
  // the charge without the silver.
  EXPECT_EQ(stored["careerData"]["money"], silver) << "the payment's save holds the silver";
}

TEST_F(StoreScreenTest, ProductButtonsAreStackedOnceAndStillBuyAfterReopening) {
  Store::Open(Page::EpicPoints, "test");
  // The reference stays valid across closing and reopening, because the screen object is hidden
  // and not destroyed.
  StoreInstanceManager& screen = Screen();
  ASSERT_EQ(screen.buyButtons.size(), 2u);
  const auto first = screen.buyButtons[0]->transform().position();
  const auto second = screen.buyButtons[1]->transform().position();
  EXPECT_LT(second.y, first.y);
  EXPECT_NEAR(first.x, second.x, 1e-4f);
  EXPECT_EQ(screen.buyButtons[0]->message, "epic_points_c_3");
  EXPECT_EQ(screen.buyButtons[1]->gameObject().GetComponentInChildren<platform::TextMesh>(true)->text,
            "Chest\n\xE2\x82\xAC" "2.99");
  EXPECT_EQ(screen.cameraRig->transform().position().x, screen.epicView->transform().position().x);

  Store::Close();
  engine_->RunFrames(1);
  Store::Open(Page::Main, "test");
  // Reopening must neither build the buttons a second time nor lose their handlers, which the tap
  // further down checks.
  engine_->RunFrames(1);
  EXPECT_EQ(screen.cameraRig->transform().position().x, screen.epicView->transform().position().x)
      << "Main leaves the camera where the last visit put it";
  ASSERT_EQ(screen.buyButtons.size(), 2u) << "built once";
  Tap(*screen.buyButtons[1]);
  EXPECT_EQ(fake_->purchasesStarted, std::vector<std::string>{"epic_points_g_3"});
  EXPECT_EQ(screen.transactionScreenStatus->text, "Please wait..");
  EXPECT_EQ(screen.currentItemDisplay->text, "Chest");
  EXPECT_EQ(screen.cameraRig->transform().position().y, screen.confirmationView->transform().position().y);

  // A failure names the product by its id, and the camera does not move, so the player can read
  // the message. Only the success below takes the camera off the confirmation board.
  Store::HandlePurchaseComplete(false, "epic_points_g_3");
  EXPECT_EQ(screen.transactionScreenStatus->text, "Failed:\nepic_points_g_3");
  EXPECT_EQ(screen.cameraRig->transform().position().y, screen.confirmationView->transform().position().y)
      << "a failure stays on the confirmation board";
  Store::HandlePurchaseComplete(true, "epic_points_g_3");
  EXPECT_EQ(screen.transactionScreenStatus->text, "Success.");
  EXPECT_NE(screen.cameraRig->transform().position().y, screen.confirmationView->transform().position().y);
}

}  // namespace
}  // namespace kelvard::test
