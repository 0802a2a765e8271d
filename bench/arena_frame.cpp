// One arena frame of a self-playing duel (both fighters, physics, perk
// activity and both computer opponents), a whole seeded duel, and the
// arena's rendered desktop frame with every display of the duel on (hearts,
// stamina bars, perk timers, status line, exchange panel, wound flash; goal:
// at most 8.3 ms, 120 frames a second). Each rendered frame moves the game
// on by 1/120 s whatever the machine's load, and the same duel drawn without
// its displays shows what the displays themselves cost. A software
// rasteriser draws on threads of its own: wait_ms is how long a frame waits
// for it, all_threads_ms the processor time of every thread a frame takes.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "BenchDesktop.h"
#ifdef KELVARD_HAVE_DESKTOP
#include "backend/desktop/DesktopBackend.h"
#endif
#include "combat/Combat.h"
#include "core/Player.h"
#include "core/PlayerController.h"
#include "core/PlayerData.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneManager.h"

namespace {

using namespace kelvard;

#ifdef KELVARD_HAVE_DESKTOP
// The desktop backend with the time a 120-frames-a-second frame takes: on a
// loaded machine a real frame lasts longer, and the fight would then do more
// physics steps a frame and end (and load the next arena) sooner.
class FixedStepDesktop : public platform::Backend {
 public:
  explicit FixedStepDesktop(const platform::DesktopOptions& options) : desktop_(options) {}
  float BeginFrame(platform::InputState& input) override {
    desktop_.BeginFrame(input);
    return 1.0f / 120.0f;
  }
  void Render(platform::Engine& engine) override { desktop_.Render(engine); }
  void EndFrame() override { desktop_.EndFrame(); }
  bool CloseRequested() const override { return desktop_.CloseRequested(); }
  const char* name() const override { return desktop_.name(); }
  double drawWaitSeconds() const { return desktop_.drawWaitSeconds(); }

 private:
  platform::DesktopBackend desktop_;
};
#endif

// A started game whose loaded character fights in the arena.
class ArenaGame : public kelvard::bench::StartedGame {
 public:
  using StartedGame::StartedGame;

  // A fresh living test character and a fight past its intro; without the
  // displays, the arena's display object is switched off.
  void EnterFight(std::uint64_t seed, bool displays = true) {
    platform::Random::SeedGameplay(seed);
    LiveTestCharacter();
    Combat::opponent.reset();
    platform::SceneManager::LoadScene("Arena");
    Frame();
    if (Combat* fight = Combat::Instance()) {
      fight->AddPlayerAI();
      Frame();
      fight->StartCombat();
    }
    Frame();
    if (!displays) {
      if (platform::GameObject* shown = platform::GameObject::Find("ArenaDisplay")) shown->SetActive(false);
    }
  }
};

void BM_ArenaFrame(benchmark::State& state) {
  ArenaGame game;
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
  ArenaGame game;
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
void DesktopDuelFrames(benchmark::State& state, bool displays) {
  if (!platform::DesktopBackend::Available(true)) {
    state.SkipWithError("no video driver can open a GL 3.3 window here");
    return;
  }
  FixedStepDesktop* desktop = nullptr;
  ArenaGame game([&desktop] {
    auto made = std::make_unique<FixedStepDesktop>(kelvard::bench::BenchDesktopOptions());
    desktop = made.get();
    return made;
  });
  // The exchange panel shows only with "Combat info" switched on.
  if (const auto playerData = Player::GetPlayerData()) playerData->enableCombatInfo = true;
  std::uint64_t seed = 1;
  game.EnterFight(seed, displays);
  // What a frame's time is made of: the waits for the rasteriser to finish
  // the frame before, and the processor time of every thread (the game's
  // and the rasteriser's), which unlike the wall time hardly moves with the
  // machine's load.
  double waited = 0;
  double allThreads = 0;
  for (auto _ : state) {
    if (Combat::state != Gamestate::Play) {
      state.PauseTiming();
      game.EnterFight(++seed, displays);
      state.ResumeTiming();
    }
    const double waitBefore = desktop->drawWaitSeconds();
    const double cpuBefore = kelvard::bench::ProcessSeconds();
    game.Frame();
    allThreads += kelvard::bench::ProcessSeconds() - cpuBefore;
    waited += desktop->drawWaitSeconds() - waitBefore;
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["wait_ms"] = benchmark::Counter(waited * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["all_threads_ms"] = benchmark::Counter(allThreads * 1e3, benchmark::Counter::kAvgIterations);
}
void BM_DesktopArenaDisplaysFrame(benchmark::State& state) { DesktopDuelFrames(state, true); }
void BM_DesktopArenaDuelFrameWithoutDisplays(benchmark::State& state) { DesktopDuelFrames(state, false); }
#else
void BM_DesktopArenaDisplaysFrame(benchmark::State& state) {
  state.SkipWithError("built without the desktop backend");
}
void BM_DesktopArenaDuelFrameWithoutDisplays(benchmark::State& state) {
  state.SkipWithError("built without the desktop backend");
}
#endif
BENCHMARK(BM_DesktopArenaDisplaysFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DesktopArenaDuelFrameWithoutDisplays)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
