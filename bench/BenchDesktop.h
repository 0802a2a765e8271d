#pragma once

// A started game for the benches: a user folder of its own with its settings
// database and the store's keys, and the game's managers in an engine drawn
// by the backend given (headless, or the desktop window), past the splash,
// in "Empty", with the save loaded.

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>

#include "BenchFolder.h"
#include "backend/headless/HeadlessBackend.h"
#ifdef KELVARD_HAVE_DESKTOP
#include "backend/desktop/DesktopBackend.h"
#endif
#include "core/CharacterData.h"
#include "core/Game.h"
#include "core/Player.h"
#include "core/PlayerController.h"
#include "core/SaveManager.h"
#include "core/SplashScreen.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/gui/GuiLayer.h"
#include "platform/os/Config.h"
#include "platform/os/Paths.h"
#include "platform/storage/EncryptedSettings.h"
#include "platform/storage/PlayerSettings.h"
#include "rules/Perk.h"

namespace kelvard::bench {

// The user folder of a bench run with its settings open, the store's keys
// set and the game's data as the resource root.
class UserData {
 public:
  UserData() {
    platform::Debug::SetEcho(false);
    platform::Config::SetCurrent(platform::Config{});
    platform::Paths::SetDataDir(folder_.path());
    platform::PlayerSettings::Open(folder_.path() / "settings.db");
    std::array<std::uint8_t, 32> storeKey{};
    std::array<std::uint8_t, 32> verifyKey{};
    for (std::size_t i = 0; i < storeKey.size(); ++i) {
      storeKey[i] = static_cast<std::uint8_t>(11 + i * 7);
      verifyKey[i] = static_cast<std::uint8_t>(97 + i * 7);
    }
    platform::EncryptedSettings::SetKeys(storeKey, verifyKey);
    platform::Resources::SetRoot(KELVARD_SOURCE_DATA_DIR);
  }
  ~UserData() { platform::PlayerSettings::Close(); }
  UserData(const UserData&) = delete;
  UserData& operator=(const UserData&) = delete;

  const std::filesystem::path& path() const { return folder_.path(); }

 private:
  Folder folder_;
};

// The processor time of every thread of this process so far, in seconds.
inline double ProcessSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

#ifdef KELVARD_HAVE_DESKTOP
// The desktop window as the benches draw into it: frames as fast as they
// come, no sound, SDL's offscreen driver where there is no display.
inline platform::DesktopOptions BenchDesktopOptions() {
  platform::DesktopOptions options;
  options.pacing = false;
  options.audio = false;
  options.allowOffscreen = true;
  return options;
}
#endif

class StartedGame {
 public:
  // Makes the backend once the user folder and data root are set.
  using MakeBackend = std::function<std::unique_ptr<platform::Backend>()>;

  explicit StartedGame(const MakeBackend& makeBackend = [] { return std::make_unique<platform::HeadlessBackend>(); }) {
    backend_ = makeBackend();
    SaveManager::SetSaveGameTemp(nullptr);
    Player::ResetRun();
    SplashScreen::ResetSplash();
    engine_ = std::make_unique<platform::Engine>();
    engine_->SetBackend(backend_.get());
    platform::GuiLayer::Install(*engine_);
    Perk::LoadPerks();

    auto& managers = platform::GameObject::Create("GameManager");
    managers.AddComponent<kelvard::Game>();
    managers.AddComponent<SaveManager>();
    controller_ = &managers.AddComponent<PlayerController>();
    managers.AddComponent<Player>();
    platform::GameObject::Create("Splash").AddComponent<SplashScreen>();
    engine_->RunFrame();
    engine_->RunFrame();
    platform::SceneManager::LoadScene("Empty");
    engine_->RunFrame();
    Player::Load();
  }
  ~StartedGame() { engine_.reset(); }
  StartedGame(const StartedGame&) = delete;
  StartedGame& operator=(const StartedGame&) = delete;

  // The loaded save's character, made the living test character.
  void LiveTestCharacter() {
    PlayerController::SetTestCharacter(controller_->characterData);
    controller_->characterData->isAlive = true;
    controller_->characterData->wounds = 0;
  }

  void Frame() { engine_->RunFrame(); }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) engine_->RunFrame();
  }
  PlayerController& controller() { return *controller_; }
  const std::filesystem::path& folder() const { return user_.path(); }

 private:
  UserData user_;  // before the engine and after it: its settings outlive every object
  std::unique_ptr<platform::Backend> backend_;
  std::unique_ptr<platform::Engine> engine_;
  PlayerController* controller_ = nullptr;
};

}  // namespace kelvard::bench
