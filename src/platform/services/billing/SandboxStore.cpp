/*
 * Runs a store inside the game, from initialisation through the purchase sheet to delivery and
 * confirmation. Initialize queues FinishInitialize, which loads the catalogue and the ledger,
 * hands a Controller to the listener and delivers old purchases. A new purchase goes from
 * StartPurchase to the sheet, to Answer, into the ledger, then through Deliver to the listener,
 * and ends in Confirm. The ledger is saved before a new purchase is delivered, so one cut off
 * midway is found again. ledger_ and products_ have no lock: timer threads only wait and then
 * queue their work for the main thread.
 */
#include "platform/services/billing/SandboxStore.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "platform/crypto/Crypto.h"
#include "platform/engine/Log.h"
#include "platform/json/Json.h"
#include "platform/os/Config.h"
#include "platform/os/Dispatcher.h"
#include "platform/os/OS.h"
#include "platform/os/Paths.h"
#include "platform/services/ServiceSheet.h"
#include "platform/services/billing/Receipt.h"
#include "platform/storage/AtomicFile.h"

namespace platform::billing {
namespace {

constexpr const char* kLedgerFile = "ledger.json";
constexpr const char* kKeyFile = "signing-key.pem";
constexpr std::size_t kMaxFileBytes = 4 * 1024 * 1024;

std::string UtcNowText() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return buffer;
}

// A missing key and a value of another type both give an empty string, so one odd field does not
// stop a load.
std::string Text(const Json& j, const char* key) {
  const auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// The products as the store offers them, and the purchases it starts.
class SandboxStore::Controller : public IStoreController {
 public:
  // Holds the store weakly because the store owns the controller through controller_; a shared
  // pointer back would keep both alive. Once the store is gone, the product list is empty and
  // requests do nothing.
  explicit Controller(std::weak_ptr<SandboxStore> store) : store_(std::move(store)) {}

  std::vector<Product> products() const override {
    const auto store = store_.lock();
    return store ? store->products_ : std::vector<Product>{};
  }
  std::optional<Product> WithStoreSpecificId(std::string_view id) const override {
    for (const auto& p : products()) {
      if (p.storeSpecificId == id) return p;
    }
    return std::nullopt;
  }
  std::optional<Product> WithId(std::string_view id) const override {
    for (const auto& p : products()) {
      if (p.definitionId == id) return p;
    }
    return std::nullopt;
  }
  void InitiatePurchase(const Product& product) override {
    if (const auto store = store_.lock()) store->StartPurchase(product);
  }
  void ConfirmPendingPurchase(const Product& product) override {
    if (const auto store = store_.lock()) store->Confirm(product.transactionId);
  }

 private:
  std::weak_ptr<SandboxStore> store_;
};

SandboxStore::SandboxStore(std::filesystem::path catalogueFile, std::filesystem::path folder)
    : catalogueFile_(std::move(catalogueFile)), folder_(std::move(folder)) {}

SandboxStore::~SandboxStore() {
  {
    // Setting the flag under the mutex means a timer cannot miss the wake between testing
    // stopping_ and going to sleep. The lock is released before the joins, since a waking timer
    // needs it to return from wait_for.
    std::lock_guard lock(timerMutex_);
    stopping_ = true;
  }
  timerWake_.notify_all();
  // The timer threads use this object's mutex, condition and flag, so they must end before those
  // are destroyed. A purchase still waiting stays "later" in the ledger and is picked up at a
  // later initialisation.
  for (auto& timer : timers_) {
    if (timer.joinable()) timer.join();
  }
}

void SandboxStore::Initialize(const PurchaseConfiguration& configuration, std::weak_ptr<IStoreListener> listener) {
  // Like a platform's store, the answer comes later, never during the call.
  std::weak_ptr<SandboxStore> self = weak_from_this();
  // The weak pointer lets the store be destroyed before the queued call runs; then nothing is
  // answered. A store not owned by a std::shared_ptr gives an empty one and so gets no answer
  // either.
  MainThreadDispatcher::Enqueue([self, configuration, listener = std::move(listener)]() mutable {
    if (const auto store = self.lock()) store->FinishInitialize(configuration, std::move(listener));
  });
}

void SandboxStore::FinishInitialize(const PurchaseConfiguration& configuration, std::weak_ptr<IStoreListener> listener) {
  listener_ = std::move(listener);
  const auto target = Listener();
  if (!target) return;
  if (!OS::IsNetworkReachable()) {
    target->OnInitializeFailed(InitializationFailureReason::PurchasingUnavailable, "The store cannot be reached");
    return;
  }
  std::string error;
  if (!LoadCatalogue(&error)) {
    target->OnInitializeFailed(InitializationFailureReason::AppNotKnown, error);
    return;
  }
  // Rebuilt at each initialisation in the order of the configuration. A configured product that
  // the catalogue lacks is still listed, so ProductFor finds it and an old purchase of it can be
  // delivered.
  products_.clear();
  for (const auto& definition : configuration.products) {
    Product product;
    product.definitionId = definition.id;
    product.storeSpecificId = definition.StoreId(kStoreName);
    product.type = definition.type;
    const auto entry = std::find_if(catalogue_.begin(), catalogue_.end(),
                                    [&](const CatalogueEntry& e) { return e.id == product.storeSpecificId; });
    if (entry != catalogue_.end()) {
      product.availableToPurchase = entry->onSale;
      product.metadata = ProductMetadata{entry->price, entry->title, entry->description, entry->currency, entry->amount};
    }
    products_.push_back(std::move(product));
  }
  if (std::none_of(products_.begin(), products_.end(), [](const Product& p) { return p.availableToPurchase; })) {
    target->OnInitializeFailed(InitializationFailureReason::NoProductsAvailable, "No product is on sale");
    return;
  }
  // The key is published before the deliveries below, so the game can find it in the settings when
  // the first receipt arrives. LoadLedger empties ledger_ before it reads, so it has to run before
  // the game gets the controller and can add purchases.
  PublishKey();
  LoadLedger();
  controller_ = std::make_shared<Controller>(weak_from_this());
  target->OnInitialized(controller_, std::make_shared<IExtensionProvider>());
  // The restore path of consumables: whatever was bought and never confirmed
  // is handed over again, a purchase approved later included.
  std::vector<std::string> unconfirmed;
  // The ids are gathered first, so the new states are saved in one write before any purchase is
  // handed over. Of three entries "confirmed", "later" and "pending", the last two are delivered,
  // both as "pending".
  for (auto& entry : ledger_) {
    if (entry.state == "confirmed") continue;
    entry.state = "pending";
    unconfirmed.push_back(entry.transactionId);
  }
  if (!unconfirmed.empty() && !SaveLedger(&error)) Debug::LogError("Sandbox store: " + error);
  for (const auto& id : unconfirmed) Deliver(id);
}

void SandboxStore::StartPurchase(const Product& product) {
  const auto target = Listener();
  if (!target) return;
  // The flag is set before the sheet is shown and cleared only in Answer, so every button has to
  // lead there or no further purchase could start.
  if (purchaseInProgress_) {
    target->OnPurchaseFailed(product, PurchaseFailureReason::ExistingPurchasePending);
    return;
  }
  // Looked up by store id, so the sale check and the sheet's price and text come from the store's
  // own list and not from the caller's copy.
  const auto offered = ProductFor(product.storeSpecificId);
  if (!offered || !offered->availableToPurchase) {
    target->OnPurchaseFailed(product, PurchaseFailureReason::ProductUnavailable);
    return;
  }
  if (!OS::IsNetworkReachable()) {
    target->OnPurchaseFailed(product, PurchaseFailureReason::PurchasingUnavailable);
    return;
  }
  purchaseInProgress_ = true;
  std::weak_ptr<SandboxStore> self = weak_from_this();
  const std::string text = offered->metadata.localizedTitle + "\n" + offered->metadata.localizedDescription +
                           "\n\nPrice: " + offered->metadata.localizedPriceString;
  ServiceSheet::Show(kSheetTitle, text, {"Buy", "Cancel", "Decline", "Buy later"},
                     [self, product = *offered](const std::string& button) {
                       if (const auto store = self.lock()) store->Answer(product, button);
                     });
}

void SandboxStore::Answer(const Product& product, const std::string& button) {
  purchaseInProgress_ = false;
  const auto target = Listener();
  if (button == "Cancel" || button == "Decline") {
    if (target) {
      target->OnPurchaseFailed(product, button == "Cancel" ? PurchaseFailureReason::UserCancelled
                                                           : PurchaseFailureReason::PaymentDeclined);
    }
    return;
  }
  // A new transaction id keeps two purchases of one product apart. "Buy" gives "pending" and is
  // delivered now; any other button that gets this far gives "later" and waits.
  LedgerEntry entry{NewGuid(), product.storeSpecificId, UtcNowText(), button == "Buy" ? "pending" : "later"};
  ledger_.push_back(entry);
  std::string error;
  if (!SaveLedger(&error)) {
    // Not kept, so not charged: the purchase did not take place.
    ledger_.pop_back();
    Debug::LogError("Sandbox store: " + error);
    if (target) {
      target->OnPurchaseFailed(product, PurchaseFailureDescription{product.definitionId, PurchaseFailureReason::Unknown,
                                                                   "The purchase could not be recorded"});
      target->OnPurchaseFailed(product, PurchaseFailureReason::Unknown);
    }
    return;
  }
  if (entry.state == "later") {
    DeliverLater(entry.transactionId);
  } else {
    Deliver(entry.transactionId);
  }
}

void SandboxStore::DeliverLater(const std::string& transactionId) {
  std::weak_ptr<SandboxStore> self = weak_from_this();
  // Copied here, so the timer thread does not read laterDelay_ while SetLaterDelay may change it.
  const auto delay = laterDelay_;
  std::lock_guard lock(timerMutex_);
  timers_.emplace_back([this, self, transactionId, delay] {
    {
      std::unique_lock wait(timerMutex_);
      // With the predicate, wait_for returns the value of stopping_: true means the store is
      // closing and the thread ends, false means the whole delay has passed.
      if (timerWake_.wait_for(wait, delay, [this] { return stopping_; })) return;
    }
    // The timer thread leaves the ledger alone and queues the rest. The queued call holds a weak
    // pointer, as the store may be gone by the time it runs.
    MainThreadDispatcher::Enqueue([self, transactionId] {
      const auto store = self.lock();
      if (!store) return;
      for (auto& entry : store->ledger_) {
        // An initialisation during the wait may have handed the purchase over already. With a
        // delay of 30 s and an Initialize after 10 s, the entry is "pending" or "confirmed" when
        // the timer fires, so it is not delivered from here again.
        if (entry.transactionId == transactionId && entry.state == "later") {
          entry.state = "pending";
          std::string error;
          if (!store->SaveLedger(&error)) Debug::LogError("Sandbox store: " + error);
          store->Deliver(transactionId);
        }
      }
    });
  });
}

void SandboxStore::Deliver(const std::string& transactionId) {
  const auto target = Listener();
  const auto entry = std::find_if(ledger_.begin(), ledger_.end(),
                                  [&](const LedgerEntry& e) { return e.transactionId == transactionId; });
  // The purchase must already be in the ledger as "pending". Without a listener it stays there and
  // waits for a later initialisation.
  if (!target || entry == ledger_.end() || entry->state != "pending") return;
  auto product = ProductFor(entry->productId);
  if (!product) {
    // A product no longer configured stays in the ledger for a later start.
    Debug::LogWarning("Sandbox store: a purchase of a product not offered now waits");
    return;
  }
  product->transactionId = entry->transactionId;
  if (const auto key = PrivateKey()) {
    // The time comes from the ledger, so a purchase handed over twice carries the same signed
    // fields both times. Without a key it is still handed over, with no receipt set here.
    product->receipt = SignReceipt(ReceiptPayload{entry->productId, entry->transactionId, entry->time, "Purchased"}, *key);
  }
  // Any result but Complete leaves the entry pending until the game calls ConfirmPendingPurchase.
  // Confirm searches by id again, so nothing relies on the iterator after the game's code has run.
  if (target->ProcessPurchase(*product) == PurchaseProcessingResult::Complete) Confirm(transactionId);
}

void SandboxStore::Confirm(const std::string& transactionId) {
  for (auto& entry : ledger_) {
    // A repeated confirmation is skipped and writes no file. Confirmed entries stay in the ledger
    // as a record.
    if (entry.transactionId != transactionId || entry.state == "confirmed") continue;
    entry.state = "confirmed";
    std::string error;
    if (!SaveLedger(&error)) {
      // Handed over again at the next start; the game credits a purchase once.
      Debug::LogError("Sandbox store: " + error);
    }
  }
}

std::vector<SandboxStore::LedgerEntry> SandboxStore::Ledger() const { return ledger_; }

std::optional<Product> SandboxStore::ProductFor(const std::string& productId) const {
  for (const auto& p : products_) {
    if (p.storeSpecificId == productId) return p;
  }
  return std::nullopt;
}

bool SandboxStore::LoadCatalogue(std::string* error) {
  const auto file = catalogueFile_.empty() ? Paths::DataRoot() / "Store" / "catalogue.json" : catalogueFile_;
  const auto text = ReadFileAtMost(file, kMaxFileBytes, error);
  if (!text) return false;
  const auto parsed = json::TryParse(*text, error);
  if (!parsed || !parsed->is_object() || !parsed->contains("products") || !(*parsed)["products"].is_array()) {
    if (error) *error = "the store's catalogue " + file.filename().string() + " is not a list of products";
    return false;
  }
  // Emptied only once the new file has been accepted, so a bad file leaves the earlier entries in
  // place.
  catalogue_.clear();
  for (const auto& p : (*parsed)["products"]) {
    if (!p.is_object()) continue;
    // A product without a boolean onSale is not on sale, and one without a numeric amount keeps
    // 0.0. An entry without an id is dropped, since products are matched by id.
    CatalogueEntry entry{Text(p, "id"), Text(p, "title"), Text(p, "description"), Text(p, "price"), 0.0,
                         Text(p, "currency"), false};
    if (const auto it = p.find("amount"); it != p.end() && it->is_number()) entry.amount = it->get<double>();
    if (const auto it = p.find("onSale"); it != p.end() && it->is_boolean()) entry.onSale = it->get<bool>();
    if (!entry.id.empty()) catalogue_.push_back(std::move(entry));
  }
  return true;
}

void SandboxStore::LoadLedger() {
  ledger_.clear();
  const auto file = (folder_.empty() ? Paths::DataDir() / "billing" : folder_) / kLedgerFile;
  std::string error;
  const auto text = ReadFileAtMost(file, kMaxFileBytes, &error, Links::Refuse);
  if (!text) return;  // no purchase yet
  const auto parsed = json::TryParse(*text, &error);
  if (!parsed || !parsed->is_object() || !parsed->contains("purchases") || !(*parsed)["purchases"].is_array()) {
    Debug::LogError("Sandbox store: the ledger cannot be read; it is kept as it is");
    return;
  }
  for (const auto& p : (*parsed)["purchases"]) {
    if (!p.is_object()) continue;
    LedgerEntry entry{Text(p, "transactionId"), Text(p, "productId"), Text(p, "time"), Text(p, "state")};
    // Deliver and Confirm find purchases by transaction id, so an entry without one is dropped. An
    // entry with no state is kept, and FinishInitialize treats it as pending, like everything but
    // "confirmed".
    if (!entry.transactionId.empty()) ledger_.push_back(std::move(entry));
  }
}

// Writes the whole ledger each time. A failure leaves ledger_ as it is and the caller decides:
// Answer takes the new purchase back, the others log the error and go on.
bool SandboxStore::SaveLedger(std::string* error) {
  const auto folder = folder_.empty() ? Paths::DataDir() / "billing" : folder_;
  if (auto reason = Paths::CreatePrivateFolder(folder)) {
    if (error) *error = *reason;
    return false;
  }
  Json purchases = Json::array();
  for (const auto& e : ledger_) {
    purchases.push_back(
        Json{{"transactionId", e.transactionId}, {"productId", e.productId}, {"time", e.time}, {"state", e.state}});
  }
  return WriteFileAtomic(folder / kLedgerFile, json::DumpPretty(Json{{"purchases", purchases}}), error);
}

std::optional<std::string> SandboxStore::PrivateKey() {
  if (privateKey_) return privateKey_;
  const auto folder = folder_.empty() ? Paths::DataDir() / "billing" : folder_;
  std::string error;
  // PublicPemOf serves as the test of the file's text: it gives nullopt unless the text holds an
  // Ed25519 private key. In that case, or without a file, a new key is made and written.
  if (auto text = ReadFileAtMost(folder / kKeyFile, 64 * 1024, &error, Links::Refuse); text && PublicPemOf(*text)) {
    privateKey_ = std::move(*text);
    return privateKey_;
  }
  const SigningKey key = NewSigningKey();
  if (auto reason = Paths::CreatePrivateFolder(folder)) {
    Debug::LogError("Sandbox store: " + *reason);
    return std::nullopt;
  }
  if (!WriteFileAtomic(folder / kKeyFile, key.privatePem, &error)) {
    Debug::LogError("Sandbox store: " + error);
    return std::nullopt;
  }
  // Kept only after the file is written. A key that lasted for one run would be published and then
  // not match the receipts of the next run.
  privateKey_ = key.privatePem;
  return privateKey_;
}

std::string SandboxStore::PublicKeyPem() {
  const auto key = PrivateKey();
  return key ? PublicPemOf(*key).value_or("") : std::string();
}

void SandboxStore::PublishKey() {
  Config& config = Config::Current();
  const std::string pem = PublicKeyPem();
  if (pem.empty()) return;
  // A key already in the settings is not replaced, even when it differs from this store's.
  if (const std::string kept = config.Get("billingPublicKey"); !kept.empty()) {
    // Another data folder's key: receipts of this one will not verify.
    if (kept != pem) Debug::LogWarning("Sandbox store: the setting billingPublicKey names another store's key");
    return;
  }
  config.Set("billingPublicKey", pem);
  try {
    config.Save();
  } catch (const ConfigError&) {
    // Settings without a file (tests, a read-only install) keep it for the run.
  }
}

}  // namespace platform::billing
