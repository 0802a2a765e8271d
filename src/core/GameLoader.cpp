/*
 * Runs the start-up as one coroutine that shows a spinner, loads and checks the saved game, writes
 * a first save, signs in and waits some frames before StartGame picks the next scene. Awake
 * launches that routine and applies the quality level. Most steps go through Guarded, so a throw
 * in one still lets the next run. Order counts: the graveyard check reads the character that
 * Player::Load has just brought in.
 */
#include "core/GameLoader.h"

#include <exception>
#include <string>

#include "combat/DeveloperOptions.h"
#include "core/CharacterData.h"
#include "core/Game.h"
#include "core/GameVersion.h"
#include "core/Graveyard.h"
#include "core/Player.h"
#include "core/PlayerData.h"
#include "core/SaveManager.h"
#include "online/Authenticator.h"
#include "online/SocialManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Trace.h"
#include "platform/storage/PlayerSettings.h"
#include "presentation/LoadingSpinner.h"
#include "presentation/ModalDialogManager.h"
#include "presentation/QualityMenu.h"
#include "presentation/ScreenManager.h"

namespace kelvard {

KELVARD_COMPONENT(GameLoader);

namespace {

using Varnel::Authentication::Authenticator;

// Start-up must never stall: a failing step is logged and the next one runs.
template <class Step>
bool Guarded(const char* failurePrefix, Step&& step) {
  try {
    step();
    return true;
  } catch (const std::exception& e) {
    // The prefixes passed in end with a space because the exception's text is appended directly to
    // them.
    platform::Debug::LogError(std::string(failurePrefix) + e.what());
  } catch (...) {
    platform::Debug::LogError(std::string(failurePrefix) + "unknown failure");
  }
  // Reached after either catch, so a caller can choose a fallback, as StartGame does.
  return false;
}

// A settings database that could not be read was kept aside and a new game
// begun: the player hears of it, and where the old one is.
void TellOfDamagedSave() {
  const auto copy = platform::PlayerSettings::TakeDamagedCopy();
  if (!copy) return;
  ModalDialogManager* dialogs = ModalDialogManager::Instance();
  if (!dialogs) {
    // Without a dialog manager the player cannot be told, so the log is the one place that
    // mentions the damaged save.
    platform::Debug::LogError("Your saved game could not be read: no dialog manager to say so");
    return;
  }
  dialogs->ShowPopup("Your saved game could not be read",
                     "It is kept as " + copy->filename().string() + " in " + copy->parent_path().string() +
                         ", and a new game has begun.",
                     "OK", [] {});
}

}  // namespace

void GameLoader::Awake() {
  platform::Debug::Log("GAMELOADER");
  // The pause flag is static and outlives a scene, so a game left paused would otherwise still be
  // paused here.
  if (Game::IsPaused()) Game::SetIsPaused(false);
  StartRoutine(StartUp());
  ApplyQuality();
}

void GameLoader::ApplyQuality() {
  Guarded("Quality level not applied. ", [] {
    // Read before SetQuality so that the comparison below can tell a real change from a level that
    // was already in force. With level 2 running and 2 stored, both reads give 2 and the trace
    // line is written here.
    const int before = QualityMenu::QualityLevel();
    if (platform::PlayerSettings::HasKey(QualityMenu::kQualityLevelKey)) {
      QualityMenu::SetQuality(platform::PlayerSettings::GetInt(QualityMenu::kQualityLevelKey));
    } else {
      QualityMenu::SetQuality(QualityMenu::GetAutoQuality());
    }
    // SetQuality announces a change; a level already in force (the stored
    // one the program started with) is announced here, so a start always
    // says which level it runs at.
    if (QualityMenu::QualityLevel() == before && platform::Trace::Enabled()) {
      platform::Trace::Line("quality: " + std::to_string(before) + " " + QualityMenu::QualityLevelName(before));
    }
  });
}

void GameLoader::ApplyFields(const platform::SceneFields& fields) {
  fields.Get("fakeLoadCycles", fakeLoadCycles);
  fields.Get("fakeLoadCyclesSignedIn", fakeLoadCyclesSignedIn);
}

platform::Routine GameLoader::StartUp() {
  if (LoadingSpinner* spinner = LoadingSpinner::Instance()) spinner->Show("Loading");
  co_await platform::NextFrame();

  Guarded("Authenticator init fail. ", [] { Authenticator::Init(); });
  if (GameVersion::ShouldDebug()) platform::Debug::Log("Loading game");
  Guarded("Loading the saved game failed. ", [] { Player::Load(); });
  Guarded("Checking the graveyard failed. ", [] { Graveyard::AgreeWithSave(Player::GetCharacterData().get()); });
  Guarded("Telling of the damaged save failed. ", [] { TellOfDamagedSave(); });
  Guarded("The first save failed. ", [] { SaveManager::Save(false); });
  Guarded("Social sign in failed. ", [] { SocialManager::Login(true); });
  int wait = 0;
  if (!Guarded("Authenticator HasLoggedIn fail. ",
               [&] { wait = Authenticator::HasLoggedIn() ? fakeLoadCyclesSignedIn : fakeLoadCycles; })) {
    wait = 0;
  }

  // With the default fields this yields 32 frames, or 84 when signed in; zero or a negative count
  // skips the wait.
  while (wait > 0) {
    --wait;
    co_await platform::NextFrame();
  }

  // The spinner is looked up again instead of being held across the yields, during which it could
  // have gone.
  if (LoadingSpinner* spinner = LoadingSpinner::Instance()) spinner->Hide();
  StartGame();
}

void GameLoader::StartGame() {
  if (splashEnded) return;
  // Set before any work, so a second call during the resume cannot start it again.
  splashEnded = true;
  if (GameVersion::ShouldDebug()) platform::Debug::Log("StartGame");
  const bool resumed = Guarded("Resuming the saved game failed. ", [] {
    Player::Load();
    DeveloperOptions::PrepareRun();
    // This leaves just the lambda: Guarded still returns true, so the title scene is not loaded
    // over the chosen one.
    if (DeveloperOptions::StartInScene()) return;
    const auto character = Player::GetCharacterData();
    const auto playerData = Player::GetPlayerData();
    if (character && character->isAlive && playerData && playerData->playerState != PlayerData::State::GameOver) {
      Player::ContinueGame();
    } else {
      platform::SceneManager::LoadScene("MainMenu");
    }
  });
  // A throw while resuming ends at the title scene, so the player is not left in the loader.
  if (!resumed) platform::SceneManager::LoadScene("MainMenu");
  ScreenManager::RenderOnGUI = true;
}

}  // namespace kelvard
