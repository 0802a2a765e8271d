/*
 * Gives store tests a fake purchase service, a signing key whose public half is in the config, and
 * helpers that build offers and signed purchases. Set-up installs the fake and two offers; a test
 * then loads a player if it needs one, makes the store and hands it purchases. The billing
 * implementation keeps state between tests, so it is reset at both ends.
 */
#pragma once

#include <memory>
#include <string>

#include "core/CoreTestSupport.h"
#include "online/PlatformBillingImplementation.h"
#include "online/Store.h"
#include "platform/os/Config.h"
#include "platform/services/Analytics.h"
#include "platform/services/billing/FakeBillingService.h"
#include "platform/services/billing/Receipt.h"

namespace kelvard::test {

// A loaded player, a "Store" object and the fake purchase service with a key
// whose public half the game trusts.
class StoreTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    platform::billing::PurchaseService::SetCurrent(fake_);
    PlatformBillingImplementation::Reset();
    platform::Analytics::Clear();
    // Must follow the base set-up, which resets the config. Receipts signed with key_ verify
    // against this half.
    platform::Config::Current().Set("billingPublicKey", key_.publicPem);
    fake_->offered = {Offered("epic_points_c_3", "Pouch", "€0.99"), Offered("epic_points_g_3", "Chest", "€2.99")};
  }
  void TearDown() override {
    // Reset while the fake is still current, and only then is the fake withdrawn.
    PlatformBillingImplementation::Reset();
    platform::billing::PurchaseService::SetCurrent(nullptr);
    CoreTest::TearDown();
  }

  void LoadPlayer() {
    m_ = MakeManagers();
    Player::Load();
    FinishSplash();
  }
  // The store is made on demand, so a test can change the offers or load the player beforehand.
  Store& MakeStore() {
    auto& object = platform::GameObject::Create("Store");
    return object.AddComponent<Store>();
  }

  static platform::billing::Product Offered(const std::string& id, const std::string& title, const std::string& price,
                                            bool available = true) {
    platform::billing::Product p;
    p.definitionId = id;
    p.storeSpecificId = id;
    p.availableToPurchase = available;
    p.metadata.localizedTitle = title;
    p.metadata.localizedPriceString = price;
    p.metadata.localizedDescription = title + " of epic points";
    p.metadata.isoCurrencyCode = "EUR";
    p.metadata.localizedPrice = 2.99;
    return p;
  }
  // A purchase as the store hands it over, with a receipt signed by the key
  // for the product and transaction given (by default its own).
  platform::billing::Product Purchase(const std::string& id, const std::string& transaction,
                                      const std::string& receiptProduct = {}, const std::string* privatePem = nullptr) {
    auto p = Offered(id, "Chest", "€2.99");
    p.transactionId = transaction;
    // By default the receipt matches the purchase. Naming another product gives a validly signed
    // receipt for the wrong item, and another private key gives one that the configured public key
    // does not confirm.
    p.receipt = platform::billing::SignReceipt(
        {receiptProduct.empty() ? id : receiptProduct, transaction, "2026-12-28T03:00:00Z", "Purchased"},
        privatePem ? *privatePem : key_.privatePem);
    return p;
  }
  // Needs LoadPlayer first, as there is no player to read before it.
  int epic() const { return m_.player->playerData->epicPoints; }

  std::shared_ptr<platform::billing::FakeBillingService> fake_ =
      std::make_shared<platform::billing::FakeBillingService>();
  // A new pair for each test, so a receipt signed in one test is worthless in another.
  platform::billing::SigningKey key_ = platform::billing::NewSigningKey();
  Managers m_;
};

}  // namespace kelvard::test
