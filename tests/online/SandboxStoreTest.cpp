/*
 * Drives the sandbox store through whole purchases: a start reads a small catalogue from a
 * temporary folder, a purchase opens a service sheet, and pressing one of its buttons decides the
 * outcome. Results reach the tests through a recording listener, the ledger and the signed
 * receipt. Starting is asynchronous, so the main-thread dispatcher has to be pumped before a
 * controller exists. Restarts are played by building a second store on the same folder, which is
 * how purchases and the signing key are shown to outlive the first one. The last test checks
 * receipt signing alone, without a store.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/json/Json.h"
#include "platform/os/Config.h"
#include "platform/os/Dispatcher.h"
#include "platform/services/ServiceSheet.h"
#include "platform/services/billing/Receipt.h"
#include "platform/services/billing/SandboxStore.h"
#include "support/TestEngine.h"

namespace platform::billing {
namespace {

// Records what the store tells the game and answers as the test says.
class RecordingListener : public IStoreListener {
 public:
  std::shared_ptr<IStoreController> controller;
  std::vector<std::string> failures;
  std::vector<Product> processed;
  // Returned from each ProcessPurchase call, so a test has to set it before the purchase arrives.
  // Complete leaves the ledger entry "confirmed"; Pending leaves it "pending" and the purchase is
  // handed over again at the next start.
  PurchaseProcessingResult answer = PurchaseProcessingResult::Complete;

  void OnInitialized(std::shared_ptr<IStoreController> c, std::shared_ptr<IExtensionProvider>) override {
    controller = std::move(c);
  }
  void OnInitializeFailed(InitializationFailureReason reason, const std::string&) override {
    failures.emplace_back(ToString(reason));
  }
  PurchaseProcessingResult ProcessPurchase(const Product& purchased) override {
    // Stores a copy, so the receipt and transaction id can still be compared after the store that
    // delivered them has been dropped.
    processed.push_back(purchased);
    return answer;
  }
  void OnPurchaseFailed(const Product&, PurchaseFailureReason reason) override { failures.emplace_back(ToString(reason)); }
  void OnPurchaseFailed(const Product&, const PurchaseFailureDescription&) override {}
};

class SandboxStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Config::SetCurrent(Config{});
    ::unsetenv("KELVARD_OFFLINE");
    // The dispatcher queue and the service sheet are reached through static calls and outlive a
    // single test, so both are emptied before and after each one. A callback or sheet left over
    // would otherwise show up in the next test.
    MainThreadDispatcher::Clear();
    ServiceSheet::Clear();
    std::ofstream(folder_.path() / "catalogue.json") << R"({"products":[
      {"id":"epic_points_c_3","title":"Pouch","description":"800","price":"€0.99","amount":0.99,"currency":"EUR","onSale":true},
      {"id":"epic_points_g_3","title":"Chest","description":"3000","price":"€2.99","amount":2.99,"currency":"EUR","onSale":true},
      {"id":"epic_points_m_3","title":"Treasury","description":"80000","price":"€49.99","amount":49.99,"currency":"EUR","onSale":false}]})";
  }
  void TearDown() override {
    ServiceSheet::Clear();
    MainThreadDispatcher::Clear();
    ::unsetenv("KELVARD_OFFLINE");
  }

  // Builds a store on the fixture's folder, initializes it and pumps the dispatcher once so that
  // the answer arrives. Each call needs a fresh listener: one that already holds a controller
  // would fail the check made before the pump. A second call in the same test acts as a restart,
  // because catalogue and billing folder are the same.
  std::shared_ptr<SandboxStore> Started(const std::shared_ptr<RecordingListener>& listener) {
    auto store = std::make_shared<SandboxStore>(folder_.path() / "catalogue.json", folder_.path() / "billing");
    PurchaseConfiguration configuration;
    // The order matters, since tests read the products by position: 0 and 1 are on sale, 2 is in
    // the catalogue but not on sale, and 3 has no catalogue entry at all.
    for (const char* id : {"epic_points_c_3", "epic_points_g_3", "epic_points_m_3", "epic_points_k_3"}) {
      configuration.AddProduct(id, ProductType::Consumable, {{"GooglePlay", id}});
    }
    store->Initialize(configuration, listener);
    EXPECT_FALSE(listener->controller) << "the answer comes on a later frame";
    MainThreadDispatcher::RunPending();
    return store;
  }

  // Needs a listener whose start succeeded, because the controller is dereferenced unchecked, and
  // an id that Started configured.
  Product Offered(const RecordingListener& listener, const std::string& id) {
    return listener.controller->WithStoreSpecificId(id).value();
  }

  kelvard::test::TempDir folder_;
};

TEST_F(SandboxStoreTest, OffersItsCatalogueAndPublishesItsKey) {
  auto listener = std::make_shared<RecordingListener>();
  auto store = Started(listener);
  ASSERT_TRUE(listener->controller);
  const auto products = listener->controller->products();
  // All four configured products are listed, including the one the catalogue lacks; availability
  // is a flag on the product, not a reason to leave it out.
  ASSERT_EQ(products.size(), 4u);
  EXPECT_TRUE(products[0].availableToPurchase);
  EXPECT_EQ(products[1].metadata.localizedTitle, "Chest");
  EXPECT_EQ(products[1].metadata.localizedPriceString, "€2.99");
  EXPECT_FALSE(products[2].availableToPurchase) << "in the catalogue, not on sale";
  EXPECT_FALSE(products[3].availableToPurchase) << "not in the catalogue";
  // The store puts its public key in the current Config while starting, so code that verifies
  // receipts can read it there without knowing the store.
  EXPECT_EQ(Config::Current().Get("billingPublicKey"), store->PublicKeyPem());
  EXPECT_NE(store->PublicKeyPem().find("PUBLIC KEY"), std::string::npos);
}

TEST_F(SandboxStoreTest, OfflineItCannotStart) {
  ::setenv("KELVARD_OFFLINE", "1", 1);
  auto listener = std::make_shared<RecordingListener>();
  // The returned store is dropped at once; only what the listener heard matters here. A failed
  // start gives a reason and no controller.
  Started(listener);
  EXPECT_FALSE(listener->controller);
  EXPECT_EQ(listener->failures, std::vector<std::string>{"PurchasingUnavailable"});
}

TEST_F(SandboxStoreTest, BuyHandsOverASignedReceiptAndAPendingPurchaseComesBack) {
  auto listener = std::make_shared<RecordingListener>();
  listener->answer = PurchaseProcessingResult::Pending;
  auto store = Started(listener);
  listener->controller->InitiatePurchase(Offered(*listener, "epic_points_g_3"));
  ASSERT_EQ(ServiceSheet::CurrentTitle(), "Sandbox store");
  EXPECT_EQ(ServiceSheet::CurrentButtons(), (std::vector<std::string>{"Buy", "Cancel", "Decline", "Buy later"}));
  // The first sheet is still open at this point. The second request fails at once and leaves that
  // sheet in place, so the "Buy" pressed below still buys epic_points_g_3.
  listener->controller->InitiatePurchase(Offered(*listener, "epic_points_c_3"));
  EXPECT_EQ(listener->failures, std::vector<std::string>{"ExistingPurchasePending"}) << "one purchase at a time";
  ASSERT_TRUE(ServiceSheet::Press("Buy"));
  ASSERT_EQ(listener->processed.size(), 1u);
  const Product bought = listener->processed[0];
  ASSERT_TRUE(bought.hasReceipt());
  // The payload is read only after the signature has been checked against the store's key, and it
  // has to name the same product and transaction as the delivered purchase.
  const auto payload = VerifyReceipt(*bought.receipt, store->PublicKeyPem());
  ASSERT_TRUE(payload);
  EXPECT_EQ(payload->product, "epic_points_g_3");
  EXPECT_EQ(payload->transactionId, bought.transactionId);
  ASSERT_EQ(store->Ledger().size(), 1u);
  EXPECT_EQ(store->Ledger()[0].state, "pending");

  // The next start hands the unconfirmed purchase over again, with the same key.
  store.reset();
  auto again = std::make_shared<RecordingListener>();
  auto restarted = Started(again);
  ASSERT_EQ(again->processed.size(), 1u);
  EXPECT_EQ(again->processed[0].transactionId, bought.transactionId);
  EXPECT_TRUE(VerifyReceipt(*again->processed[0].receipt, restarted->PublicKeyPem()));
  EXPECT_EQ(restarted->Ledger()[0].state, "confirmed") << "answered Complete this time";
  restarted.reset();
  auto third = std::make_shared<RecordingListener>();
  Started(third);
  EXPECT_TRUE(third->processed.empty()) << "a confirmed purchase is not handed over again";
}

TEST_F(SandboxStoreTest, CancelAndDeclineChargeNothing) {
  // Both rounds use the same billing folder, so the empty ledger in the second round also shows
  // that the first left nothing behind. Deduction turns the literals into const char*, giving both
  // pairs one type, as a braced loop list requires.
  for (const auto& [button, reason] : {std::pair{"Cancel", "UserCancelled"}, std::pair{"Decline", "PaymentDeclined"}}) {
    SCOPED_TRACE(button);
    auto listener = std::make_shared<RecordingListener>();
    auto store = Started(listener);
    listener->controller->InitiatePurchase(Offered(*listener, "epic_points_c_3"));
    ASSERT_TRUE(ServiceSheet::Press(button));
    EXPECT_EQ(listener->failures, std::vector<std::string>{reason});
    EXPECT_TRUE(listener->processed.empty());
    EXPECT_TRUE(store->Ledger().empty());
  }
}

TEST_F(SandboxStoreTest, APurchaseApprovedLaterArrivesAfterItsDelayOrAtTheNextStart) {
  auto listener = std::make_shared<RecordingListener>();
  auto store = Started(listener);
  store->SetLaterDelay(std::chrono::milliseconds(20));
  listener->controller->InitiatePurchase(Offered(*listener, "epic_points_c_3"));
  ASSERT_TRUE(ServiceSheet::Press("Buy later"));
  EXPECT_TRUE(listener->processed.empty());
  // The delayed purchase is delivered through the dispatcher, so the loop has to pump it as well
  // as sleep. It ends at the first delivery; 200 rounds of 5 ms give the 20 ms delay at least a
  // second before the test fails.
  for (int i = 0; i < 200 && listener->processed.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    MainThreadDispatcher::RunPending();
  }
  ASSERT_EQ(listener->processed.size(), 1u);
  EXPECT_EQ(store->Ledger()[0].state, "confirmed");

  // Approved later, then the game quits before the delay: the next start delivers it.
  listener->controller->InitiatePurchase(Offered(*listener, "epic_points_g_3"));
  // Set before the button is pressed. An hour is far longer than the test runs, so the delivery
  // seen below can only come from the restart.
  store->SetLaterDelay(std::chrono::hours(1));
  ASSERT_TRUE(ServiceSheet::Press("Buy later"));
  store.reset();
  auto again = std::make_shared<RecordingListener>();
  Started(again);
  ASSERT_EQ(again->processed.size(), 1u);
  EXPECT_EQ(again->processed[0].storeSpecificId, "epic_points_g_3");
}

TEST_F(SandboxStoreTest, AProductNotOnSaleIsRefused) {
  auto listener = std::make_shared<RecordingListener>();
  auto store = Started(listener);
  listener->controller->InitiatePurchase(Offered(*listener, "epic_points_m_3"));
  // The refusal comes before any sheet is opened, and the listener hears of it without the
  // dispatcher being pumped.
  EXPECT_FALSE(ServiceSheet::CurrentTitle());
  EXPECT_EQ(listener->failures, std::vector<std::string>{"ProductUnavailable"});
}

// Verification has to fail for another key, for altered content, for text that is no receipt and
// for an empty key. The public key can also be derived again from the private one.
TEST(ReceiptTest, OnlyAnUnchangedReceiptOfTheKeyVerifies) {
  const SigningKey key = NewSigningKey();
  const SigningKey other = NewSigningKey();
  const auto receipt = SignReceipt({"epic_points_g_3", "t-1", "2026-12-28T03:00:00Z", "Purchased"}, key.privatePem);
  ASSERT_TRUE(receipt);
  EXPECT_TRUE(VerifyReceipt(*receipt, key.publicPem));
  EXPECT_FALSE(VerifyReceipt(*receipt, other.publicPem));
  std::string changed = *receipt;
  // Swaps one product id for another of the same 15 characters, so only the content differs and
  // not the length. This relies on the id standing in the receipt as plain text: if find returned
  // npos, replace would throw.
  changed.replace(changed.find("epic_points_g_3"), 15, "epic_points_m_3");
  EXPECT_FALSE(VerifyReceipt(changed, key.publicPem));
  EXPECT_FALSE(VerifyReceipt("not a receipt", key.publicPem));
  EXPECT_FALSE(VerifyReceipt(*receipt, "")) << "no key, no verified receipt";
  EXPECT_EQ(PublicPemOf(key.privatePem), key.publicPem);
}

}  // namespace
}  // namespace platform::billing
