// One arena frame of a self-playing duel (both fighters, physics, perk
// activity and both computer opponents), a whole seeded duel, and the
// arena's rendered desktop frame with every display of the duel on (hearts,
// stamina bars, perk timers, status line, exchange panel, wound flash; goal:
// at most 8.3 ms, 120 frames a second).

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "BenchFolder.h"
#include "backend/headless/HeadlessBackend.h"
#ifdef KELVARD_HAVE_DESKTOP
#include "backend/desktop/DesktopBackend.h"
#endif
#include "combat/Combat.h"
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
#include "platform/engine/Random.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/gui/GuiLayer.h"
#include "platform/os/Config.h"
#include "platform/os/Paths.h"
#include "platform/storage/EncryptedSettings.h"
#include "platform/storage/PlayerSettings.h"
#include "rules/Perk.h"

namespace {

using namespace kelvard;

using kelvard::bench::Folder;

// A started game (managers, loaded save, a living test character) in a headless engine.
class StartedGame {
 public:
  explicit StartedGame(std::unique_ptr<platform::Backend> backend = std::make_unique<platform::HeadlessBackend>())
      : backend_(std::move(backend)) {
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
  ~StartedGame() {
    engine_.reset();
    platform::PlayerSettings::Close();
  }

  // A fresh living test character and a fight past its intro.
  void EnterFight(std::uint64_t seed) {
    platform::Random::SeedGameplay(seed);
    PlayerController::SetTestCharacter(controller_->characterData);
    controller_->characterData->isAlive = true;
    controller_->characterData->wounds = 0;
    Combat::opponent.reset();
    platform::SceneManager::LoadScene("Arena");
    engine_->RunFrame();
    if (Combat* fight = Combat::Instance()) {
      fight->AddPlayerAI();
      engine_->RunFrame();
      fight->StartCombat();
    }
    engine_->RunFrame();
  }

  void Frame() { engine_->RunFrame(); }

 private:
  Folder folder_;
  std::unique_ptr<platform::Backend> backend_;
  std::unique_ptr<platform::Engine> engine_;
  PlayerController* controller_ = nullptr;
};

void BM_ArenaFrame(benchmark::State& state) {
  StartedGame game;
  std::uint64_t seed = 1;
  game.EnterFight(seed);
  for (auto _ : state) {
    if (Combat::state != Gamestate::Play) {
      state.PauseTiming();
      game.EnterFight(++seed);
      state.ResumeTiming();
    }
    game.Frame();
  }
}
BENCHMARK(BM_ArenaFrame);

void BM_WholeDuel(benchmark::State& state) {
  StartedGame game;
  std::uint64_t seed = 1;
  std::int64_t frames = 0;
  for (auto _ : state) {
    game.EnterFight(seed++);
    for (int i = 0; i < 40000 && Combat::state == Gamestate::Play; ++i) {
      game.Frame();
      ++frames;
    }
  }
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WholeDuel)->Unit(benchmark::kMillisecond);

#ifdef KELVARD_HAVE_DESKTOP
void BM_DesktopArenaDisplaysFrame(benchmark::State& state) {
  if (!platform::DesktopBackend::Available(true)) {
    state.SkipWithError("no video driver can open a GL 3.3 window here");
    return;
  }
  platform::DesktopOptions options;
  options.pacing = false;
  options.audio = false;
  options.allowOffscreen = true;
  StartedGame game(std::make_unique<platform::DesktopBackend>(options));
  std::uint64_t seed = 1;
  game.EnterFight(seed);
  for (auto _ : state) {
    if (Combat::state != Gamestate::Play) {
      state.PauseTiming();
      game.EnterFight(++seed);
      state.ResumeTiming();
    }
    game.Frame();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
#else
void BM_DesktopArenaDisplaysFrame(benchmark::State& state) {
  state.SkipWithError("built without the desktop backend");
}
#endif
BENCHMARK(BM_DesktopArenaDisplaysFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
