// One rendered desktop frame at 1280x720 of the title scene as a new player
// first sees it: the menu camera in front of the character creation board with
// its three button stacks and descriptions, over the touring scenery camera, on
// whatever GL the machine has (the offscreen driver and the software rasteriser
// in CI). Goal: at most 8.3 ms, 120 frames a second.

#include <benchmark/benchmark.h>

#ifdef KELVARD_HAVE_DESKTOP

#include <array>
#include <cstdint>

#include "BenchFolder.h"
#include "backend/desktop/DesktopBackend.h"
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
#include "platform/tween/Tween.h"
#include "rules/Perk.h"

namespace {

void BM_DesktopTitleFrame(benchmark::State& state) {
  using namespace kelvard;
  if (!platform::DesktopBackend::Available(true)) {
    state.SkipWithError("no video driver can open a GL 3.3 window here");
    return;
  }
  platform::Debug::SetEcho(false);
  kelvard::bench::Folder folder;
  platform::Config::SetCurrent(platform::Config{});
  platform::Paths::SetDataDir(folder.path());
  platform::PlayerSettings::Open(folder.path() / "settings.db");
  std::array<std::uint8_t, 32> storeKey{};
  std::array<std::uint8_t, 32> verifyKey{};
  for (std::size_t i = 0; i < 32; ++i) {
    storeKey[i] = static_cast<std::uint8_t>(17 + i * 5);
    verifyKey[i] = static_cast<std::uint8_t>(61 + i * 3);
  }
  platform::EncryptedSettings::SetKeys(storeKey, verifyKey);
  platform::Resources::SetRoot(KELVARD_SOURCE_DATA_DIR);
  SaveManager::SetSaveGameTemp(nullptr);
  Player::ResetRun();
  SplashScreen::ResetSplash();
  {
    platform::Engine engine;
    platform::DesktopOptions options;
    options.pacing = false;
    options.audio = false;
    options.allowOffscreen = true;
    platform::DesktopBackend backend(options);
    engine.SetBackend(&backend);
    platform::GuiLayer::Install(engine);
    Perk::LoadPerks();
    auto& managers = platform::GameObject::Create("GameManager");
    managers.AddComponent<kelvard::Game>();
    managers.AddComponent<SaveManager>();
    managers.AddComponent<PlayerController>();
    managers.AddComponent<Player>();
    platform::GameObject::Create("Splash").AddComponent<SplashScreen>();
    engine.RunFrame();
    engine.RunFrame();
    Player::Load();
    // A fresh account: the title takes the camera to the creation board.
    platform::SceneManager::LoadScene("MainMenu");
    for (int i = 0; i < 120; ++i) engine.RunFrame();
    const platform::GameObject* camera = platform::GameObject::Find("Menu Camera");
    if (!camera || platform::Tween::IsTweening(*camera) || camera->transform().position().x < 30) {
      state.SkipWithError("the title did not bring the creation board into view");
    } else {
      for (auto _ : state) engine.RunFrame();
      state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    }
  }
  platform::PlayerSettings::Close();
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
