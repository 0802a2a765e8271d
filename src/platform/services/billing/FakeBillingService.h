#pragma once

// A purchase service for tests: the test says which products it offers,
// whether initialisation fails, and hands over purchases with whatever
// receipt it likes; the fake records what the game asked and confirmed.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/billing/Billing.h"

namespace platform::billing {

class FakeBillingService : public IPurchaseService,
                           public IStoreController,
                           public IExtensionProvider,
                           public std::enable_shared_from_this<FakeBillingService> {
 public:
  // ---- what the test scripts ----
  std::vector<Product> offered;
  std::optional<std::pair<InitializationFailureReason, std::string>> failInitialize;
  // Whether Initialize answers at once (else the test calls AnswerInitialize).
  bool answerAtOnce = true;

  // ---- what the game did ----
  int initializeCalls = 0;
  std::optional<PurchaseConfiguration> configuration;
  std::vector<std::string> purchasesStarted;  // store-specific ids
  std::vector<std::string> confirmed;         // transaction ids

  void Initialize(const PurchaseConfiguration& configuration, std::weak_ptr<IStoreListener> listener) override;
  void AnswerInitialize();

  std::vector<Product> products() const override { return offered; }
  std::optional<Product> WithStoreSpecificId(std::string_view id) const override;
  std::optional<Product> WithId(std::string_view id) const override;
  void InitiatePurchase(const Product& product) override;
  void ConfirmPendingPurchase(const Product& product) override;

  // Hands a purchase to the game as the store would; nullopt without a listener.
  std::optional<PurchaseProcessingResult> Deliver(Product purchased);
  void Fail(const Product& product, PurchaseFailureReason reason);
  std::shared_ptr<IStoreListener> listener() const { return listener_.lock(); }

 private:
  std::weak_ptr<IStoreListener> listener_;
};

}  // namespace platform::billing
