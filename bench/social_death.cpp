// One death's achievement checks and score reports against the local game
// services, signed in, as the main thread pays for them: the reports, their
// answers and the saved achievement text (goal: at most 1 ms). The local
// services and the settings' unreported maxima are written to disk on their
// own threads.

#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "backend/headless/HeadlessBackend.h"
#include "core/CareerData.h"
#include "core/Game.h"
#include "core/Player.h"
#include "core/PlayerController.h"
#include "core/TotalStats.h"
#include "online/SocialManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/os/Config.h"
#include "platform/os/Dispatcher.h"
#include "platform/os/Paths.h"
#include "platform/services/gameservices/LocalGameServices.h"
#include "platform/storage/EncryptedSettings.h"
#include "platform/storage/PlayerSettings.h"
#include "core/SaveManager.h"

namespace {

using namespace kelvard;

struct SignedInPlayer {
  // Paths, settings store and keys are ready before the game services exist, and the services are
  // current before SocialManager is added and logs in.
  SignedInPlayer() {
    dir = std::filesystem::temp_directory_path() / ("kelvard-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    platform::Debug::SetEcho(false);
    platform::Config::SetCurrent(platform::Config{});
    platform::Paths::SetDataDir(dir);
    platform::Resources::SetRoot(platform::Paths::DataRoot());
    platform::PlayerSettings::Open(dir / "settings.db");
    std::array<uint8_t, 32> cipher{}, naming{};
    for (std::size_t i = 0; i < cipher.size(); ++i) {
      // Only the low byte is kept, so larger products wrap: i = 20 gives 261, stored as 5.
      cipher[i] = static_cast<uint8_t>(i * 13 + 1);
      naming[i] = static_cast<uint8_t>(i * 29 + 7);
    }
    platform::EncryptedSettings::SetKeys(cipher, naming);
    ::setenv("KELVARD_OFFLINE", "0", 1);
    services = std::make_shared<platform::gameservices::LocalGameServices>();
    platform::gameservices::GameServices::SetCurrent(services);

    engine = std::make_unique<platform::Engine>();
    engine->SetBackend(&backend);
    auto& manager = platform::GameObject::Create("GameManager");
    manager.AddComponent<Game>();
    manager.AddComponent<SaveManager>();
    controller = &manager.AddComponent<PlayerController>();
    player = &manager.AddComponent<Player>();
    manager.AddComponent<SocialManager>();
    Player::Load();
    // Set after Player::Load, so the loaded state does not replace these values.
    controller->careerData->money = 1200;
    controller->careerData->memories = {"MIKLAGARD", "TRIBAL_KING"};
    player->totalStats->deaths = 120;
    SocialManager::Login(true);
    // Login's answers arrive through the dispatcher. The second round gives work posted during the
    // first a chance to run before timing begins.
    platform::MainThreadDispatcher::RunPending();
    platform::MainThreadDispatcher::RunPending();
  }
  // The flush comes first, while the directory its writes go to still exists. The engine and its
  // components go next, before the services are withdrawn and the store closed, and the directory
  // is removed last.
  ~SignedInPlayer() {
    services->Flush();
    engine.reset();
    platform::gameservices::GameServices::SetCurrent(nullptr);
    platform::PlayerSettings::Close();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  std::filesystem::path dir;
  platform::HeadlessBackend backend;
  std::unique_ptr<platform::Engine> engine;
  // Kept under its concrete type as well as being handed to GameServices, since the destructor
  // calls Flush on it.
  std::shared_ptr<platform::gameservices::LocalGameServices> services;
  PlayerController* controller = nullptr;
  Player* player = nullptr;
};

void BM_DeathReports(benchmark::State& state) {
  // The library may call this function several times while it looks for a suitable iteration
  // count. Being static, the player is set up and signed in only once, outside the timed loop, and
  // the death count runs on from call to call.
  static SignedInPlayer life;
  for (auto _ : state) {
    // Starting from 120, the first pass reports on death 121, and each later pass sees a new count
    // instead of repeating the last one.
    ++life.player->totalStats->deaths;
    SocialManager::ReportDeathScore("Ulf", "Ulf", life.player->totalStats->totalGlory + 10, 300, 120);
    SocialManager::CheckDeathAchievements();
    // This belongs inside the loop: otherwise the answers would pile up in the queue and their
    // cost would be missing from the result.
    platform::MainThreadDispatcher::RunPending();  // the services' answers, on the main thread
  }
  // Shows whether the figures are for a signed-in player: 0 means that the login did not hold and
  // the timing does not describe the intended case.
  state.counters["signed_in"] = SocialManager::IsAuthenticated() ? 1 : 0;
}
BENCHMARK(BM_DeathReports)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
