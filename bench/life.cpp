// One whole life played by the game itself, headless and in-process: from the
// splash and the title through creation, the regions, adventures and fights
// to the first funeral, driven by the same self-playing driver as a developer
// run with --auto-choose. The goals: at most 1 s of CPU a life, at most 64 MB
// of peak memory. Reports the frames the life took, the peak resident set
// (getrusage's maximum, the whole process's), and per scene the frames spent
// in it and their wall-clock milliseconds, to show where a life goes.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "BenchFolder.h"
#include "backend/headless/HeadlessBackend.h"
#include "career/AdventureAutoPlay.h"
#include "combat/Combat.h"
#include "combat/DeveloperOptions.h"
#include "core/Player.h"
#include "core/SaveManager.h"
#include "core/SplashScreen.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/gui/GuiLayer.h"
#include "platform/gui/GuiQuery.h"
#include "platform/os/Config.h"
#include "platform/os/Dispatcher.h"
#include "platform/os/Paths.h"
#include "platform/storage/EncryptedSettings.h"
#include "platform/storage/PlayerSettings.h"

namespace {

using namespace kelvard;

// A life that has not reached its funeral by then is stuck (a life takes tens of thousands).
constexpr int kFrameGuard = 3'000'000;

double PeakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// A fresh player's machine: its own user folder, store keys and settings.
class FreshMachine {
 public:
  FreshMachine() {
    platform::Debug::SetEcho(false);
    platform::Config::SetCurrent(platform::Config{});
    platform::Paths::SetDataDir(folder_.path());
    platform::Application::SetPersistentDataPath(folder_.path().string());
    platform::PlayerSettings::Open(folder_.path() / "settings.db");
    std::array<std::uint8_t, 32> storeKey{};
    std::array<std::uint8_t, 32> verifyKey{};
    for (std::size_t i = 0; i < 32; ++i) {
      storeKey[i] = static_cast<std::uint8_t>(29 + i * 3);
      verifyKey[i] = static_cast<std::uint8_t>(71 + i * 5);
    }
    platform::EncryptedSettings::SetKeys(storeKey, verifyKey);
    platform::Resources::SetRoot(KELVARD_SOURCE_DATA_DIR);
    SaveManager::SetSaveGameTemp(nullptr);
    Player::ResetRun();
    SplashScreen::ResetSplash();
  }
  ~FreshMachine() { platform::PlayerSettings::Close(); }
  FreshMachine(const FreshMachine&) = delete;
  FreshMachine& operator=(const FreshMachine&) = delete;

 private:
  kelvard::bench::Folder folder_;
};

// What --ai-both does in a developer build, done from outside for a build
// without the developer options: the player's fighter gets the computer's
// decisions, and the fight starts once its button is up.
void FightForThePlayer() {
  if (DeveloperOptions::AiBoth()) return;
  Combat* combat = Combat::Instance();
  if (!combat) return;
  combat->AddPlayerAI();
  if (Combat::state == Gamestate::Intro) platform::GuiQuery::Press("Fight");
}

// Where the frames of a life went, by the scene that was active in them.
struct SceneShare {
  int frames = 0;
  double milliseconds = 0;
};
using Breakdown = std::map<std::string, SceneShare>;

// Plays from the splash to the end of the first life; the frames it took, or
// nullopt when the driver stalled or the guard ran out.
std::optional<int> PlayOneLife(std::uint64_t seed, Breakdown& breakdown) {
  platform::Random::SeedAll(seed);
  platform::Engine engine;
  platform::HeadlessBackend backend;
  engine.SetBackend(&backend);
  platform::GuiLayer::Install(engine);
  engine.AddPhaseHook(platform::Engine::Phase::AfterUpdate, [] { platform::MainThreadDispatcher::RunPending(); });
  const platform::Ref<AdventureAutoPlay> driver = AdventureAutoPlay::Install(std::nullopt, true, 1);
  if (!driver) return std::nullopt;
  platform::SceneManager::LoadScene("Splash");
  int frames = 0;
  using Clock = std::chrono::steady_clock;
  while (driver && driver->outcome() == AdventureAutoPlay::Outcome::Playing && frames < kFrameGuard) {
    const auto start = Clock::now();
    FightForThePlayer();
    engine.RunFrame();
    ++frames;
    SceneShare& share = breakdown[platform::SceneManager::GetActiveScene().name];
    ++share.frames;
    share.milliseconds += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  const bool ended = driver && driver->outcome() == AdventureAutoPlay::Outcome::LivesDone;
  engine.NotifyPause(true);
  engine.NotifyQuit();
  return ended ? std::optional<int>(frames) : std::nullopt;
}

void BM_WholeLifeFromTheTitle(benchmark::State& state) {
  const auto seed = static_cast<std::uint64_t>(state.range(0));
  double frames = 0;
  Breakdown breakdown;
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<FreshMachine> machine;
    machine.emplace();
    state.ResumeTiming();
    const auto played = PlayOneLife(seed, breakdown);
    state.PauseTiming();
    machine.reset();
    state.ResumeTiming();
    if (!played) {
      state.SkipWithError("the life did not reach its funeral (a stall, or the frame guard ran out)");
      return;
    }
    frames += *played;
  }
  state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
  state.counters["peak_MB"] = PeakResidentMegabytes();
  for (const auto& [scene, share] : breakdown) {
    state.counters["frames:" + scene] = benchmark::Counter(share.frames, benchmark::Counter::kAvgIterations);
    state.counters["ms:" + scene] = benchmark::Counter(share.milliseconds, benchmark::Counter::kAvgIterations);
  }
}
// Each iteration is a whole life (seed 2: a life of some 17 thousand frames in this build).
BENCHMARK(BM_WholeLifeFromTheTitle)
    ->Arg(2)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
