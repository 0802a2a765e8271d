/*
 * Names failure reasons, resolves product ids per store and holds the one purchase service of the
 * process. The service is made on first request and shared until replaced, with a mutex guarding
 * each access to the slot.
 */
#include "platform/services/billing/Billing.h"

#include <array>
#include <mutex>
#include <utility>

#include "platform/services/billing/SandboxStore.h"

namespace platform::billing {

std::string_view ToString(InitializationFailureReason reason) {
  static constexpr std::array<std::string_view, 3> kNames{"PurchasingUnavailable", "NoProductsAvailable",
                                                          "AppNotKnown"};
  // The names must stay in the enum's order. A negative value becomes a huge index, so it too ends
  // as "Unknown".
  const auto i = static_cast<std::size_t>(reason);
  return i < kNames.size() ? kNames[i] : "Unknown";
}

std::string_view ToString(PurchaseFailureReason reason) {
  static constexpr std::array<std::string_view, 8> kNames{
      "PurchasingUnavailable", "ExistingPurchasePending", "ProductUnavailable", "SignatureInvalid",
      "UserCancelled",         "PaymentDeclined",         "DuplicateTransaction", "Unknown"};
  const auto i = static_cast<std::size_t>(reason);
  return i < kNames.size() ? kNames[i] : "Unknown";
}

std::string ProductDefinition::StoreId(std::string_view store) const {
  const auto it = storeIds.find(std::string(store));
  // With an id given for store "a" only, asking for "b" returns the definition id.
  return it != storeIds.end() ? it->second : id;
}

void PurchaseConfiguration::AddProduct(std::string id, ProductType type, std::map<std::string, std::string> storeIds) {
  products.push_back(ProductDefinition{std::move(id), type, std::move(storeIds)});
}

namespace {
std::mutex& ServiceMutex() {
  static std::mutex mutex;
  return mutex;
}
std::shared_ptr<IPurchaseService>& ServiceSlot() {
  static std::shared_ptr<IPurchaseService> service;
  return service;
}
}  // namespace

std::shared_ptr<IPurchaseService> PurchaseService::Current() {
  std::lock_guard lock(ServiceMutex());
  auto& slot = ServiceSlot();
  // Checked and filled under the lock, so two first callers get the same store.
  if (!slot) slot = std::make_shared<SandboxStore>();
  return slot;
}

void PurchaseService::SetCurrent(std::shared_ptr<IPurchaseService> service) {
  std::lock_guard lock(ServiceMutex());
  // Callers that already hold the old service keep it alive; only later Current calls see the
  // change.
  ServiceSlot() = std::move(service);
}

}  // namespace platform::billing
