/*
 * Drives the on-screen display of a region: its buttons, counters, hearts and the sharing out of
 * touches. Showing and hiding works by switching the display's own camera, so the component keeps
 * running while hidden and can come back when the game state or pause changes. OnLoadHome may send
 * the player straight to the sauna or the character sheet, unless Home opens a screen of its own.
 * Update routes touches first and then refreshes the numbers, while button presses arrive through
 * subscriptions made in OnEnable.
 */
#include "career/HomeGUI.h"

#include <algorithm>

#include "career/HealingScreen.h"
#include "career/Home.h"
#include "career/Region.h"
#include "combat/HealthDisplay.h"
#include "combat/Warrior.h"
#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/Game.h"
#include "core/Player.h"
#include "core/PlayerController.h"
#include "core/PlayerData.h"
#include "core/GameSaveState.h"
#include "core/SaveManager.h"
#include "core/TotalStats.h"
#include "menus/CharacterMenu.h"
#include "online/SocialManager.h"
#include "online/Store.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Trace.h"
#include "platform/gui/TextMesh.h"
#include "presentation/CameraController.h"
#include "presentation/CameraTopView.h"
#include "presentation/GenericButton.h"
#include "presentation/TouchToMouseEvent.h"
#include "rules/CharacterFactory.h"

