/*
 * Answers the game through the listener kept by Initialize, within the call itself and with no
 * queue or sheet in between. The listener is held weakly, so once the game drops it Deliver
 * returns nullopt and the other answers do nothing. One object serves as service, controller and
 * extension provider.
 */
#include "platform/services/billing/FakeBillingService.h"

namespace platform::billing {

void FakeBillingService::Initialize(const PurchaseConfiguration& config, std::weak_ptr<IStoreListener> listener) {
  ++initializeCalls;
  configuration = config;
  listener_ = std::move(listener);
  if (answerAtOnce) AnswerInitialize();
}

void FakeBillingService::AnswerInitialize() {
  const auto target = listener_.lock();
  if (!target) return;
  if (failInitialize) {
    target->OnInitializeFailed(failInitialize->first, failInitialize->second);
    return;
  }
  // shared_from_this throws std::bad_weak_ptr unless a std::shared_ptr owns the fake, so tests
  // have to create it with std::make_shared or the like.
  auto self = shared_from_this();
  target->OnInitialized(self, self);
}

std::optional<Product> FakeBillingService::WithStoreSpecificId(std::string_view id) const {
  for (const auto& p : offered) {
    if (p.storeSpecificId == id) return p;
  }
  return std::nullopt;
}

std::optional<Product> FakeBillingService::WithId(std::string_view id) const {
  for (const auto& p : offered) {
    if (p.definitionId == id) return p;
  }
  return std::nullopt;
}

void FakeBillingService::InitiatePurchase(const Product& product) { purchasesStarted.push_back(product.storeSpecificId); }

void FakeBillingService::ConfirmPendingPurchase(const Product& product) { confirmed.push_back(product.transactionId); }

std::optional<PurchaseProcessingResult> FakeBillingService::Deliver(Product purchased) {
  const auto target = listener_.lock();
  if (!target) return std::nullopt;
  const auto result = target->ProcessPurchase(purchased);
  // Any other result leaves the transaction out of confirmed until the game calls
  // ConfirmPendingPurchase.
  if (result == PurchaseProcessingResult::Complete) confirmed.push_back(purchased.transactionId);
  return result;
}

void FakeBillingService::Fail(const Product& product, PurchaseFailureReason reason) {
  if (const auto target = listener_.lock()) target->OnPurchaseFailed(product, reason);
}

}  // namespace platform::billing
