#pragma once

// The in-app purchase service as a phone platform offers it: initialise with
// the product ids, read the products with their metadata, availability and
// receipt, start a purchase, and answer each processed purchase Complete or
// Pending (a pending one is handed over again until it is confirmed). Every
// answer reaches the listener on the main thread.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::billing {

enum class ProductType { Consumable = 0, NonConsumable = 1, Subscription = 2 };
enum class InitializationFailureReason { PurchasingUnavailable = 0, NoProductsAvailable = 1, AppNotKnown = 2 };
enum class PurchaseFailureReason {
  PurchasingUnavailable = 0,
  ExistingPurchasePending = 1,
  ProductUnavailable = 2,
  SignatureInvalid = 3,
  UserCancelled = 4,
  PaymentDeclined = 5,
  DuplicateTransaction = 6,
  Unknown = 7,
};
enum class PurchaseProcessingResult { Complete = 0, Pending = 1 };

std::string_view ToString(InitializationFailureReason reason);
std::string_view ToString(PurchaseFailureReason reason);

struct ProductMetadata {
  std::string localizedPriceString;
  std::string localizedTitle;
  std::string localizedDescription;
  std::string isoCurrencyCode;
  double localizedPrice = 0.0;
};

struct Product {
  std::string definitionId;
  std::string storeSpecificId;
  ProductType type = ProductType::Consumable;
  bool availableToPurchase = false;
  ProductMetadata metadata;
  // Set on a product handed over for processing: the purchase it stands for.
  std::string transactionId;
  std::optional<std::string> receipt;
  bool hasReceipt() const { return receipt.has_value(); }
};

struct ProductDefinition {
  std::string id;
  ProductType type = ProductType::Consumable;
  // The product's id at each named store; the definition id where none is given.
  std::map<std::string, std::string> storeIds;
  std::string StoreId(std::string_view store) const;
};

struct PurchaseConfiguration {
  std::vector<ProductDefinition> products;
  void AddProduct(std::string id, ProductType type, std::map<std::string, std::string> storeIds = {});
};

struct PurchaseFailureDescription {
  std::string productId;
  PurchaseFailureReason reason = PurchaseFailureReason::Unknown;
  std::string message;
};

class IStoreController {
 public:
  virtual ~IStoreController() = default;
  virtual std::vector<Product> products() const = 0;
  virtual std::optional<Product> WithStoreSpecificId(std::string_view id) const = 0;
  virtual std::optional<Product> WithId(std::string_view id) const = 0;
  virtual void InitiatePurchase(const Product& product) = 0;
  // Ends a purchase that was answered Pending once its credit is kept.
  virtual void ConfirmPendingPurchase(const Product& product) = 0;
};

// What a store adds beyond the controller; the sandbox adds nothing.
class IExtensionProvider {
 public:
  virtual ~IExtensionProvider() = default;
};

class IStoreListener {
 public:
  virtual ~IStoreListener() = default;
  virtual void OnInitialized(std::shared_ptr<IStoreController> controller,
                             std::shared_ptr<IExtensionProvider> extensions) = 0;
  virtual void OnInitializeFailed(InitializationFailureReason reason, const std::string& message) = 0;
  virtual PurchaseProcessingResult ProcessPurchase(const Product& purchased) = 0;
  virtual void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) = 0;
  virtual void OnPurchaseFailed(const Product& product, const PurchaseFailureDescription& description) = 0;
};

class IPurchaseService {
 public:
  virtual ~IPurchaseService() = default;
  // Answers the listener later, on the main thread. The listener is held
  // weakly: one that is gone is not called.
  virtual void Initialize(const PurchaseConfiguration& configuration, std::weak_ptr<IStoreListener> listener) = 0;
};

// The purchase service in force: the sandbox store unless a test put another.
class PurchaseService {
 public:
  static std::shared_ptr<IPurchaseService> Current();
  // Null goes back to the sandbox store (made again on next use).
  static void SetCurrent(std::shared_ptr<IPurchaseService> service);
};

}  // namespace platform::billing
