/*
 * Runs the store screen: it moves a camera rig between the boards, shows the balances, builds the
 * buy buttons and turns presses into calls on Store. OnEnable subscribes to the buttons and builds
 * the product list, or waits for it; OnDisable drops the subscriptions and stops the wait. Presses
 * arrive in RegisterButtonHit, which tells buttons apart by address. A purchase leaves through
 * Store::Buy, and its result returns through Store::OnPurchaseComplete, which on success takes the
 * rig back to the last board. The screen object is reused between visits, so buttons once built
 * are only subscribed again.
 */
#include "online/StoreInstanceManager.h"

#include <algorithm>
#include <any>
#include <optional>

#include "core/CareerData.h"
#include "core/Player.h"
#include "core/PlayerData.h"
#include "online/Store.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/gui/TextMesh.h"
#include "presentation/GenericButton.h"
#include "presentation/ScreenManager.h"

namespace kelvard {

KELVARD_COMPONENT(StoreInstanceManager);

namespace {

// 500 / 20 = 25 epic points, the same division GetSilverWithEpic does, so the label and the price
// charged agree.
constexpr int kExchangePrice = Store::exchangeSilver / Store::epicPointsToSilver;

// Accepts null, so a text the scene leaves out is skipped without a test at each call.
void SetText(platform::TextMesh* text, const std::string& value) {
  if (text) text->text = value;
}

platform::TextMesh* FirstText(platform::GameObject& object) {
  return object.GetComponentInChildren<platform::TextMesh>(true);
}

}  // namespace

void StoreInstanceManager::Awake() {
  RegisterMessage("GoToStorePage", [this](const std::any& arg) {
    // The pointer form of any_cast gives null for another type instead of throwing, so a message
    // whose argument is not a Page is ignored.
    if (const auto* page = std::any_cast<Page>(&arg)) GoToStorePage(*page);
  });
}

// Both silver pages share one board. Main, Confirmation and Processing fall to the default and
// move nothing.
void StoreInstanceManager::GoToStorePage(Page page) {
  switch (page) {
    case Page::SilverCoins:
    case Page::EpicPointsToSilverCoins:
      if (toSilverMenuButton) toSilverMenuButton->SendMessage("Jump");
      MoveRigTo(silverView.get());
      break;
    case Page::EpicPoints:
      if (toEpicMenuButton) toEpicMenuButton->SendMessage("Jump");
      MoveRigTo(epicView.get());
      break;
    default:
      break;  // the camera stays where the last visit left it
  }
}

void StoreInstanceManager::MoveRigTo(platform::GameObject* view) {
  if (!view || !cameraRig) return;
  // The confirmation board is never remembered, so lastView_ still names the board the purchase
  // began on. Going from epicView to confirmationView leaves epicView here for OnPurchaseComplete
  // to return to.
  if (view != confirmationView.get()) lastView_ = view;
  cameraRig->transform().SetPosition(view->transform().position());
  cameraRig->transform().SetRotation(view->transform().rotation());
}

void StoreInstanceManager::PressBoardButton(platform::GameObject* button, platform::GameObject* view) {
  if (button) button->SendMessage("OnMouseUpAsButtonCustom");
  MoveRigTo(view);
}

// Does not look for an existing subscription: adding a button twice makes one press run
// RegisterButtonHit twice. The token is kept with the button because Remove needs both, and the
// handler captures this, so it must be removed before the component goes.
void StoreInstanceManager::Subscribe(GenericButton* button) {
  if (!button) return;
  hits_.push_back({platform::Ref<GenericButton>(*button),
                   button->OnButtonPress.Add([this](GenericButton& sender) { RegisterButtonHit(sender); })});
}

void StoreInstanceManager::Unsubscribe() {
  for (const Hit& hit : hits_) {
    // A button destroyed in the meantime gives null here and is passed over; its entry is still
    // cleared.
    if (GenericButton* button = hit.button.get()) button->OnButtonPress.Remove(hit.token);
  }
  hits_.clear();
}

void StoreInstanceManager::OnDestroy() { Unsubscribe(); }

void StoreInstanceManager::OnEnable() {
  // Starts from an empty list, so that enabling again does not stack subscriptions on those of an
  // earlier visit.
  Unsubscribe();
  Subscribe(exitButton.get());
  Subscribe(epicToSilverButton.get());
  RefreshBalances();
  RefreshExchangeButton();
  if (Store::Instance()) {
    if (!buyButtonsBuilt) {
      // Products already delivered are built at once; otherwise the routine waits for them. Once
      // buttons exist they are kept, and the branch below only renews their subscriptions.
      if (Store::Instance()->products) {
        MakeBuyButtons(&*Store::Instance()->products);
      } else {
        StartRoutine(WaitForProducts());
      }
    } else {
      for (auto& b : buyButtons) Subscribe(b.get());
    }
  } else if (platform::Debug::isDebugBuild() && !buyButtonsBuilt) {
    // Something to look at while the screen is built without a store.
    const std::vector<ProductContainer> samples{
        {"epic_points_250", "test 250", "$1.99", "", ProductContainer::ProductClass::EpicPoints,
         ProductContainer::ProductType::Consumable, 250},
        {"epic_points_600", "test 600", "$3.99", "", ProductContainer::ProductClass::EpicPoints,
         ProductContainer::ProductType::Consumable, 600}};
    // The sample list is local, which works because MakeBuyButtons copies the texts and ids it
    // needs and keeps no pointer to the list.
    MakeBuyButtons(&samples);
  }
  for (auto& b : switchMenuButtons) Subscribe(b.get());
  // Held from OnEnable to OnDisable, so a purchase result changes the texts and the rig only while
  // the screen is enabled.
  purchaseResult_ = platform::EventSubscription<bool, const std::string&>(
      Store::OnPurchaseComplete, [this](bool ok, const std::string& id) { OnPurchaseComplete(ok, id); });
}

void StoreInstanceManager::OnDisable() {
  Unsubscribe();
  purchaseResult_.Reset();
  // Ends a pending WaitForProducts. As buyButtonsBuilt is still false then, the next OnEnable
  // builds or waits again.
  StopAllRoutines();
}

void StoreInstanceManager::Update() {
  if (const Store* store = Store::Instance()) {
    for (auto& status : statusDisplays) SetText(status.get(), store->isWaiting() ? "Please wait..." : "");
  }
  // Read anew each frame, so any change of the balances shows without an event.
  RefreshBalances();
  if (platform::Input::GetKeyUp(platform::KeyCode::Escape) && ScreenManager::RenderOnGUI) Store::Close();
}

void StoreInstanceManager::RefreshBalances() {
  const auto playerData = Player::GetPlayerData();
  const auto career = Player::GetCareerData();
  // Without player data the amount shown is 100, and the silver below does the same without career
  // data.
  const std::string epic = "\xE2\x82\xAC" + std::to_string(playerData ? playerData->epicPoints : 100);
  const std::string silver = "$" + std::to_string(career ? career->money : 100);
  for (auto& text : epicDisplays) SetText(text.get(), epic);
  for (auto& text : silverDisplays) SetText(text.get(), silver);
}

void StoreInstanceManager::RefreshExchangeButton() {
  const auto playerData = Player::GetPlayerData();
  const auto career = Player::GetCareerData();
  GenericButton* button = epicToSilverButton.get();
  // If the player, the career or the button is missing, the button and its label stay as they
  // were.
  if (!playerData || !career || !button) return;
  platform::TextMesh* label = FirstText(button->gameObject());
  // Tested before the price, so at 10000 silver the label speaks of the limit even when points are
  // also short. Below that, 24 points switch the button off and 25 switch it on.
  if (career->money >= Store::maxMoney) {
    button->SetEnabled(false);
    SetText(label, "You have quite enough already.");
  } else if (playerData->epicPoints < kExchangePrice) {
    button->SetEnabled(false);
    SetText(label, "You need at least \xE2\x82\xAC" + std::to_string(kExchangePrice));
  } else {
    button->SetEnabled(true);
    SetText(label, "Turn \xE2\x82\xAC" + std::to_string(kExchangePrice) + " into $" +
                       std::to_string(Store::exchangeSilver));
  }
}

platform::Routine StoreInstanceManager::WaitForProducts() {
  while (true) {
    if (platform::Debug::isDebugBuild()) platform::Debug::Log("Waiting for products list...");
    // The wait comes before the test, so the first look is after three seconds. The store is
    // fetched anew each round, since it may appear or change between rounds; the routine ends
    // after one build.
    co_await platform::Seconds(3.0f);
    if (Store* store = Store::Instance(); store && store->products) {
      MakeBuyButtons(&*store->products);
      co_return;
    }
  }
}

void StoreInstanceManager::MakeBuyButtons(const std::vector<ProductContainer>* products) {
  // Leaves buyButtonsBuilt false, so the next OnEnable tries again.
  if (!products || products->empty()) {
    if (platform::Debug::isDebugBuild()) platform::Debug::LogWarning("Trying to make 0 buy buttons!");
    SetText(noConnectionText.get(), "No products found.\nPlease try again later.");
    return;
  }
  if (noConnectionText) noConnectionText->gameObject().SetActive(false);
  if (platform::Debug::isDebugBuild()) {
    platform::Debug::Log("Making " + std::to_string(products->size()) + " buy buttons");
  }
  if (silverButtonsMaster) platform::GameObject::Destroy(*silverButtonsMaster);
  buyButtons.clear();
  // Every button subscription goes; the others are made again below.
  Unsubscribe();
  Subscribe(exitButton.get());
  Subscribe(epicToSilverButton.get());
  for (auto& b : switchMenuButtons) Subscribe(b.get());

  const auto makeHolder = [](platform::GameObject* at, const char* name) -> platform::GameObject* {
    // Without an anchor there is no holder, and the loop below then skips the products of that
    // class.
    if (!at) return nullptr;
    platform::GameObject& holder = platform::GameObject::Create(name);
    holder.transform().SetParent(&at->transform(), false);
    holder.transform().SetPosition(at->transform().position());
    holder.transform().SetRotation(at->transform().rotation());
    return &holder;
  };
  platform::GameObject* epicHolder = makeHolder(epicButtonsPos.get(), "Epic Buttons");
  platform::GameObject* silverHolder = makeHolder(silverButtonsPos.get(), "Silver Buttons");
  epicButtonsMaster = epicHolder;
  silverButtonsMaster = silverHolder;

  const platform::ObjectTemplate button =
      hasTemplate_ ? productButton : platform::ObjectTemplate::FromResource(kDefaultProductButton);
  // Measured from the first button made, because the template's scale is not known until one
  // exists. Both columns then use the same step.
  std::optional<float> step;
  int epicCount = 0;
  int silverCount = 0;
  for (const auto& product : *products) {
    platform::GameObject* holder = nullptr;
    int* count = nullptr;
    if (product.productClass == ProductContainer::ProductClass::EpicPoints && epicHolder) {
      holder = epicHolder;
      count = &epicCount;
    } else if (product.productClass == ProductContainer::ProductClass::SilverCoins && silverHolder) {
      holder = silverHolder;
      count = &silverCount;
    } else {
      continue;
    }
    platform::GameObject* made = button.Instantiate(holder->transform().position(), holder->transform().rotation());
    // Skipped before the count goes up, so a button that could not be made leaves no gap in its
    // column.
    if (!made) continue;
    // One button's height and a little, as the template is scaled.
    if (!step) step = made->transform().localScale.y * 1.05f;
    // The count starts at 0, so the first button sits on the holder and the next ones go down from
    // it. A scale of 2 gives a step of 2.1 and offsets of 0, -2.1 and -4.2.
    made->transform().SetPosition(holder->transform().position() +
                                  platform::Vector3{0.0f, -1.0f, 0.0f} * (*step * static_cast<float>(*count)));
    ++*count;
    // Parented last: the step was taken from the scale, and the place from the holder's position,
    // while the button had no parent.
    made->transform().SetParent(&holder->transform(), true);
    SetText(FirstText(*made), product.name + "\n" + product.costText);
    // A template without a GenericButton still shows its text, but it is not subscribed or listed
    // and so takes no presses.
    if (auto* generic = made->GetComponentInChildren<GenericButton>(true)) {
      Subscribe(generic);
      // The id travels in the message; RegisterButtonHit hands it to Store::GetProduct to find the
      // product again.
      generic->message = product.identifier;
      buyButtons.emplace_back(generic);
    }
  }
  buyButtonsBuilt = true;
}

void StoreInstanceManager::RegisterButtonHit(GenericButton& button) {
  if (&button == exitButton.get()) {
    Store::Close();
  } else if (&button == epicToSilverButton.get()) {
    // A switched-off exchange button takes no taps.
    if (button.enabled()) Store::GetSilverWithEpic(Store::exchangeSilver);
  }
  // Membership is tested by address, so a navigation button's message is never looked up as a
  // product id.
  const bool isProduct = std::any_of(buyButtons.begin(), buyButtons.end(),
                                     [&](const platform::Ref<GenericButton>& b) { return b.get() == &button; });
  if (isProduct && !button.message.empty()) {
    Store* store = Store::Instance();
    if (const ProductContainer* product = store ? store->GetProduct(button.message) : nullptr) {
      // A copy, because GetProduct points into the store's own list, which could change during Buy
      // while the name is still needed below.
      const ProductContainer chosen = *product;
      Store::Buy(chosen);
      SetText(currentItemDisplay.get(), chosen.name);
      SetText(transactionScreenStatus.get(), "Please wait..");
      PressBoardButton(dummyToConfirmationButton.get(), confirmationView.get());
    }
  }
  const bool isNavigation =
      std::any_of(switchMenuButtons.begin(), switchMenuButtons.end(),
                  [&](const platform::Ref<GenericButton>& b) { return b.get() == &button; });
  if (isNavigation) {
    // Navigation buttons carry the board's name as their message; any other text moves nothing.
    if (button.message == "Main") MoveRigTo(mainView.get());
    if (button.message == "EpicPoints") MoveRigTo(epicView.get());
    if (button.message == "SilverCoins") MoveRigTo(silverView.get());
  }
  // A press may have changed the balances: with 30 points an exchange leaves 5, fewer than the 25
  // needed, so the button goes off.
  RefreshExchangeButton();
}

// A failure keeps the rig on the confirmation board so that its text can be read. Success returns
// to the last board, or to the main one if none was remembered.
void StoreInstanceManager::OnPurchaseComplete(bool success, const std::string& productId) {
  if (!success) {
    SetText(transactionScreenStatus.get(), "Failed:\n" + productId);
    return;
  }
  SetText(transactionScreenStatus.get(), "Success.");
  PressBoardButton(dummyBackButton.get(), lastView_ ? lastView_ : mainView.get());
}

void StoreInstanceManager::Close() { Store::Close(); }

// Single references change only when the scene supplies one, so values set earlier survive a
// missing key.
void StoreInstanceManager::ApplyFields(const platform::SceneFields& fields) {
  const auto button = [&](const char* key, platform::Ref<GenericButton>& out) {
    if (auto* b = fields.ComponentRef<GenericButton>(key)) out = b;
  };
  const auto object = [&](const char* key, platform::Ref<platform::GameObject>& out) {
    if (auto* o = fields.ObjectRef(key)) out = o;
  };
  const auto text = [&](const char* key, platform::Ref<platform::TextMesh>& out) {
    if (auto* t = fields.ComponentRef<platform::TextMesh>(key)) out = t;
  };
  const auto texts = [&](const char* key, std::vector<platform::Ref<platform::TextMesh>>& out) {
    // A missing key keeps the present list, while a key that is there replaces it, even with
    // nothing. Objects that are null or lack a TextMesh are left out, so positions may differ from
    // the scene's list.
    if (!fields.Has(key)) return;
    out.clear();
    for (auto* o : fields.ObjectRefs(key)) {
      if (auto* t = o ? o->GetComponent<platform::TextMesh>() : nullptr) out.emplace_back(t);
    }
  };
  button("exitButton", exitButton);
  button("epicToSilverButton", epicToSilverButton);
  object("toSilverMenuButton", toSilverMenuButton);
  object("toEpicMenuButton", toEpicMenuButton);
  if (fields.Has("switchMenuButtons")) {
    switchMenuButtons.clear();
    for (auto* o : fields.ObjectRefs("switchMenuButtons")) {
      if (auto* b = o ? o->GetComponent<GenericButton>() : nullptr) switchMenuButtons.emplace_back(b);
    }
  }
  texts("epicDisplays", epicDisplays);
  texts("silverDisplays", silverDisplays);
  texts("statusDisplays", statusDisplays);
  text("currentItemDisplay", currentItemDisplay);
  text("transactionScreenStatus", transactionScreenStatus);
  text("noConnectionText", noConnectionText);
  object("dummyBackButton", dummyBackButton);
  object("dummyToConfirmationButton", dummyToConfirmationButton);
  object("epicButtonsPos", epicButtonsPos);
  object("silverButtonsPos", silverButtonsPos);
  hasTemplate_ = fields.GetTemplate("productButton", productButton) || hasTemplate_;
  object("cameraRig", cameraRig);
  object("mainView", mainView);
  object("epicView", epicView);
  object("silverView", silverView);
  object("confirmationView", confirmationView);
}

}  // namespace kelvard
