/*
 * Keeps one Game component alive across scenes and holds the pause flag and the game state,
 * raising an event when either changes. Instance finds the component or creates it on demand,
 * while Awake and OnEnable register one that a scene brings along. OnEnable also removes a surplus
 * manager.
 */
#include "core/Game.h"

#include <string>

#include "core/GameVersion.h"
#include "platform/audio/AudioListener.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"

namespace kelvard {

KELVARD_COMPONENT(Game);

platform::Event<bool> Game::OnPauseGame;
platform::Event<Gamestate> Game::OnStateChange;

namespace {
constexpr const char* kGameManager = "GameManager";
}

// Tries the cheapest source first: the remembered component, an object with the manager's name,
// the shipped resource, and last a bare new object.
Game* Game::Instance() {
  if (instance_) return instance_.get();
  if (platform::GameObject* existing = platform::GameObject::Find(kGameManager)) {
    if (Game* game = existing->GetComponent<Game>()) {
      instance_ = platform::Ref<Game>(*game);
      return game;
    }
  }
  Game* game = nullptr;
  if (platform::Resources::Exists(kGameManager)) {
    if (GameVersion::ShouldDebug()) platform::Debug::LogWarning("Creating a new GameManager.");
    if (platform::GameObject* made = platform::GameObject::Instantiate(kGameManager)) {
      // Gives the copy the name that the search above looks for.
      made->name = kGameManager;
      game = made->GetComponent<Game>();
      if (!game) game = &made->AddComponent<Game>();
    }
  }
  if (!game) {
    if (GameVersion::ShouldDebug()) {
      platform::Debug::LogWarning("No shipped GameManager found, creating a new one.");
    }
    game = &platform::GameObject::Create(kGameManager).AddComponent<Game>();
  }
  instance_ = platform::Ref<Game>(*game);
  return game;
}

void Game::SetIsPaused(bool paused) {
  if (Game* game = Instance()) game->SetPause(paused);
}

void Game::SetPause(bool doPause) {
  if (doPause == isPaused) return;
  const std::string& scene = platform::SceneManager::GetActiveScene().name;
  // Only pausing is refused in these scenes; a resume still goes through.
  if (doPause && (scene == "GameLoader" || scene == "MainMenu")) return;
  // The flag, time scale and sound are set before the event, so listeners find the new state in
  // place.
  isPaused = doPause;
  platform::Time::timeScale = doPause ? 0.0f : 1.0f;
  if (pauseSounds) platform::AudioListener::pause = doPause;
  OnPauseGame.Raise(isPaused);
}

void Game::SetState(Gamestate value) {
  if (value == state) return;
  // Set before the event, so a listener that sets the same state again returns at the check above.
  state = value;
  if (GameVersion::ShouldDebug()) platform::Debug::Log(std::string(ToString(state)));
  OnStateChange.Raise(state);
}

void Game::Awake() {
  platform::GameObject::DontDestroyOnLoad(gameObject());
  instance_ = platform::Ref<Game>(*this);
}

void Game::OnEnable() {
  instance_ = platform::Ref<Game>(*this);
  int live = 0;
  for (Game* game : platform::GameObject::FindObjectsOfType<Game>()) {
    // Managers already on their way out are skipped, so they do not make their replacement look
    // like a duplicate.
    if (!game->destroyRequested() && !game->gameObject().destroyRequested()) ++live;
  }
  if (live != 1) {
    if (GameVersion::ShouldDebug()) platform::Debug::LogWarning("Invalid number of Game Managers!");
    // instance_ was pointed at this object above, so it is cleared before the object goes, and the
    // next Instance call searches again.
    instance_.Reset();
    gameObject().SetActive(false);
    platform::GameObject::Destroy(gameObject());
  }
}

void Game::OnApplicationQuit() { instance_.Reset(); }

void Game::ApplyFields(const platform::SceneFields& fields) { fields.Get("pauseSounds", pauseSounds); }

}  // namespace kelvard
