/*
 * Sells epic-point packs through the platform's purchase service and credits what it delivers. The
 * back end registers the pack ids and starts purchases, while one listener shared by the whole run
 * receives the service's answers and holds the controller, the product list and the transactions
 * under way. A delivery goes through ProcessPurchase, which checks for a repeat, the receipt, the
 * product and an earlier credit in that order before it activates the product. OnCredited then
 * finishes the sale, or waits for a home load when the credit was not saved. PurchaseProduct works
 * only after OnInitialized has supplied the controller.
 */
#include "online/PlatformBillingImplementation.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "career/Home.h"
#include "core/GameStats.h"
#include "core/Player.h"
#include "core/SaveManager.h"
#include "online/Store.h"
#include "platform/engine/Log.h"
#include "platform/engine/Trace.h"
#include "platform/os/Config.h"
#include "platform/os/OS.h"
#include "platform/services/Analytics.h"
#include "platform/services/billing/Receipt.h"
#include "presentation/OverlayMessageManager.h"

namespace kelvard {

using platform::billing::Product;
using platform::billing::PurchaseProcessingResult;

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

bool SameId(std::string_view a, std::string_view b) { return Lower(a) == Lower(b); }

void TracePurchase(const std::string& id, const std::string& outcome) {
  platform::Trace::Line("purchase: " + id + " " + outcome);
}

}  // namespace

std::optional<int> PlatformBillingImplementation::PackAmount(std::string_view storeId) {
  static constexpr std::array<std::pair<std::string_view, int>, 6> kPacks{{{"epic_points_c", 800},
                                                                           {"epic_points_e", 1000},
                                                                           {"epic_points_g", 3000},
                                                                           {"epic_points_j", 10000},
                                                                           {"epic_points_k", 18000},
                                                                           {"epic_points_m", 80000}}};
  std::string id = Lower(storeId);
  for (const auto& [pack, points] : kPacks) {
    // The whole id has to match: EPIC_POINTS_C_3 is lowered to epic_points_c_3, equals the first
    // pack plus the suffix and gives 800, while epic_points_c_30 gives none.
    if (id == pack || id == std::string(pack) + "_3") return points;
  }
  return std::nullopt;
}

std::shared_ptr<PlatformBillingImplementation::Listener> PlatformBillingImplementation::SharedListener() {
  static std::shared_ptr<Listener> listener = std::make_shared<Listener>();
  return listener;
}

// Empties the shared listener in place instead of replacing it, because the service and waiting
// callbacks may hold pointers to that same object. Afterwards IsInitialized is false until
// OnInitialized runs again.
void PlatformBillingImplementation::Reset() {
  auto listener = SharedListener();
  listener->controller_.reset();
  listener->extensions_.reset();
  listener->products_.clear();
  listener->inFlight_.clear();
}

PlatformBillingImplementation::PlatformBillingImplementation() { Initialize(); }

bool PlatformBillingImplementation::IsInitialized() { return SharedListener()->IsInitialized(); }

void PlatformBillingImplementation::Initialize() {
  platform::billing::PurchaseConfiguration configuration;
  for (const auto id : productIds) {
    configuration.AddProduct(std::string(id), platform::billing::ProductType::Consumable,
                             {{"GooglePlay", std::string(id)}});
  }
  // An exception here must not leave the constructor. The listener then simply stays without a
  // controller, and the next StoreOpen tries again.
  try {
    platform::billing::PurchaseService::Current()->Initialize(configuration, SharedListener());
  } catch (const std::exception& e) {
    platform::Debug::LogError(std::string("IAP start-up failed: ") + e.what());
  }
}

void PlatformBillingImplementation::StoreOpen() {
  if (!IsInitialized()) Initialize();
}

void PlatformBillingImplementation::PurchaseProduct(const ProductContainer& product) {
  const auto listener = SharedListener();
  if (!listener->IsInitialized()) {
    platform::Debug::Log("BuyProductID FAIL. Not initialized.");
    return;
  }
  const auto offered = listener->controller_->WithStoreSpecificId(product.identifier);
  if (!offered || !offered->availableToPurchase) {
    platform::Debug::LogError(
        "BuyProductID: FAIL. Not purchasing product, either is not found or is not available for purchase");
    return;
  }
  platform::Debug::Log("Purchasing product asychronously: '" + offered->definitionId + "'");
  listener->controller_->InitiatePurchase(*offered);
}

// ---- the listener ---------------------------------------------------------------------------

