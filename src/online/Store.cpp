/*
 * Opens and closes the store screen, passes purchases to the billing object and trades epic points
 * for silver. The static entry points find the live component through Instance() and call its own
 * methods. Opening records the main camera, the game state and the adventure state before
 * replacing them, and CloseImmediate puts them back, with isOpen_ making a repeated open or close
 * do nothing. Awake supplies the billing object when none is set, and the later engine callbacks
 * are passed on to it.
 */
#include "online/Store.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "career/AdventureManager.h"
#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/Game.h"
#include "core/GameStats.h"
#include "core/Player.h"
#include "core/PlayerData.h"
#include "core/SaveManager.h"
#include "online/PlatformBillingImplementation.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Trace.h"
#include "presentation/OverlayMessageManager.h"

namespace kelvard {

KELVARD_COMPONENT(Store);

namespace {

// Works byte by byte. The lambda takes unsigned char because std::tolower is undefined for
// negative values, which a plain char can hold for bytes above 127.
std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// True only when character and career data both exist, which lets Open read the career's money and
// the character's level without further null tests.
bool Living() {
  const auto character = Player::GetCharacterData();
  return character && Player::GetCareerData() && character->isAlive;
}

}  // namespace

// The names stand in the order of the Page values, which serve as the index, so a new page needs
// its name at the same place. A value outside the table gives "Main".
std::string_view ToString(StoreInstanceManager::Page page) {
  static constexpr std::array<std::string_view, 6> kNames{"Main",    "EpicPoints",   "SilverCoins",
                                                          "EpicPointsToSilverCoins", "Confirmation", "Processing"};
  const auto i = static_cast<std::size_t>(page);
  return i < kNames.size() ? kNames[i] : "Main";
}

Store* Store::Instance() {
  if (Store* recorded = instance_.get()) return recorded;
  // Reached when no live store is recorded, for example before Awake has run. A hit is stored so
  // the next call skips the search; an object without a Store component leaves the record empty
  // and the result null.
  if (platform::GameObject* object = platform::GameObject::Find("Store")) {
    if (Store* store = object->GetComponent<Store>()) instance_ = platform::Ref<Store>(*store);
  }
  return instance_.get();
}

void Store::Open(StoreInstanceManager::Page page, const std::string& context) {
  if (Store* store = Instance()) store->OpenStore(page);
  const auto playerData = Player::GetPlayerData();
  const bool living = Living();
  GameStats::Log("store_open",
                 {{"context", context},
                  {"current_epic", std::to_string(playerData ? playerData->epicPoints : 0)},
                  {"current_silver", living ? std::to_string(Player::GetCareerData()->money) : "0"},
                  {"level_player", living ? std::to_string(Player::GetCharacterData()->level) : "0"}});
}

void Store::Close() {
  if (Store* store = Instance()) store->CloseStore();
}

void Store::Buy(const ProductContainer& product) {
  Store* store = Instance();
  if (store && store->Billing) store->Billing->PurchaseProduct(product);
}

// The price is a whole-number division: 500 silver / 20 = 25 epic points. All conditions are
// tested before any balance changes, so an early false leaves both amounts untouched.
bool Store::GetSilverWithEpic(int silver) {
  const int price = silver / epicPointsToSilver;
  const auto playerData = Player::GetPlayerData();
  const auto career = Player::GetCareerData();
  if (!playerData || !career || playerData->epicPoints < price) {
    if (platform::Debug::isDebugBuild()) {
      platform::Debug::LogWarning("Not enough Epic Points to get " + std::to_string(silver) + " Silver Coins!");
    }
    return false;
  }
  // Both balances are read before anything moves: the log reports them, and previousSilver also
  // undoes the added silver when PayEpic refuses.
  const int previousEpic = playerData->epicPoints;
  const int previousSilver = career->money;
  const auto character = Player::GetCharacterData();
  // The silver first: the payment's save then holds both sides of the exchange.
  Player::AddMoney(silver);
  if (!Player::PayEpic(price)) {
    // Nothing paid, nothing gained.
    career->money = previousSilver;
    return false;
  }
  GameStats::Log("convert_epic_to_silver", {{"amount_epic", std::to_string(price)},
                                            {"amount_silver", std::to_string(silver)},
                                            {"level_player", std::to_string(character ? character->level : 0)},
                                            {"previous_epic", std::to_string(previousEpic)},
                                            {"previous_silver", std::to_string(previousSilver)}});
  platform::Trace::Line("exchange: €" + std::to_string(price) + " for $" + std::to_string(silver));
  OverlayMessageManager::ShowMessage("Got Silver!",
                                     "You gained $" + std::to_string(silver) + " for €" + std::to_string(price));
  // Raised after the payment has gone through, so listeners find the new balances. The save below
  // follows them.
  OnGetSilver.Raise(silver);
  SaveManager::Save(false);
  return true;
}

void Store::HandlePurchaseComplete(bool success, const std::string& productId) {
  if (!OnPurchaseComplete.empty()) OnPurchaseComplete.Raise(success, productId);
}

void Store::OpenStore(StoreInstanceManager::Page page) {
  // Without this test a second open would record the Uninteractive state as lastState and lose the
  // state to return to. It also means that a request for another page is ignored while the store
  // is open.
  if (isOpen_) return;
  if (Billing) Billing->StoreOpen();
  if (platform::Debug::isDebugBuild()) platform::Debug::Log("The Store is opening for business...");
  // Forgets the camera of an earlier visit, so that closing can't switch on a stale one when there
  // is no main camera now.
  lastCamera.Reset();
  if (platform::Camera* camera = platform::Camera::main()) {
    lastCamera = platform::Ref<platform::Camera>(*camera);
    camera->SetEnabled(false);
  }
  isOpen_ = true;
  Game* game = Game::Instance();
  // Must be read before SetState below; in the other order closing would restore Uninteractive.
  if (game) lastState = game->State();
  if (AdventureManager* adventure = AdventureManager::Instance()) adventureManagerState = static_cast<int>(adventure->AdventureState());
  if (game) game->SetState(Gamestate::Uninteractive);
  if (platform::GameObject* screen = storeObject.get()) {
    screen->SetActive(true);
  } else {
    // The scene's template is tried first, and the built-in screen is used when there is none or
    // it yields no object. The result is kept in storeObject, so later visits just switch it on
    // again.
    platform::GameObject* made = hasTemplate_ ? screenTemplate.Instantiate(platform::Vector3::up() * -500.0f,
                                                                          platform::Quaternion::identity())
                                              : nullptr;
    if (!made) {
      made = platform::ObjectTemplate::FromResource(kDefaultScreen)
                 .Instantiate(platform::Vector3::up() * -500.0f, platform::Quaternion::identity());
    }
    if (made) storeObject = platform::Ref<platform::GameObject>(*made);
  }
  platform::Trace::Line("store: open " + std::string(ToString(page)));
  if (platform::GameObject* screen = storeObject.get()) {
    // Sent after the screen is active or made, because StoreInstanceManager registers the handler
    // in its Awake. That handler accepts exactly a Page, so passing the page as an int would have
    // no effect.
    if (!screen->SendMessage("GoToStorePage", page, platform::SendMessageOptions::RequireReceiver)) {
      platform::Debug::LogError("The store screen does not answer GoToStorePage");
    }
  } else {
    platform::Debug::LogError("The store screen could not be made");
  }
}

void Store::CloseStore() { StartRoutine(CloseRoutine(0.0f)); }
void Store::CloseDelayed() { StartRoutine(CloseRoutine(0.0f)); }
void Store::CloseDelayed(float delay) { StartRoutine(CloseRoutine(delay)); }

platform::Routine Store::CloseRoutine(float delay) {
  // Even a zero or negative delay waits one frame, so a close requested by the exit button does
  // not switch the screen off in the middle of that button's handler.
  if (delay <= 0.0f) {
    co_await platform::NextFrame();
  } else {
    co_await platform::Seconds(delay);
  }
  CloseImmediate();
}

void Store::CloseImmediate() {
  if (!isOpen_) return;
  // Listeners run while isOpen_ is still true and before the screen, camera and states are changed
  // back.
  OnExitStore.Raise();
  isOpen_ = false;
  if (platform::Debug::isDebugBuild()) platform::Debug::Log("Closing the Store");
  if (platform::GameObject* screen = storeObject.get()) screen->SetActive(false);
  if (platform::Camera* camera = lastCamera.get()) camera->SetEnabled(true);
  if (AdventureManager* adventure = AdventureManager::Instance()) {
    adventure->SetAdventureState(static_cast<AdventureManager::State>(adventureManagerState));
  }
  if (Game* game = Game::Instance()) game->SetState(lastState);
  platform::Trace::Line("store: closed");
}

// The pointer leads into products and is valid only until that list changes, so copy the product
// if it must last longer. When ids differ only in case, the first in the list wins.
const ProductContainer* Store::GetProduct(const std::string& id) const {
  if (!products) {
    if (platform::Debug::isDebugBuild()) platform::Debug::LogWarning("No product " + id + " found (NULL products)!");
    return nullptr;
  }
  const std::string wanted = Lower(id);
  for (const auto& product : *products) {
    if (Lower(product.identifier) == wanted) return &product;
  }
  if (platform::Debug::isDebugBuild()) platform::Debug::LogWarning("No product " + id + " found!");
  return nullptr;
}

void Store::Awake() {
  if (!Billing) Billing = std::make_unique<PlatformBillingImplementation>();
  instance_ = platform::Ref<Store>(*this);
}

void Store::Start() {
  if (Billing) Billing->StoreStarted();
}

void Store::OnEnable() {
  if (Billing) Billing->StoreEnabled();
}

void Store::OnDisable() {
  if (Billing) Billing->StoreDisabled();
}

void Store::OnDestroy() {
  // Clears the record only if it names this store, so destroying an older store does not drop a
  // newer one.
  if (instance_.get() == this) instance_.Reset();
}

void Store::OnApplicationQuit() {
  if (Billing) Billing->ApplicationQuitting();
}

void Store::OnApplicationPause(bool paused) {
  if (Billing) Billing->ApplicationPaused(paused);
}

void Store::ApplyFields(const platform::SceneFields& fields) {
  // GetTemplate stands first so that it runs even when hasTemplate_ is already true; swapped, a
  // later template would never be read.
  hasTemplate_ = fields.GetTemplate("screenTemplate", screenTemplate) || hasTemplate_;
}

}  // namespace kelvard
