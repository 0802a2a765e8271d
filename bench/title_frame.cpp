// One rendered desktop frame at 1280x720 of the title scene as a new player
// first sees it: the menu camera in front of the character creation board with
// its three button stacks and descriptions, over the touring scenery camera, on
// whatever GL the machine has (the offscreen driver and the software rasteriser
// in CI). Goal: at most 8.3 ms, 120 frames a second.

#include <benchmark/benchmark.h>

#ifdef KELVARD_HAVE_DESKTOP

#include "BenchDesktop.h"
#include "backend/desktop/DesktopBackend.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/tween/Tween.h"

namespace {

void BM_DesktopTitleFrame(benchmark::State& state) {
  using namespace kelvard;
  if (!platform::DesktopBackend::Available(true)) {
    state.SkipWithError("no video driver can open a GL 3.3 window here");
    return;
  }
  kelvard::bench::StartedGame game(
      [] { return std::make_unique<platform::DesktopBackend>(kelvard::bench::BenchDesktopOptions()); });
  // A fresh account: the title takes the camera to the creation board.
  platform::SceneManager::LoadScene("MainMenu");
  game.Frames(120);
  const platform::GameObject* camera = platform::GameObject::Find("Menu Camera");
  if (!camera || platform::Tween::IsTweening(*camera) || camera->transform().position().x < 30) {
    state.SkipWithError("the title did not bring the creation board into view");
    return;
  }
  for (auto _ : state) game.Frame();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DesktopTitleFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

#else

namespace {
void BM_DesktopTitleFrame(benchmark::State& state) {
  state.SkipWithError("built without the desktop backend (bench_title_frame must link kelvard_backend_desktop)");
}
BENCHMARK(BM_DesktopTitleFrame);
}  // namespace

#endif

BENCHMARK_MAIN();
