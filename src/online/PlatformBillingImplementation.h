#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "online/IBillingImplementation.h"
#include "online/ProductContainer.h"
#include "platform/services/billing/Billing.h"

namespace kelvard {

// The purchase back end over the platform's purchase service: registers the
// epic-point packs, turns the offered products into the store's list, starts
// purchases and credits each purchase the service hands over, once, and only
// with a receipt of the store's own.
class PlatformBillingImplementation : public IBillingImplementation {
 public:
  static constexpr std::array<std::string_view, 4> productIds{"epic_points_c_3", "epic_points_g_3",
                                                              "epic_points_j_3", "epic_points_k_3"};

  // The epic points of a pack by its store id in any letter case, with or
  // without the suffix "_3"; none for an id that is no pack.
  static std::optional<int> PackAmount(std::string_view storeId);

  PlatformBillingImplementation();

  static bool IsInitialized();
  void Initialize();

  void StoreStarted() override {}
  void StoreEnabled() override {}
  void StoreDisabled() override {}
  void StoreOpen() override;
  void PurchaseProduct(const ProductContainer& product) override;
  void ApplicationQuitting() override {}
  void ApplicationPaused(bool /*paused*/) override {}

  // The service's listener, shared by every back end of the run.
  class Listener;
  static std::shared_ptr<Listener> SharedListener();
  // Forgets the controller and the purchases under way (a new run, tests).
  static void Reset();
};

class PlatformBillingImplementation::Listener : public platform::billing::IStoreListener {
 public:
  void OnInitialized(std::shared_ptr<platform::billing::IStoreController> controller,
                     std::shared_ptr<platform::billing::IExtensionProvider> extensions) override;
  void OnInitializeFailed(platform::billing::InitializationFailureReason reason, const std::string& message) override;
  platform::billing::PurchaseProcessingResult ProcessPurchase(const platform::billing::Product& purchased) override;
  void OnPurchaseFailed(const platform::billing::Product& product,
                        platform::billing::PurchaseFailureReason reason) override;
  void OnPurchaseFailed(const platform::billing::Product& product,
                        const platform::billing::PurchaseFailureDescription& description) override;

  bool IsInitialized() const { return controller_ && extensions_; }
  const std::shared_ptr<platform::billing::IStoreController>& controller() const { return controller_; }

 private:
  friend class PlatformBillingImplementation;
  bool ReceiptVerifies(const platform::billing::Product& purchased) const;
  std::optional<ProductContainer> StoreProduct(const std::string& id) const;
  void OnCredited(const ProductContainer& product, const platform::billing::Product& purchased, bool stored,
                  bool confirm);
  void ReportSale(const ProductContainer& product, const platform::billing::Product& purchased) const;

  std::shared_ptr<platform::billing::IStoreController> controller_;
  std::shared_ptr<platform::billing::IExtensionProvider> extensions_;
  // The products of the last successful initialisation.
  std::vector<ProductContainer> products_;
  // Purchases being credited or waiting for their save: a delivery of one of
  // them again is left pending, so nothing is credited twice.
  std::vector<std::string> inFlight_;
};

}  // namespace kelvard
