#pragma once

namespace kelvard {

class ProductContainer;

// A purchase back end as the store facade reaches it.
class IBillingImplementation {
 public:
  virtual ~IBillingImplementation() = default;
  virtual void StoreStarted() = 0;
  virtual void StoreEnabled() = 0;
  virtual void StoreDisabled() = 0;
  virtual void StoreOpen() = 0;
  virtual void PurchaseProduct(const ProductContainer& product) = 0;
  virtual void ApplicationQuitting() = 0;
  virtual void ApplicationPaused(bool paused) = 0;
};

}  // namespace kelvard
