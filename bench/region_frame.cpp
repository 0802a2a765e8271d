// A region scene: its load and set-up up to the region's set-up notice, and
// one headless frame of the region with the avatar walking back and forth.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchFolder.h"
#include "backend/headless/HeadlessBackend.h"
#include "career/Home.h"
#include "combat/Warrior.h"
#include "core/CareerData.h"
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
#include "presentation/CharacterMover.h"
#include "rules/Perk.h"

namespace {

using namespace kelvard;

using kelvard::bench::Folder;

// A started game (managers, loaded save, a living test character with a life under way) in a headless engine.
class StartedRegion {
 public:
  StartedRegion() {
    platform::Debug::SetEcho(false);
    platform::Config::SetCurrent(platform::Config{});
    platform::Paths::SetDataDir(folder_.path());
    platform::PlayerSettings::Open(folder_.path() / "settings.db");
    std::array<std::uint8_t, 32> storeKey{};
    std::array<std::uint8_t, 32> verifyKey{};
    for (std::size_t i = 0; i < 32; ++i) {
      storeKey[i] = static_cast<std::uint8_t>(11 + i * 7);
      verifyKey[i] = static_cast<std::uint8_t>(97 + i * 7);
    }
    platform::EncryptedSettings::SetKeys(storeKey, verifyKey);
    platform::Resources::SetRoot(KELVARD_SOURCE_DATA_DIR);
    SaveManager::SetSaveGameTemp(nullptr);
    Player::ResetRun();
    SplashScreen::ResetSplash();
    engine_ = std::make_unique<platform::Engine>();
    engine_->SetBackend(&backend_);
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
    PlayerController::SetTestCharacter(controller_->characterData);
    controller_->characterData->isAlive = true;
    controller_->careerData->choices = {100};
    controller_->careerData->experience = 10;
  }
  ~StartedRegion() {
    engine_.reset();
    platform::PlayerSettings::Close();
  }

  // Loads the region and runs frames until its root has raised the set-up notice.
  void EnterRegion(const std::string& scene) {
    bool setUp = false;
    platform::EventSubscription<> loaded(Home::OnLoadHome, [&setUp] { setUp = true; });
    platform::SceneManager::LoadScene(scene);
    for (int i = 0; i < 10 && !setUp; ++i) engine_->RunFrame();
  }

  // The avatar walks between two points for as long as the frames run.
  void KeepWalking() {
    CharacterMover* mover = controller_->character.get();
    if (!mover || mover->isMoving) return;
    const float x = mover->transform().position().x > 0 ? -4.0f : 4.0f;
    mover->MoveTo({x, 0, 2}, false);
  }

  void Frame() { engine_->RunFrame(); }

 private:
  Folder folder_;
  platform::HeadlessBackend backend_;
  std::unique_ptr<platform::Engine> engine_;
  PlayerController* controller_ = nullptr;
};

void BM_RegionLoadToSetUp(benchmark::State& state) {
  StartedRegion game;
  game.EnterRegion("Home");
  for (auto _ : state) game.EnterRegion("Home");
}
BENCHMARK(BM_RegionLoadToSetUp)->Unit(benchmark::kMillisecond);

void BM_RegionFrameWalking(benchmark::State& state) {
  StartedRegion game;
  game.EnterRegion("Home");
  for (int i = 0; i < 30; ++i) game.Frame();
  for (auto _ : state) {
    game.KeepWalking();
    game.Frame();
  }
}
BENCHMARK(BM_RegionFrameWalking);

}  // namespace

BENCHMARK_MAIN();