void PlatformBillingImplementation::Listener::OnInitialized(
    std::shared_ptr<platform::billing::IStoreController> controller,
    std::shared_ptr<platform::billing::IExtensionProvider> extensions) {
  platform::Debug::Log("IAP initialized");
  controller_ = std::move(controller);
  extensions_ = std::move(extensions);
  std::vector<ProductContainer> list;
  for (const auto& p : controller_->products()) {
    if (!p.availableToPurchase) continue;
    const auto amount = PackAmount(p.storeSpecificId);
    if (!amount) continue;
    list.emplace_back(p.storeSpecificId, p.metadata.localizedTitle, p.metadata.localizedPriceString,
                      p.metadata.localizedDescription, ProductContainer::ProductClass::EpicPoints,
                      ProductContainer::ProductType::Consumable, *amount);
  }
  // An initialisation that offers nothing usable keeps the earlier list in products_ and in the
  // store, though the new controller is already in place.
  if (list.empty()) return;
  products_ = list;
  if (Store* store = Store::Instance()) store->products = std::move(list);
}

void PlatformBillingImplementation::Listener::OnInitializeFailed(platform::billing::InitializationFailureReason reason,
                                                                 const std::string& message) {
  platform::Debug::LogError("IAP initialization failed: " + std::string(ToString(reason)) + " message: " + message);
}

std::optional<ProductContainer> PlatformBillingImplementation::Listener::StoreProduct(const std::string& id) const {
  if (Store* store = Store::Instance()) {
    if (const ProductContainer* product = store->GetProduct(id)) return *product;
    // A store that has its list decides alone, so an id missing there gives none. Only a store
    // without a list falls through to products_.
    if (store->products) return std::nullopt;
  }
  // No store in this scene: the list the service gave last.
  for (const auto& p : products_) {
    if (SameId(p.identifier, id)) return p;
  }
  return std::nullopt;
}

bool PlatformBillingImplementation::Listener::ReceiptVerifies(const Product& purchased) const {
  if (!purchased.receipt) return false;
  const std::string key = platform::Config::Current().Get("billingPublicKey");
  const auto payload = platform::billing::VerifyReceipt(*purchased.receipt, key);
  // The verified payload must name the same product and transaction as the delivery, so a valid
  // receipt of another purchase does not count. An empty transaction id is refused as well,
  // because inFlight_ and IsCreditStored tell purchases apart by it.
  return payload && payload->product == purchased.storeSpecificId && payload->transactionId == purchased.transactionId &&
         !purchased.transactionId.empty();
}

PurchaseProcessingResult PlatformBillingImplementation::Listener::ProcessPurchase(const Product& purchased) {
  platform::Debug::Log("Processing purchase");
  const std::string& id = purchased.storeSpecificId;
  // Checked first, so a repeated delivery causes neither a second credit nor a second analytics
  // event while the first is still being worked on.
  if (std::find(inFlight_.begin(), inFlight_.end(), purchased.transactionId) != inFlight_.end()) {
    return PurchaseProcessingResult::Pending;
  }
  if (!purchased.receipt) {
    // What a store that gives no receipt sold is still counted.
    platform::Analytics::Event event{"Purchase without receipt data", {}};
    if (const auto offered = controller_ ? controller_->WithStoreSpecificId(id) : std::nullopt) {
      event.parameters.emplace_back("Price", offered->metadata.localizedPriceString);
      event.parameters.emplace_back("Title", offered->metadata.localizedTitle);
    }
    event.parameters.emplace_back("Platform", platform::OS::PlatformName());
    platform::Analytics::CustomEvent(event);
  }
  // A purchase without a receipt ends here too, after being counted above. The transaction is not
  // in inFlight_ yet, so a later delivery is checked afresh.
  if (!ReceiptVerifies(purchased)) {
    platform::Debug::LogError("Purchase of " + id + " has no receipt of this store; it is not credited");
    TracePurchase(id, "failed receipt");
    Store::HandlePurchaseComplete(false, id);
    if (Store* store = Store::Instance()) store->SetWaiting(false);
    return PurchaseProcessingResult::Pending;
  }
  const auto product = StoreProduct(id);
  if (!product) {
    platform::Debug::LogError("Purchase of " + id + " names no product of the store; it waits for a later delivery");
    return PurchaseProcessingResult::Pending;
  }
  platform::Debug::Log("Product " + id + " purchased successfully.");
  // Covers a purchase whose credit was saved but which the service delivers again, for instance
  // after the game stopped before confirming it. Complete ends it without calling Activate a
  // second time.
  if (ProductContainer::IsCreditStored(purchased.transactionId)) {
    platform::Debug::Log("Purchase " + id + " was credited before; it is confirmed only.");
    return PurchaseProcessingResult::Complete;
  }
  // Entered before Activate, since the callback can run inside that call and OnCredited erases the
  // entry; added afterwards, the id would stay and block later deliveries.
  inFlight_.push_back(purchased.transactionId);
  // The credit may be made now or, before the save is loaded, at the next
  // region scene; only a credit stored during this call answers Complete.
  struct Answer {
    bool inCall = true;
    bool stored = false;
  };
  // Shared between this call and the callback, which may outlive it; a local captured by reference
  // would dangle when the credit is made at a later scene.
  auto answer = std::make_shared<Answer>();
  auto self = PlatformBillingImplementation::SharedListener();
  product->Activate(purchased.transactionId, [self, answer, product = *product, purchased](bool stored) {
    if (answer->inCall) answer->stored = stored;
    // During the call confirm is false, because the Complete answer ends the purchase. Once the
    // call has returned Pending, confirm is true and OnCredited has to end it through the
    // controller.
    self->OnCredited(product, purchased, stored, /*confirm=*/!answer->inCall);
  });
  // From here on a callback counts as late. A credit stored inside Activate has set stored and is
  // answered Complete; one stored at the next region scene finds inCall false, when this call has
  // long answered Pending.
  answer->inCall = false;
  return answer->stored ? PurchaseProcessingResult::Complete : PurchaseProcessingResult::Pending;
}