namespace kelvard {

KELVARD_COMPONENT(HomeGUI);

namespace {

bool DebugBuild() { return platform::Debug::isDebugBuild(); }

// Does nothing for a missing button or one already in the wanted state, so it can be called on
// every frame without switching the object again.
void SetShown(const platform::Ref<GenericButton>& button, bool shown) {
  if (button && button->gameObject().activeSelf() != shown) button->gameObject().SetActive(shown);
}

// True for exactly one basic sword and one basic shield, in either order. Two swords, or the pair
// plus a third item, do not count.
bool StartingKitOnly(const std::vector<std::string>& selected) {
  return selected.size() == 2 && std::count(selected.begin(), selected.end(), "basicsword") == 1 &&
         std::count(selected.begin(), selected.end(), "basicshield") == 1;
}

}  // namespace

HomeGUI::Arrival HomeGUI::ChooseArrival(const CareerData& career, const CharacterData& character) {
  // Wounds come first: a wounded character with three adventures and the starting kit goes to the
  // sauna, not the sheet.
  if (character.wounds >= 1) return Arrival::Sauna;
  const size_t taken = career.adventures.size();
  // The counts must match exactly. A player still in the starting kit sees the sheet after 3
  // adventures, not after 4, and then again at 10 and 25.
  if ((taken == 3 || taken == 10 || taken == 25) && StartingKitOnly(character.selectedEquipment)) return Arrival::Sheet;
  return Arrival::Nothing;
}

// OnEnable subscribes to the buttons listed here, so a new button needs an entry in this list as
// well as a branch in HandleButtonPress.
std::vector<platform::Ref<GenericButton>> HomeGUI::Buttons() const {
  return {addEpicButton,         addSilverButton,          optionsButton, customizeButton,
          viewModeButtonTopView, viewModeButtonFollowMode, healButton,    refreshButton};
}

void HomeGUI::OnEnable() {
  // Old subscriptions are dropped first, so that enabling the display again does not make one
  // press count twice.
  presses_.clear();
  for (const auto& button : Buttons()) {
    if (button) presses_.emplace_back(*button, [this](GenericButton& sender) { HandleButtonPress(sender); });
  }
  heal_ = platform::EventSubscription<int>(HealingScreen::OnHeal, [this](int) {
    if (healthDisplay) healthDisplay->SetHearts();
  });
  // Home raises this once per scene start, so the display has to be enabled by then to act on the
  // arrival.
  loadHome_ = platform::EventSubscription<>(Home::OnLoadHome, [this] { OnLoadHome(); });
  pause_ = platform::EventSubscription<bool>(Game::OnPauseGame, [this](bool) { AutoShowHide(); });
  state_ = platform::EventSubscription<Gamestate>(Game::OnStateChange, [this](Gamestate) { AutoShowHide(); });
  const SocialManager* social = SocialManager::Instance();
  // The refresh button is for players who have completed this achievement. Without a social
  // manager it stays hidden.
  SetShown(refreshButton, social && social->IsAchievementCompleted(SocialManager::Achievement::TribalKing));
}

// The handlers hold a pointer to this display, so they are released while it is disabled.
void HomeGUI::OnDisable() {
  presses_.clear();
  heal_.Reset();
  loadHome_.Reset();
  pause_.Reset();
  state_.Reset();
}

void HomeGUI::Start() {
  // A controller linked in the scene is kept; the main camera's is just the fallback, and the same
  // goes for mainTouch below.
  if (!cameraController) {
    if (platform::Camera* main = platform::Camera::main()) cameraController = main->gameObject().GetComponent<CameraController>();
  }
  if (!mainTouch) {
    if (platform::Camera* main = platform::Camera::main()) mainTouch = main->gameObject().GetComponent<TouchToMouseEvent>();
  }
  PlaceAnchors();
  // Until Init has run, warrior may be empty, and the code that uses it checks for that.
  Invoke("Init", kInitDelay, [this] { Init(); });
  // Switching views belongs to the home region. Elsewhere both buttons are hidden and Init makes
  // the camera follow the warrior.
  if (Region::current != RegionId::Home) {
    SetShown(viewModeButtonTopView, false);
    SetShown(viewModeButtonFollowMode, false);
  }
}

void HomeGUI::Init() {
  if (PlayerController* controller = PlayerController::Instance()) warrior = controller->combatController;
  if (healthDisplay && warrior) {
    healthDisplay->warrior = warrior;
    healthDisplay->Init(*warrior);
  }
  // Events report changes only, so the display is matched here to the state the game is already
  // in.
  AutoShowHide();
  if (Region::current != RegionId::Home && cameraController && warrior) cameraController->Follow(warrior->gameObject());
}

void HomeGUI::PlaceAnchors() {
  // Recorded even without a camera, so RouteTouches can tell a later turn of the device from this
  // one.
  lastScreenOrientation = platform::Screen::orientation;
  if (!guiCamera) return;
  const float aspect = static_cast<float>(platform::Screen::width) / static_cast<float>(std::max(1, platform::Screen::height));
  // The orthographic size is half the visible height, so this is half the width. At 1920 by 1080
  // with a size of 5 it is about 8.89, which puts the anchors at -8.89 and 8.89. The height is
  // raised to at least 1 above to avoid dividing by zero.
  const float reach = aspect * guiCamera->orthographicSize;
  const platform::Vector3 across = platform::Vector3::right() * reach;
  if (left) left->transform().localPosition = across * -1.0f;
  if (right) right->transform().localPosition = across;
}

// The camera alone decides this, so with no camera the display counts as hidden.
bool HomeGUI::IsShown() const { return guiCamera && guiCamera->enabled(); }

void HomeGUI::Show() {
  if (guiCamera && !guiCamera->enabled()) guiCamera->SetEnabled(true);
}

void HomeGUI::Hide() {
  if (guiCamera && guiCamera->enabled()) guiCamera->SetEnabled(false);
}

void HomeGUI::AutoShowHide() {
  const Game* game = Game::Instance();
  // With no game object the display hides, as it does in any state but play.
  const bool play = game && game->State() == Gamestate::Play && !Game::IsPaused();
  if (play) {
    Show();
  } else {
    Hide();
  }
}

void HomeGUI::OpenSauna() {
  HealingScreen* sauna = HealingScreen::Instance();
  if (!sauna) return;
  sauna->OnPlayerActivate();
  // Hidden only while the sauna is up: its close shows the display again.
  if (sauna->isActive) Hide();
}

// Returns whether the sheet really opened. Missing career or character data gives false and leaves
// the display as it was.
bool HomeGUI::OpenSheet() {
  const auto career = Player::GetCareerData();
  const auto character = Player::GetCharacterData();
  if (!career || !character) return false;
  const bool opened = CharacterMenu::Open(career.get(), character.get(), [this] { OnReturnFromCharacterMenu(); }, false,
                                          nullptr, std::nullopt);
  // Hidden only when the sheet is up; its close brings the display back.
  if (opened) Hide();
  return opened;
}

void HomeGUI::OnLoadHome() {
  // The root opened the level-up or the introduction: one screen at a time.
  if (const Home* home = Home::Instance(); home && home->OpensStartScreen()) return;
  const auto career = Player::GetCareerData();
  const auto character = Player::GetCharacterData();
  if (!career || !character) return;
  switch (ChooseArrival(*career, *character)) {
    case Arrival::Sauna:
      platform::Trace::Line("hud: sauna");
      OpenSauna();
      break;
    case Arrival::Sheet:
      // Traced only when the sheet opened, while the sauna line above is written before the
      // attempt.
      if (OpenSheet()) platform::Trace::Line("hud: sheet");
      break;
    case Arrival::Nothing:
      break;
  }
}

void HomeGUI::OnReturnFromCharacterMenu() {
  gameObject().SetActive(true);
  Show();
  if (Game* game = Game::Instance()) game->SetState(Gamestate::Play);
  if (PlayerController* shieldHolder = PlayerController::Instance()) shieldHolder->SetHomeShield();
  PlayerController* controller = PlayerController::Instance();
  if (Warrior* fighter = controller ? controller->combatController.get() : nullptr) {
    // The sheet may have changed what the character carries, so the figure in the region is fitted
    // out again and then given its material.
    fighter->InitEquipment(true);
    CharacterFactory::SetMaterial(*fighter);
  }
}

void HomeGUI::HandleButtonPress(GenericButton& button) {
  // Compares addresses, so a button the scene does not link is null and cannot match the sender.
  const auto is = [&button](const platform::Ref<GenericButton>& which) { return which.get() == &button; };
  if (is(addEpicButton)) {
    Store::Open(StoreInstanceManager::Page::EpicPoints, "homegui_epic");
  } else if (is(addSilverButton)) {
    Store::Open(StoreInstanceManager::Page::SilverCoins, "homegui_silver");
  } else if (is(optionsButton)) {
    Game::SetIsPaused(true);
  } else if (is(customizeButton)) {
    if (DebugBuild()) platform::Debug::Log("Activating customization");
    OpenSheet();
  } else if (is(viewModeButtonFollowMode)) {
    if (cameraController && warrior) cameraController->Follow(warrior->gameObject());
    // The two view buttons trade places, leaving on show the one that leads to the other view.
    SetShown(viewModeButtonFollowMode, false);
    SetShown(viewModeButtonTopView, true);
  } else if (is(viewModeButtonTopView)) {
    if (cameraController) cameraController->TopView();
    SetShown(viewModeButtonFollowMode, true);
    SetShown(viewModeButtonTopView, false);
  } else if (is(healButton)) {
    OpenSauna();
  } else if (is(refreshButton)) {
    // The live lifetime statistics are what the next save writes; the stored record is kept in step.
    Player* player = Player::Instance();
    if (player) {
      // A player without statistics gets a record first, so this refresh is counted too.
      if (!player->totalStats) player->totalStats = std::make_shared<TotalStats>();
      ++player->totalStats->adventureRefreshCount;
    }
    // The save may share its record with the player. The comparison keeps one refresh from
    // counting twice: 4 becomes 5, not 6.
    if (const auto save = SaveManager::LocalSave(); save && save->totalStats && (!player || save->totalStats != player->totalStats)) {
      ++save->totalStats->adventureRefreshCount;
    }
    // Comes after the counting, because the start of a region scene saves the game.
    Region::LoadRegion(Region::current);
  }
}

void HomeGUI::RouteTouches() {
  PlayerController* controller = PlayerController::Instance();
  if (!IsShown()) {
    // While the display is hidden, the controller gets touches only in the character zoom; the
    // main camera's handler gets them in any mode.
    if (cameraController && cameraController->mode == CameraController::Mode::CharacterZoom && controller) {
      controller->HandleTouch();
    }
    if (mainTouch) mainTouch->HandleTouch();
    return;
  }
  if (lastScreenOrientation != platform::Screen::orientation) PlaceAnchors();
  if (guiTouch) guiTouch->HandleTouch();
  // A touch that landed on the display stops here, so that pressing a button does not also act on
  // the world behind it.
  if (guiTouch && guiTouch->isTouched) return;
  if (controller) controller->HandleTouch();
  if (cameraController && cameraController->mode == CameraController::Mode::TopView && cameraController->topView) {
    cameraController->topView->HandleTaps();
  }
}

void HomeGUI::UpdateCounters() {
  // Read afresh on each update while shown, so a payment or purchase appears without an event of
  // its own.
  if (const auto career = Player::GetCareerData(); career && silverText) silverText->text = SilverLabel(career->money);
  if (const auto player = Player::GetPlayerData(); player && epicText) epicText->text = EpicLabel(player->epicPoints);
}

void HomeGUI::UpdateHealButton() {
  const auto character = Player::GetCharacterData();
  // The button goes away once the last wound is healed, and also when there is no character.
  SetShown(healButton, character && character->wounds >= 1);
}

void HomeGUI::UpdateHearts() {
  if (!healthDisplay || !warrior || !warrior->characterData()) return;
  // The row is rebuilt only when the number of hearts has changed. Healing goes through the OnHeal
  // subscription, which refreshes the existing hearts.
  if (healthDisplay->heartCount != HealthDisplay::HeartsFor(*warrior->characterData())) {
    healthDisplay->warrior = warrior;
    healthDisplay->Init(*warrior);
  }
}

void HomeGUI::Update() {
  // Taken before the touches are routed, because a press can hide the display by opening the sauna
  // or the sheet. The numbers are still refreshed in that frame, and a display that has just been
  // shown waits for the next one.
  const bool wasShown = IsShown();
  RouteTouches();
  if (!wasShown) return;
  UpdateCounters();
  UpdateHealButton();
  UpdateHearts();
}

// The strings are the keys of the scene data and must match it. Start looks for cameraController
// and mainTouch on the main camera if they are empty here.
void HomeGUI::ApplyFields(const platform::SceneFields& fields) {
  healthDisplay = fields.ComponentRef<HealthDisplay>("healthDisplay");
  guiCamera = fields.ComponentRef<platform::Camera>("guiCamera");
  guiTouch = fields.ComponentRef<TouchToMouseEvent>("guiTouch");
  mainTouch = fields.ComponentRef<TouchToMouseEvent>("mainTouch");
  addEpicButton = fields.ComponentRef<GenericButton>("addEpicButton");
  addSilverButton = fields.ComponentRef<GenericButton>("addSilverButton");
  optionsButton = fields.ComponentRef<GenericButton>("optionsButton");
  customizeButton = fields.ComponentRef<GenericButton>("customizeButton");
  viewModeButtonTopView = fields.ComponentRef<GenericButton>("viewModeButtonTopView");
  viewModeButtonFollowMode = fields.ComponentRef<GenericButton>("viewModeButtonFollowMode");
  healButton = fields.ComponentRef<GenericButton>("healButton");
  refreshButton = fields.ComponentRef<GenericButton>("refreshButton");
  cameraController = fields.ComponentRef<CameraController>("cameraController");
  silverText = fields.ComponentRef<platform::TextMesh>("silverText");
  epicText = fields.ComponentRef<platform::TextMesh>("epicText");
  left = fields.ObjectRef("left");
  right = fields.ObjectRef("right");
}

}  // namespace kelvard
