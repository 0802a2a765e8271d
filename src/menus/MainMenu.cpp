/*
 * Drives the title scene. Awake goes back to the first scene if the persistent player is missing,
 * Start chooses between the play board and character creation and captions the switches, and
 * OnEnable routes five buttons into RegisterButtonHit. The sound and music states live in static
 * flags of SoundManager and AmbientMusic; each toggle flips the flag, then updates the caption and
 * the stored setting from it.
 */
#include "menus/MainMenu.h"

#include "core/CharacterData.h"
#include "core/Game.h"
#include "core/GameStats.h"
#include "core/Player.h"
#include "core/PlayerData.h"
#include "core/TotalStats.h"
#include "menus/MoveCameraFrontButton.h"
#include "online/SocialManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Transform.h"
#include "platform/gui/TextMesh.h"
#include "platform/os/Config.h"
#include "platform/os/OS.h"
#include "platform/storage/PlayerSettings.h"
#include "platform/tween/Tween.h"
#include "presentation/AmbientMusic.h"
#include "presentation/GenericButton.h"
#include "presentation/ModalDialogManager.h"
#include "presentation/ScreenManager.h"
#include "presentation/SoundManager.h"

namespace kelvard {

KELVARD_COMPONENT(MainMenu);

namespace {

// The first scene of the build, which makes the persistent objects.
constexpr const char* kFirstScene = "Splash";

void ShowButtonText(const platform::Ref<GenericButton>& button, const std::string& text) {
  if (!button) return;
  if (auto* caption = button->gameObject().GetComponentInChildren<platform::TextMesh>(true)) caption->text = text;
}

}  // namespace

// A record marked alive still does not count once the player state is GameOver, so Start then
// hides the continue button.
bool MainMenu::HasLivingCharacter() {
  const auto character = Player::GetCharacterData();
  const auto player = Player::GetPlayerData();
  return character && character->isAlive && player && player->playerState != PlayerData::State::GameOver;
}

std::string MainMenu::SwitchText(const std::string& label, bool on) { return label + ": " + (on ? "On" : "Off"); }

void MainMenu::Awake() {
  // The title stands on the persistent player; without it the run begins again from its first scene.
  if (!Player::Instance()) platform::SceneManager::LoadScene(kFirstScene);
}

void MainMenu::Start() {
  Game::SetIsPaused(false);
  // The player is tested again because Awake may have found none, and the totals are read through
  // it.
  if (Player::Instance() && !HasLivingCharacter()) {
    const auto* totals = Player::Instance()->totalStats.get();
    // With no totals, or at most one game started, the camera goes straight to character creation.
    // From the second game on it stays at the play board, just without the continue button.
    if (!totals || totals->gamesStarted <= 1) MoveToCharacterCreation();
    if (continueButton) continueButton->SetActive(false);
  }
  ShowButtonText(soundsButton, SwitchText("Sounds", SoundManager::isSoundsOn));
  ShowButtonText(musicButton, SwitchText("Music", AmbientMusic::isOn));
  // No screen offers the replay setting.
  if (replayToggleButton) platform::GameObject::Destroy(replayToggleButton->gameObject());
  if (platform::Debug::isDebugBuild()) {
    for (const auto& object : testObjects) {
      if (object) platform::GameObject::Destroy(*object);
    }
  }
}

void MainMenu::MoveToCharacterCreation() {
  if (!newCharacterPosition) return;
  platform::GameObject* camera = menuCamera.get();
  if (!camera) return;
  // A tween still running on the camera would compete with the new one for its position.
  platform::Tween::Cancel(*camera);
  MoveCameraFrontButton::TraceMove(*newCharacterPosition);
  // The offset stops the camera 10 units short of the target along z, so that the board is in
  // view: a target at (4, 0, 0) puts the camera at (4, 0, -10). The easing covers most of the way
  // early and then settles.
  platform::Tween::MoveTo(*camera, newCharacterPosition->transform().position() + platform::Vector3{0, 0, -10},
                          kCreationMoveSeconds)
      .SetEase(platform::Ease::OutExpo);
}

void MainMenu::OnEnable() {
  // The game-services screens come only with a device that has a game-services platform.
  const bool services = SocialManager::ActiveSocialInterface() != SocialManager::SocialInterface::None;
  // The loop goes over pointers to the references, so a button the scene does not set is simply
  // skipped.
  for (const auto* button : {&showAchievementsButton, &showLeaderboardsButton}) {
    if (*button) (*button)->gameObject().SetActive(services);
  }
  for (const auto* button : {&soundsButton, &musicButton, &weblinkButton, &showAchievementsButton, &showLeaderboardsButton}) {
    presses_.Add(*button, [this](GenericButton& sender) { RegisterButtonHit(sender); });
  }
}

// Without this a second enable would subscribe again, and one press would flip a switch twice and
// leave it unchanged.
void MainMenu::OnDisable() { presses_.Clear(); }

// The sender is compared with each known button, and a press from another one is ignored.
void MainMenu::RegisterButtonHit(GenericButton& button) {
  if (showAchievementsButton == &button) {
    SocialManager::ShowAchievements();
  } else if (showLeaderboardsButton == &button) {
    SocialManager::ShowLeaderboards();
  } else if (soundsButton == &button) {
    ToggleSounds();
  } else if (musicButton == &button) {
    ToggleMusic();
  } else if (weblinkButton == &button) {
    OpenWebSite();
  }
}

// The flag flips first, so caption and setting both take the new state: from on, the button reads
// "Sounds: Off" and 0 is stored.
void MainMenu::ToggleSounds() {
  SoundManager::isSoundsOn = !SoundManager::isSoundsOn;
  ShowButtonText(soundsButton, SwitchText("Sounds", SoundManager::isSoundsOn));
  platform::PlayerSettings::SetInt(SoundManager::kSoundsOnKey, SoundManager::isSoundsOn ? 1 : 0);
}

void MainMenu::ToggleMusic() {
  AmbientMusic::isOn = !AmbientMusic::isOn;
  ShowButtonText(musicButton, SwitchText("Music", AmbientMusic::isOn));
  platform::PlayerSettings::SetInt(AmbientMusic::kMusicOnKey, AmbientMusic::isOn ? 1 : 0);
}

void MainMenu::OpenWebSite() {
  if (!platform::OS::IsNetworkReachable()) return;
  const std::string url = platform::Config::Current().Get(kWebSiteKey);
  // An empty address is a build without a site: the link does nothing.
  if (url.empty()) return;
  // Logged only after the network and address checks, so an attempt that opens nothing is not
  // counted.
  GameStats::Log("weblink", GameStats::Parameters{{"url", url}});
  platform::Application::OpenURL(url);
}

void MainMenu::Update() {
  // Reacting to the key's release asks once per keystroke, however long the key is held.
  if (platform::Input::GetKeyUp(platform::KeyCode::Escape) && ScreenManager::RenderOnGUI) ShowQuitPopup();
}

// Quitting happens only in the callback of the "QUIT" choice; "Cancel" is given an empty one.
void MainMenu::ShowQuitPopup() {
  if (auto* dialogs = ModalDialogManager::Instance()) {
    dialogs->ShowPopup(kQuitTitle, kQuitMessage, "QUIT", [] { platform::Application::Quit(); }, "Cancel", {});
  }
}

// A reference missing from the scene data keeps its present value instead of being cleared. The
// test objects are replaced as a whole, and only if their key is present, so an empty array
// empties the list.
void MainMenu::ApplyFields(const platform::SceneFields& fields) {
  const auto object = [&fields](const char* key, platform::Ref<platform::GameObject>& out) {
    if (auto* o = fields.ObjectRef(key)) out = platform::Ref<platform::GameObject>(*o);
  };
  const auto button = [&fields](const char* key, platform::Ref<GenericButton>& out) {
    if (auto* b = fields.ComponentRef<GenericButton>(key)) out = b;
  };
  object("newCharacterPosition", newCharacterPosition);
  object("continueButton", continueButton);
  fields.Get("showVersion", showVersion);
  if (fields.Has("testObjects")) {
    testObjects.clear();
    for (auto* o : fields.ObjectRefs("testObjects")) {
      if (o) testObjects.emplace_back(*o);
    }
  }
  object("menuCamera", menuCamera);
  button("showAchievementsButton", showAchievementsButton);
  button("showLeaderboardsButton", showLeaderboardsButton);
  button("weblinkButton", weblinkButton);
  button("soundsButton", soundsButton);
  button("musicButton", musicButton);
  button("replayToggleButton", replayToggleButton);
}

}  // namespace kelvard
