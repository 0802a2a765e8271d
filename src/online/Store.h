#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Gamestate.h"
#include "online/IBillingImplementation.h"
#include "online/ProductContainer.h"
#include "online/StoreInstanceManager.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/ObjectTemplate.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace platform {
class Camera;
}

namespace kelvard {

// The one way into the in-app store: a component on the scene object "Store"
// that shows the store screen far below the scene, keeps the products the
// purchase back end delivered, forwards purchases and does the exchange of
// epic points for silver.
class Store : public platform::Component {
 public:
  static constexpr int epicPointsToSilver = 20;
  static constexpr int maxMoney = 10000;
  // The exchange the store screen offers.
  static constexpr int exchangeSilver = 500;
  static constexpr const char* kDefaultScreen = "Store/StoreScreen";

  // Raised by the purchase back end when a purchase ends (success, product id).
  static inline platform::Event<bool, const std::string&> OnPurchaseComplete;
  static inline platform::Event<int> OnGetSilver;
  // Raised once per close of the store screen.
  static inline platform::Event<> OnExitStore;

  // The store screen's template (a resource path or template).
  platform::ObjectTemplate screenTemplate;
  platform::Ref<platform::GameObject> storeObject;
  // Null until the purchase back end delivers a non-empty list.
  std::optional<std::vector<ProductContainer>> products;
  std::unique_ptr<IBillingImplementation> Billing;

  // The live store component, looked up by the object name "Store" when none is recorded.
  static Store* Instance();
  static bool isOpen() {
    const Store* store = Instance();
    return store && store->isOpen_;
  }
  bool IsOpen() const { return isOpen_; }
  bool isWaiting() const { return isWaiting_; }

  static void Open(const std::string& context) { Open(StoreInstanceManager::Page::Main, context); }
  static void Open(StoreInstanceManager::Page page, const std::string& context);
  static void Close();
  static void Buy(const ProductContainer& product);
  // Epic points for silver at 20 silver a point; false when the player has too few.
  static bool GetSilverWithEpic(int silver);
  static void HandlePurchaseComplete(bool success, const std::string& productId);

  void OpenStore(StoreInstanceManager::Page page);
  void CloseStore();
  void CloseDelayed();
  void CloseDelayed(float delay);
  void CloseImmediate();
  void SetWaiting(bool waiting) { isWaiting_ = waiting; }
  // The product of the list whose id matches in any letter case; null when none.
  const ProductContainer* GetProduct(const std::string& id) const;

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;
  void OnApplicationPause(bool paused) override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  platform::Routine CloseRoutine(float delay);

  bool isOpen_ = false;
  bool isWaiting_ = false;
  bool hasTemplate_ = false;
  Gamestate lastState = Gamestate::Undefined;
  // The adventure overlay's state (AdventureManager::State) at opening.
  int adventureManagerState = 0;
  platform::Ref<platform::Camera> lastCamera;

  static inline platform::Ref<Store> instance_;
};

std::string_view ToString(StoreInstanceManager::Page page);

}  // namespace kelvard
