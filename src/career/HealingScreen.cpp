/*
 * Runs the sauna screen from the player's arrival to its own destruction. SaunaEntrance passes an
 * activation to the shared instance, which stops normal play for a wounded character and then
 * opens. OnGUI draws the screen and turns button presses into payments. A payment has to succeed
 * before Heal lowers the wounds, saves and tells the listeners. Close waits a moment, then Close2
 * gives back the world, the game state and the main camera before the object is destroyed.
 */
#include "career/HealingScreen.h"

#include <algorithm>

#include "career/AdventureManager.h"
#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/Epic.h"
#include "core/Game.h"
#include "core/GameStats.h"
#include "core/GameVersion.h"
#include "core/Player.h"
#include "core/PlayerData.h"
#include "menus/CharacterMenu.h"
#include "online/Store.h"
#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Trace.h"
#include "platform/gui/GUI.h"
#include "presentation/PlayerActivation.h"
#include "presentation/ScreenManager.h"
#include "presentation/SoundManager.h"

namespace kelvard {

KELVARD_COMPONENT(HealingScreen);
KELVARD_COMPONENT(SaunaEntrance);

namespace {

using platform::GUI;

constexpr platform::Color kUnaffordable{1, 0, 0, 1};
const std::string kStoreContext = "Healing";

float W() { return static_cast<float>(platform::Screen::width); }
float H() { return static_cast<float>(platform::Screen::height); }

platform::GUIStyle& Style(const char* name) { return GUI::CurrentSkin().GetStyle(name); }

void OpenStore() { Store::Open(StoreInstanceManager::Page::EpicPoints, kStoreContext); }

// The amount is the epic points paid, not the wounds healed: three wounds at a price of 2 are
// logged as 6.
void LogEpicUse(int amount) {
  GameStats::Log("use_epic", {{"amount", std::to_string(amount)}, {"context", "healing"}});
}

// Tells Close2 whether an adventure opened the sauna as one of its steps. With no adventure
// manager the answer is false.
bool OverlayInHealing() {
  const AdventureManager* overlay = AdventureManager::Instance();
  return overlay && overlay->AdventureState() == AdventureManager::State::Healing;
}

}  // namespace

// An empty reference means there is no screen or the last one has closed. Close2 empties it before
// destroying its object, so a call made after that gets a new screen, not the one going away.
HealingScreen* HealingScreen::Instance() {
  if (!instance_) {
    auto& object = platform::Engine::Current().CreateObject("HealingScreen");
    instance_ = &object.AddComponent<HealingScreen>();
    if (GameVersion::ShouldDebug()) platform::Debug::Log("New Sauna object created.");
  }
  return instance_.get();
}

void HealingScreen::Awake() {
  instance_ = this;
  // An empty path makes OnGUI leave out the picture and draw the rest.
  saunaImage = platform::Resources::Exists(kPicture) ? kPicture : "";
  RegisterMessage(PlayerActivation::kMessage, [this](const std::any&) { OnPlayerActivate(); });
}

void HealingScreen::Start() {
  // The camera is remembered before it is switched off, because Close2 has to switch this same one
  // on again.
  if (platform::Camera* camera = platform::Camera::main()) {
    lastCamera = camera;
    camera->SetEnabled(false);
  }
}

void HealingScreen::OnDestroy() {
  // A later screen may already hold the shared reference, and this one must not clear it.
  if (instance_.get() == this) instance_ = nullptr;
}

// The world is hidden and the game made uninteractive only on the first activation during play,
// and only for a character with at least one wound. Open follows in either case.
void HealingScreen::OnPlayerActivate() {
  Game* game = Game::Instance();
  const auto character = Player::GetCharacterData();
  if (game && game->State() == Gamestate::Play && !isActive && character && character->wounds >= 1) {
    game->SetState(Gamestate::Uninteractive);
    ScreenManager::HideWorld();
  }
  Open();
}

void HealingScreen::Open() {
  isActive = true;
  OnSaunaOpen.Raise(true);
}

void HealingScreen::Close() {
  // A second press on Exit during the delay is ignored, so Close2 is scheduled once.
  if (IsInvoking("Close2")) return;
  // Real time: a paused game still leaves the sauna.
  Invoke("Close2", kCloseDelay, [this] { Close2(); }, platform::TimeKind::Real);
}

void HealingScreen::Close2() {
  isActive = false;
  // When the adventure is still in its healing step, it stays on top, so the world remains hidden
  // and the game state is left as it is.
  if (!OverlayInHealing()) {
    ScreenManager::ShowWorld();
    if (Game* game = Game::Instance()) game->SetState(Gamestate::Play);
  }
  OnSaunaOpen.Raise(false);
  if (instance_.get() == this) instance_ = nullptr;
  saunaImage.clear();
  if (lastCamera) lastCamera->SetEnabled(true);
  platform::GameObject::Destroy(gameObject());
}

void HealingScreen::Heal(int wounds) {
  const auto character = Player::GetCharacterData();
  // The count stops at zero: healing 3 with 2 wounds left gives 0, not -1.
  if (character) character->wounds = std::max(0, character->wounds - wounds);
  // Stored together with the payment, so a restart never keeps one without the other.
  if (Player* player = Player::Instance()) player->SaveData(false);
  platform::Trace::Line("heal: " + std::to_string(wounds));
  OnHeal.Raise(wounds);
}

void HealingScreen::HealOne(int price) {
  if (enabled()) SoundManager::PlaySound(SoundManager::SoundEffect::Click);
  // A refused payment ends here, before anything is logged or healed.
  if (!Player::PayEpic(price)) return;
  LogEpicUse(price);
  Heal(1);
}

void HealingScreen::HealAll(int price, int wounds) {
  SoundManager::PlaySound(SoundManager::SoundEffect::Click);
  // The wound count is tested first, so a call with nothing to heal does not reach the payment.
  // Three wounds at a price of 2 are paid as one sum of 6.
  if (wounds < 1 || !Player::PayEpic(price * wounds)) return;
  LogEpicUse(price * wounds);
  Heal(wounds);
}

void HealingScreen::OpenCharacterSheet() {
  const auto career = Player::GetCareerData();
  const auto character = Player::GetCharacterData();
  // The sheet may call back after this screen is gone. The reference is then empty and the
  // callback does nothing, where a plain pointer would dangle.
  platform::Ref<HealingScreen> self(*this);
  const auto reopen = [self] {
    if (self) self->gameObject().SetActive(true);
  };
  if (CharacterMenu::Open(career.get(), character.get(), reopen, false, nullptr, std::nullopt)) {
    gameObject().SetActive(false);
  }
}

void HealingScreen::OnGUI() {
  // The screen also stops drawing, and so stops taking presses, while the store is open or the
  // game is paused.
  if (!ScreenManager::RenderOnGUI || !isActive || Game::IsPaused() || Store::isOpen()) return;
  const auto character = Player::GetCharacterData();
  const auto player = Player::GetPlayerData();
  if (!character || !player) return;

  ScreenManager::SetGUISkin();
  if (const AdventureManager* overlay = AdventureManager::Instance(); overlay && !overlay->background.empty()) {
    GUI::DrawTexture({0, 0, W(), H()}, overlay->background);
  }
  GUI::Label({0, 0, W(), 0.1f * H()}, "A Healing Sauna", Style("title"));
  // Sizes follow the screen height, so the picture stays square at any width. At 1920 by 1080 it
  // is 378 wide and starts at x 1380, y 216.
  if (!saunaImage.empty()) GUI::DrawTexture({W() - 0.5f * H(), 0.2f * H(), 0.35f * H(), 0.35f * H()}, saunaImage);

  const int price = Epic::GetHealingCost(*character);
  const int epic = player->epicPoints;
  GUI::Label({0.05f * W() + 96, 0.12f * H(), 0.5f * W() - 96, 0.4f * H()},
             "Sauna is a place of healing for both body and soul.\n\nYou have " + std::to_string(character->wounds) +
                 " wound(s).\nEpic Points: " + std::to_string(epic));

  if (character->wounds >= 1) {
    // A price out of reach turns the button red but leaves it working: the press then opens the
    // store.
    const bool short1 = player->epicPoints < price;
    GUI::color = short1 ? kUnaffordable : platform::Color::white();
    if (GUI::Button({0.1f * W(), 0.65f * H(), 0.8f * H(), 0.1f * H()}, "Heal 1 wound \xE2\x82\xAC" + std::to_string(price),
                    Style("btn_8x1"))) {
      if (short1) {
        OpenStore();
      } else {
        HealOne(price);
      }
    }
  }
  // The wounds are read again because HealOne may have run just above in this same pass. With 2
  // wounds before that press, 1 is left and the second button is not drawn.
  const int wounds = character->wounds;
  if (wounds >= 2) {
    const bool shortAll = player->epicPoints < price * wounds;
    GUI::color = shortAll ? kUnaffordable : platform::Color::white();
    if (GUI::Button({0.1f * W(), 0.75f * H(), 0.8f * H(), 0.1f * H()},
                    "Heal all wounds (" + std::to_string(price * wounds) + " Epic Points)",
                    Style(shortAll ? "btn_6x1" : "btn_8x1"))) {
      if (shortAll) {
        OpenStore();
      } else {
        HealAll(price, character->wounds);
      }
    }
  }
  // The tint applies to all that is drawn after it, so it is reset or Exit could turn red too.
  GUI::color = platform::Color::white();
  if (GUI::Button({0.1f * W(), 0.85f * H(), 0.8f * H(), 0.1f * H()}, "Exit", Style("btn_8x1"))) {
    SoundManager::PlaySound(SoundManager::SoundEffect::Click);
    Close();
  }
  const AdventureManager* overlay = AdventureManager::Instance();
  // An adventure can name its own style for the sheet button. Without one the skin's plain button
  // is used.
  const std::string buttonStyle = overlay ? overlay->characterButtonStyle : std::string();
  if (GUI::Button({W() - 0.21f * H(), 0.01f * H(), 0.2f * H(), 0.2f * H()}, "",
                  buttonStyle.empty() ? GUI::CurrentSkin().button : GUI::CurrentSkin().GetStyle(buttonStyle))) {
    OpenCharacterSheet();
  }
}

void SaunaEntrance::Awake() {
  RegisterMessage(PlayerActivation::kMessage, [](const std::any&) { HealingScreen::Instance()->OnPlayerActivate(); });
}

}  // namespace kelvard
