#pragma once

// The embedded purchase service: a sandbox store of our own standing for a
// phone platform's. It sells the products of its catalogue (data/Store/
// catalogue.json) through its own purchase sheet ("Buy", "Cancel", "Decline",
// "Buy later"), takes one purchase at a time, keeps every purchase in a
// ledger in the user data folder until the game confirms it, hands each
// unconfirmed purchase over again at every initialisation, and signs every
// receipt with a key kept beside the ledger. It cannot be reached offline.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/billing/Billing.h"

namespace platform::billing {

class SandboxStore : public IPurchaseService, public std::enable_shared_from_this<SandboxStore> {
 public:
  static constexpr const char* kStoreName = "GooglePlay";
  static constexpr const char* kSheetTitle = "Sandbox store";
  static constexpr std::chrono::seconds kLaterDelay{30};

  struct CatalogueEntry {
    std::string id;
    std::string title;
    std::string description;
    std::string price;
    double amount = 0.0;
    std::string currency;
    bool onSale = false;
  };

  struct LedgerEntry {
    std::string transactionId;
    std::string productId;
    std::string time;
    // "pending" (bought, not confirmed), "later" (approved later), "confirmed".
    std::string state;
  };

  // Empty paths: the game's data and the user data folder.
  SandboxStore(std::filesystem::path catalogueFile = {}, std::filesystem::path folder = {});
  ~SandboxStore() override;
  SandboxStore(const SandboxStore&) = delete;
  SandboxStore& operator=(const SandboxStore&) = delete;

  void Initialize(const PurchaseConfiguration& configuration, std::weak_ptr<IStoreListener> listener) override;

  // The public half of the store's signing key (made on first use).
  std::string PublicKeyPem();
  std::vector<LedgerEntry> Ledger() const;
  // The delay of a purchase approved later; tests shorten it.
  void SetLaterDelay(std::chrono::milliseconds delay) { laterDelay_ = delay; }

 private:
  class Controller;
  friend class Controller;

  void FinishInitialize(const PurchaseConfiguration& configuration, std::weak_ptr<IStoreListener> listener);
  void StartPurchase(const Product& product);
  void Answer(const Product& product, const std::string& button);
  void Deliver(const std::string& transactionId);
  void Confirm(const std::string& transactionId);
  void DeliverLater(const std::string& transactionId);
  void PublishKey();

  bool LoadCatalogue(std::string* error);
  void LoadLedger();
  bool SaveLedger(std::string* error);
  std::optional<std::string> PrivateKey();
  std::optional<Product> ProductFor(const std::string& productId) const;
  std::shared_ptr<IStoreListener> Listener() const { return listener_.lock(); }

  std::filesystem::path catalogueFile_;
  std::filesystem::path folder_;
  std::vector<CatalogueEntry> catalogue_;
  std::vector<Product> products_;
  std::vector<LedgerEntry> ledger_;
  std::weak_ptr<IStoreListener> listener_;
  std::shared_ptr<Controller> controller_;
  std::optional<std::string> privateKey_;
  bool purchaseInProgress_ = false;
  std::chrono::milliseconds laterDelay_ = kLaterDelay;

  // Purchases approved later wait here off the main thread.
  std::mutex timerMutex_;
  std::condition_variable timerWake_;
  bool stopping_ = false;
  std::vector<std::thread> timers_;
};

}  // namespace platform::billing
