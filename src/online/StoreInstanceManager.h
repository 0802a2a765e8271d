#pragma once

#include <string>
#include <vector>

#include "online/ProductContainer.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/ObjectTemplate.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace platform {
class TextMesh;
class Transform;
}  // namespace platform

namespace kelvard {

class GenericButton;

// The store screen: boards in space seen through a camera rig. Keeps the
// balances current, builds one button per product, and runs the exit,
// exchange and product buttons and the confirmation board of a purchase.
class StoreInstanceManager : public platform::Component {
 public:
  // Openers pass Main, EpicPoints, SilverCoins or EpicPointsToSilverCoins.
  enum class Page : int { Main = 0, EpicPoints = 1, SilverCoins = 2, EpicPointsToSilverCoins = 3, Confirmation = 4, Processing = 5 };

  static constexpr const char* kDefaultProductButton = "Store/ProductButton";

  platform::Ref<GenericButton> exitButton;
  platform::Ref<GenericButton> epicToSilverButton;
  // Board camera buttons: objects that move the rig to their board.
  platform::Ref<platform::GameObject> toSilverMenuButton;
  platform::Ref<platform::GameObject> toEpicMenuButton;
  std::vector<platform::Ref<GenericButton>> switchMenuButtons;
  std::vector<platform::Ref<platform::TextMesh>> epicDisplays;
  std::vector<platform::Ref<platform::TextMesh>> silverDisplays;
  std::vector<platform::Ref<platform::TextMesh>> statusDisplays;
  platform::Ref<platform::TextMesh> currentItemDisplay;
  platform::Ref<platform::TextMesh> transactionScreenStatus;
  platform::Ref<platform::TextMesh> noConnectionText;
  platform::Ref<platform::GameObject> dummyBackButton;
  platform::Ref<platform::GameObject> dummyToConfirmationButton;
  platform::Ref<platform::GameObject> epicButtonsPos;
  platform::Ref<platform::GameObject> silverButtonsPos;
  platform::ObjectTemplate productButton;
  platform::Ref<platform::GameObject> epicButtonsMaster;
  platform::Ref<platform::GameObject> silverButtonsMaster;
  std::vector<platform::Ref<GenericButton>> buyButtons;
  bool buyButtonsBuilt = false;

  // Where the rig stands in front of each board, for board buttons that do
  // not move it themselves; a navigation button names its board by its message.
  platform::Ref<platform::GameObject> cameraRig;
  platform::Ref<platform::GameObject> mainView;
  platform::Ref<platform::GameObject> epicView;
  platform::Ref<platform::GameObject> silverView;
  platform::Ref<platform::GameObject> confirmationView;

  void GoToStorePage(Page page);
  void RegisterButtonHit(GenericButton& button);
  void Close();
  // The exchange button's state and label for the player's balances.
  void RefreshExchangeButton();
  void RefreshBalances();
  void MakeBuyButtons(const std::vector<ProductContainer>* products);
  void OnPurchaseComplete(bool success, const std::string& productId);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  platform::Routine WaitForProducts();
  void Subscribe(GenericButton* button);
  void MoveRigTo(platform::GameObject* view);
  // Sends the tap to a board camera button and moves the rig to the view when
  // nothing on that object moves it.
  void PressBoardButton(platform::GameObject* button, platform::GameObject* view);

  // A button may go before the screen does (scene teardown): each press
  // subscription is dropped only from a button still alive.
  struct Hit {
    platform::Ref<GenericButton> button;
    int token = 0;
  };
  void Unsubscribe();
  std::vector<Hit> hits_;
  platform::EventSubscription<bool, const std::string&> purchaseResult_;
  platform::GameObject* lastView_ = nullptr;
  bool hasTemplate_ = false;
};

}  // namespace kelvard
