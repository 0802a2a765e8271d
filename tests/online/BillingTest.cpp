/*
 * Follows a purchase from the store's product list to points in the save. The fake billing service
 * offers products and delivers purchases; a delivery is answered Complete once its credit is
 * stored and Pending while it can't be. Credits left waiting are taken up when Home::OnLoadHome is
 * raised, and then the purchase is confirmed to the service. The tests compare the live points,
 * the stored save, the service's confirmed list and the OnPurchaseComplete events, which together
 * show that a purchase is credited once, even when it is handed over again.
 */
#include <gtest/gtest.h>

#include "online/OnlineTestSupport.h"
#include "career/Home.h"
#include "core/SaveManager.h"
#include "platform/services/billing/Receipt.h"
#include "platform/storage/SettingsDatabase.h"

namespace kelvard::test {
namespace {

using platform::billing::PurchaseProcessingResult;

TEST(PackTableTest, EachPackIsKnownWithAndWithoutItsSuffix) {
  // The suffix _3 is optional and letter case is ignored, so EPIC_POINTS_G_3 gives 3000. Another
  // suffix such as _4 is not stripped, and a number inside the name, as in epic_points_250, is not
  // read as an amount.
  const struct {
    const char* id;
    std::optional<int> points;
  } cases[] = {{"epic_points_c_3", 800},   {"epic_points_c", 800},     {"epic_points_e_3", 1000},
               {"EPIC_POINTS_G_3", 3000},  {"epic_points_j", 10000},   {"epic_points_k_3", 18000},
               {"epic_points_m", 80000},   {"epic_points_m_4", std::nullopt}, {"epic_points_250", std::nullopt},
               {"", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(PlatformBillingImplementation::PackAmount(c.id), c.points) << c.id;
}

class BillingTest : public StoreTest {
 protected:
  struct Outcome {
    // The id is copied out of the event, so it can be checked after the delivery has returned.
    bool success;
    std::string id;
  };
  void SetUp() override {
    StoreTest::SetUp();
    results_ = std::make_unique<platform::EventSubscription<bool, const std::string&>>(
        Store::OnPurchaseComplete, [this](bool ok, const std::string& id) { outcomes_.push_back({ok, id}); });
  }
  void TearDown() override {
    // The handler writes to outcomes_ through this, so it is dropped before the base class takes
    // the store apart.
    results_.reset();
    StoreTest::TearDown();
  }
  // Reads the live record and not the stored one, so a player must be loaded first.
  std::vector<std::string> Purchases() const { return m_.player->totalStats->purchases; }

  std::vector<Outcome> outcomes_;
  std::unique_ptr<platform::EventSubscription<bool, const std::string&>> results_;
};

TEST_F(BillingTest, TheOfferedPacksBecomeTheStoresList) {
  LoadPlayer();
  // Four offers, two of which drop out: the chest is marked as not on sale and gold_bars is not in
  // the pack table. The pouch and the hoard remain.
  fake_->offered = {Offered("epic_points_c", "Pouch", "€0.99"), Offered("epic_points_g_3", "Chest", "€2.99", false),
                    Offered("gold_bars", "Gold", "€9.99"), Offered("epic_points_k_3", "Hoard", "€12.99")};
  Store& store = MakeStore();
  ASSERT_TRUE(PlatformBillingImplementation::IsInitialized());
  ASSERT_TRUE(fake_->configuration);
  std::vector<std::string> registered;
  for (const auto& d : fake_->configuration->products) registered.push_back(d.StoreId("GooglePlay"));
  // What gets registered is fixed, whatever the service offers: four ids, each in the form with
  // the suffix.
  EXPECT_EQ(registered, (std::vector<std::string>{"epic_points_c_3", "epic_points_g_3", "epic_points_j_3",
                                                  "epic_points_k_3"}));
  ASSERT_TRUE(store.products);
  ASSERT_EQ(store.products->size(), 2u);
  const ProductContainer& pouch = (*store.products)[0];
  EXPECT_EQ(pouch.identifier, "epic_points_c");
  // The amount comes from the pack table, while name and price come from the offer.
  EXPECT_EQ(pouch.amount, 800);
  EXPECT_EQ(pouch.name, "Pouch");
  EXPECT_EQ(pouch.costText, "€0.99");
  EXPECT_EQ(pouch.productClass, ProductContainer::ProductClass::EpicPoints);
  EXPECT_EQ((*store.products)[1].amount, 18000);
  // GetProduct returns a pointer into the list itself, so the addresses can be compared.
  EXPECT_EQ(store.GetProduct("EPIC_POINTS_K_3"), &(*store.products)[1]) << "looked up in any letter case";
  EXPECT_EQ(store.GetProduct("epic_points_g_3"), nullptr);
}

TEST_F(BillingTest, NoPackOnSaleLeavesTheListUnsetAndTheNextOpeningTriesAgain) {
  LoadPlayer();
  // MakeStore makes the first attempt and it fails, which leaves both the list and the initialised
  // state unset.
  fake_->failInitialize = {platform::billing::InitializationFailureReason::PurchasingUnavailable, "offline"};
  Store& store = MakeStore();
  EXPECT_FALSE(store.products);
  EXPECT_FALSE(PlatformBillingImplementation::IsInitialized());
  fake_->failInitialize.reset();
  // The second attempt succeeds, but its one pack is not on sale, so there is still no list.
  fake_->offered = {Offered("epic_points_g_3", "Chest", "€2.99", false)};
  store.Billing->StoreOpen();
  EXPECT_EQ(fake_->initializeCalls, 2);
  EXPECT_FALSE(store.products) << "an empty list is dropped";
  store.Billing->StoreOpen();
  // What stops another attempt is the initialised state, not the list, which is still unset here.
  EXPECT_EQ(fake_->initializeCalls, 2) << "initialised: opening starts nothing";
}

TEST_F(BillingTest, APurchaseStartsOnlyForAnOfferedProductOnceInitialised) {
  LoadPlayer();
  // Holds the service's reply back until AnswerInitialize, which opens a gap in which Buy comes
  // too early.
  fake_->answerAtOnce = false;
  Store& store = MakeStore();
  const ProductContainer chest("epic_points_g_3", "Chest", "€2.99", "", ProductContainer::ProductClass::EpicPoints,
                               ProductContainer::ProductType::Consumable, 3000);
  Store::Buy(chest);
  EXPECT_TRUE(fake_->purchasesStarted.empty()) << "not initialised";
  fake_->AnswerInitialize();
  Store::Buy(chest);
  // This product is built by hand and its id is one the store registers, but the service does not
  // offer it, so no purchase starts.
  Store::Buy(ProductContainer("epic_points_j_3", "Hoard", "", "", ProductContainer::ProductClass::EpicPoints,
                              ProductContainer::ProductType::Consumable, 10000));
  EXPECT_EQ(fake_->purchasesStarted, std::vector<std::string>{"epic_points_g_3"});
  EXPECT_TRUE(store.products);
}

TEST_F(BillingTest, ABoughtPackIsCreditedOnceAndTheCreditIsStoredBeforeItCompletes) {
  LoadPlayer();
  MakeStore();
  const int before = epic();
  EXPECT_EQ(fake_->Deliver(Purchase("epic_points_g_3", "t-1")), PurchaseProcessingResult::Complete);
  EXPECT_EQ(epic(), before + 3000);
  EXPECT_EQ(Purchases(), std::vector<std::string>{"epic_points_g_3"});
  const auto stored = platform::json::Parse(StoredText());
  // Points, transaction id and purchase history are read from one stored text. Points kept without
  // the id would be credited again at the next delivery; an id kept without the points would lose
  // them.
  EXPECT_EQ(stored["playerData"]["epicPoints"], before + 3000);
  EXPECT_EQ(stored["creditedPurchases"], platform::Json::array({"t-1"}));
  EXPECT_EQ(stored["totalStats"]["purchases"], platform::Json::array({"epic_points_g_3"}));
  ASSERT_EQ(outcomes_.size(), 1u);
  EXPECT_TRUE(outcomes_[0].success);
  EXPECT_EQ(outcomes_[0].id, "epic_points_g_3");

  // Handed over again (a crash before the store heard Complete), also after
  // the record is read back from storage: confirmed, credited nothing.
  SaveManager::SetSaveGameTemp(nullptr);
  EXPECT_EQ(fake_->Deliver(Purchase("epic_points_g_3", "t-1")), PurchaseProcessingResult::Complete);
  EXPECT_EQ(epic(), before + 3000);
  EXPECT_EQ(Purchases().size(), 1u);
  EXPECT_EQ(outcomes_.size(), 1u) << "no second success";
}

// A receipt must be present, be signed with the expected key, and name both the product and the
// transaction being delivered. Each case breaks one of these.
TEST_F(BillingTest, AReceiptThatDoesNotVouchForThePurchaseIsNeverCredited) {
  LoadPlayer();
  MakeStore();
  const int before = epic();
  const auto other = platform::billing::NewSigningKey();
  auto unsigned_ = Purchase("epic_points_g_3", "t-4");
  unsigned_.receipt.reset();
  auto wrongTransaction = Purchase("epic_points_g_3", "t-5");
  // Changed after the receipt was made: the receipt speaks of t-5, the purchase of t-6.
  wrongTransaction.transactionId = "t-6";
  const struct {
    const char* what;
    platform::billing::Product purchase;
  } cases[] = {{"signed by another key", Purchase("epic_points_g_3", "t-2", {}, &other.privatePem)},
               {"another product's receipt", Purchase("epic_points_g_3", "t-3", "epic_points_c_3")},
               {"no receipt", unsigned_},
               {"another transaction's receipt", wrongTransaction}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    outcomes_.clear();
    // A refused purchase is left open with the service and reported to the player as failed,
    // unlike one that merely waits for a save.
    EXPECT_EQ(fake_->Deliver(c.purchase), PurchaseProcessingResult::Pending);
    EXPECT_EQ(epic(), before);
    EXPECT_TRUE(Purchases().empty());
    ASSERT_EQ(outcomes_.size(), 1u);
    EXPECT_FALSE(outcomes_[0].success);
  }
  EXPECT_TRUE(SaveManager::LocalSave()->creditedPurchases.empty());
  EXPECT_TRUE(fake_->confirmed.empty());
  // The event is looked for in debug builds only. Four refusals leave a single record, the one for
  // missing receipt data, with the product's title in it.
  if (platform::Debug::isDebugBuild()) {
    const auto recorded = platform::Analytics::Recorded();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_NE(recorded[0].find("Purchase without receipt data"), std::string::npos);
    EXPECT_NE(recorded[0].find("\"Title\":\"Chest\""), std::string::npos);
  }
}

TEST_F(BillingTest, ADeliveryOfAProductNotInTheListWaits) {
  LoadPlayer();
  MakeStore();
  const int before = epic();
  // The pack table knows this pack, but the store's list does not hold it. The purchase stays
  // open, and no failure is reported either.
  EXPECT_EQ(fake_->Deliver(Purchase("epic_points_m_3", "t-7")), PurchaseProcessingResult::Pending);
  EXPECT_EQ(epic(), before);
  EXPECT_TRUE(outcomes_.empty()) << "neither a success nor a credit";
}

TEST_F(BillingTest, APurchaseBeforeTheSaveIsLoadedIsCreditedAtTheNextRegionSceneAndThenConfirmed) {
  // Managers exist but no save is loaded, so there is nowhere to put the points yet.
  m_ = MakeManagers();  // not loaded yet
  MakeStore();
  EXPECT_EQ(fake_->Deliver(Purchase("epic_points_c_3", "t-8")), PurchaseProcessingResult::Pending);
  EXPECT_TRUE(outcomes_.empty());
  EXPECT_EQ(fake_->Deliver(Purchase("epic_points_c_3", "t-8")), PurchaseProcessingResult::Pending)
      << "handed over again meanwhile: still one credit waiting";
  Player::Load();
  FinishSplash();
  // Taken after loading and the splash: had the credit come during those, before would already
  // include it and the check for 800 more would fail.
  const int before = epic();
  Home::OnLoadHome.Raise();
  EXPECT_EQ(epic(), before + 800);
  EXPECT_EQ(fake_->confirmed, std::vector<std::string>{"t-8"});
  ASSERT_EQ(outcomes_.size(), 1u);
  EXPECT_TRUE(outcomes_[0].success);
  Home::OnLoadHome.Raise();
  EXPECT_EQ(epic(), before + 800) << "the deferred credit runs once";
}

// The settings store refuses every write of a value, as a full disk would.
class RefusedWrites {
 public:
  // A temporary trigger belongs to this database connection and is not written to the file. ABORT
  // makes the insert fail and undoes it, while reads go on working.
  RefusedWrites() {
    platform::SettingsDatabase::Instance().Run(
        "CREATE TEMP TRIGGER refuse_writes BEFORE INSERT ON encrypted_settings BEGIN SELECT RAISE(ABORT, 'disk is "
        "full'); END");
  }
  ~RefusedWrites() { platform::SettingsDatabase::Instance().Run("DROP TRIGGER IF EXISTS temp.refuse_writes"); }
  RefusedWrites(const RefusedWrites&) = delete;
  RefusedWrites& operator=(const RefusedWrites&) = delete;
};

TEST_F(BillingTest, ACreditWhoseSaveFailsStaysPendingUntilALaterSaveStoresIt) {
  LoadPlayer();
  MakeStore();
  const int before = epic();
  {
    // The inner block sets how long the disk is full: the trigger is dropped at its closing brace,
    // before the next region scene.
    RefusedWrites full;
    EXPECT_EQ(fake_->Deliver(Purchase("epic_points_g_3", "t-9")), PurchaseProcessingResult::Pending);
    EXPECT_EQ(epic(), before + 3000) << "credited in the live save";
    EXPECT_TRUE(outcomes_.empty()) << "no success before the credit is kept";
    EXPECT_TRUE(fake_->confirmed.empty());
    // The live save has the points but the stored one does not, and it is the stored one that
    // decides whether the purchase may end.
    EXPECT_FALSE(ProductContainer::IsCreditStored("t-9"));
    // Handed over again while the disk is still full: the same credit, not a second one.
    EXPECT_EQ(fake_->Deliver(Purchase("epic_points_g_3", "t-9")), PurchaseProcessingResult::Pending);
    EXPECT_EQ(epic(), before + 3000);
  }
  // The next region scene saves again; that save holds the credit and ends the purchase.
  Home::OnLoadHome.Raise();
  EXPECT_TRUE(ProductContainer::IsCreditStored("t-9"));
  EXPECT_EQ(fake_->confirmed, std::vector<std::string>{"t-9"});
  ASSERT_EQ(outcomes_.size(), 1u);
  EXPECT_TRUE(outcomes_[0].success);
  // Two refused deliveries and one later save still add up to 3000 once.
  EXPECT_EQ(epic(), before + 3000);
  EXPECT_EQ(Purchases(), std::vector<std::string>{"epic_points_g_3"});
  const auto stored = platform::json::Parse(StoredText());
  EXPECT_EQ(stored["playerData"]["epicPoints"], before + 3000);
  EXPECT_EQ(stored["creditedPurchases"], platform::Json::array({"t-9"}));
  Home::OnLoadHome.Raise();
  EXPECT_EQ(fake_->confirmed.size(), 1u) << "confirmed once";
  EXPECT_EQ(outcomes_.size(), 1u);
}

TEST_F(BillingTest, APendingCreditWaitsForTheSaveThatCanStoreIt) {
  LoadPlayer();
  MakeStore();
  // Held by pointer so that the disk can be freed in the middle of the test, between two region
  // scenes.
  auto full = std::make_unique<RefusedWrites>();
  EXPECT_EQ(fake_->Deliver(Purchase("epic_points_c_3", "t-10")), PurchaseProcessingResult::Pending);
  // A region scene while the disk is still full: the purchase stays open.
  Home::OnLoadHome.Raise();
  // The scene tried to save and was refused. Confirming now would end a purchase whose credit
  // could still be lost.
  EXPECT_TRUE(fake_->confirmed.empty());
  EXPECT_TRUE(outcomes_.empty());
  full.reset();
  Home::OnLoadHome.Raise();
  EXPECT_EQ(fake_->confirmed, std::vector<std::string>{"t-10"});
  ASSERT_EQ(outcomes_.size(), 1u);
  EXPECT_TRUE(outcomes_[0].success);
}

TEST_F(BillingTest, AFailedPurchaseIsReportedWithItsReason) {
  LoadPlayer();
  Store& store = MakeStore();
  // Set first, so that the false at the end shows the failure itself released the waiting state.
  store.SetWaiting(true);
  fake_->Fail(Offered("epic_points_g_3", "Chest", "€2.99"), platform::billing::PurchaseFailureReason::UserCancelled);
  ASSERT_EQ(outcomes_.size(), 1u);
  EXPECT_FALSE(outcomes_[0].success);
  EXPECT_EQ(outcomes_[0].id, "epic_points_g_3");
  EXPECT_FALSE(store.isWaiting());
}

TEST_F(BillingTest, ASilverProductAddsExactlyItsAmount) {
  LoadPlayer();
  const auto career = Player::GetCareerData();
  const int before = career->money;
  // Activate is called directly, with no store or receipt involved. Silver goes to the career's
  // money, and no entry is added to the purchase history, as a points pack would do.
  ProductContainer("silver_pile", "Silver", "", "", ProductContainer::ProductClass::SilverCoins,
                   ProductContainer::ProductType::Consumable, 700)
      .Activate();
  EXPECT_EQ(career->money, before + 700);
  EXPECT_TRUE(Purchases().empty());
}

}  // namespace
}  // namespace kelvard::test