void PlatformBillingImplementation::Listener::OnCredited(const ProductContainer& product, const Product& purchased,
                                                         bool stored, bool confirm) {
  if (!stored) {
    // Kept in the live save; confirmed once a later save stores it.
    platform::Debug::LogError("The credit of " + product.identifier + " could not be saved yet; it stays pending");
    TracePurchase(product.identifier, "pending");
    // The handler needs its own id to remove itself, but that id exists only once Add has
    // returned, so both share this cell.
    auto token = std::make_shared<int>(0);
    auto self = PlatformBillingImplementation::SharedListener();
    *token = Home::OnLoadHome.Add([self, product, purchased, token] {
      // Removed first so that the handler runs for one home load only; if the credit is still not
      // stored, OnCredited adds a fresh one.
      Home::OnLoadHome.Remove(*token);
      SaveManager::Save(false);
      self->OnCredited(product, purchased, ProductContainer::IsCreditStored(purchased.transactionId), true);
    });
    return;
  }
  // Released only once the credit is stored; until then the entry keeps further deliveries of this
  // transaction pending.
  std::erase(inFlight_, purchased.transactionId);
  TracePurchase(product.identifier, "success");
  Store::HandlePurchaseComplete(true, product.identifier);
  OverlayMessageManager::ShowMessage("Purchase successful", "Bought " + product.name);
  if (Store* store = Store::Instance()) store->SetWaiting(false);
  Player::Save();
  if (product.productClass == ProductContainer::ProductClass::SilverCoins ||
      product.productClass == ProductContainer::ProductClass::EpicPoints) {
    GameStats::Log("purchase_storeproduct",
                   {{"class", product.productClass == ProductContainer::ProductClass::SilverCoins ? "silver" : "epic"},
                    {"identifier", product.identifier},
                    {"price", product.price},
                    {"text", product.name},
                    {"size", std::to_string(product.amount)}});
  }
  ReportSale(product, purchased);
  // A purchase answered Pending is ended here, now that its credit is kept.
  if (confirm && controller_) controller_->ConfirmPendingPurchase(purchased);
}

void PlatformBillingImplementation::Listener::ReportSale(const ProductContainer& product,
                                                         const Product& purchased) const {
  if (!purchased.receipt || !controller_) return;
  if (const auto offered = controller_->WithStoreSpecificId(product.identifier)) {
    platform::Analytics::Transaction(purchased.definitionId, offered->metadata.localizedPrice,
                                     offered->metadata.isoCurrencyCode, *purchased.receipt);
  }
}

void PlatformBillingImplementation::Listener::OnPurchaseFailed(const Product& product,
                                                               platform::billing::PurchaseFailureReason reason) {
  // This overload tells the player and ends the store's waiting state; the one with a description
  // only writes to the log, so the player sees one message even if both are called.
  TracePurchase(product.storeSpecificId, "failed " + std::string(ToString(reason)));
  Store::HandlePurchaseComplete(false, product.storeSpecificId);
  OverlayMessageManager::ShowMessage("Purchase failed", std::string(ToString(reason)));
  if (Store* store = Store::Instance()) store->SetWaiting(false);
}

void PlatformBillingImplementation::Listener::OnPurchaseFailed(
    const Product& /*product*/, const platform::billing::PurchaseFailureDescription& description) {
  platform::Debug::LogError("Purchase failed for product " + description.productId +
                            ", reason: " + std::string(ToString(description.reason)) + ": " + description.message);
}

}  // namespace kelvard
