// One rendered desktop frame at 1280x720 of an arena with two armed figures
// in motion, a ring of props and a heads-up line of GUI, and one of the farm
// ("Home") as a player sees it: the whole region scene with its display and
// the avatar, on whatever GL the machine has (the offscreen driver and the
// software rasteriser in CI). Goal: at most 8.3 ms, 120 frames a second.

#include <benchmark/benchmark.h>

#ifdef KELVARD_HAVE_DESKTOP

#include <cmath>
#include <memory>
#include <string>

#include "BenchDesktop.h"
#include "backend/desktop/DesktopBackend.h"
#include "career/Home.h"
#include "career/Region.h"
#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/Game.h"
#include "core/Player.h"
#include "core/PlayerController.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FigureRenderer.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ModelRenderer.h"
#include "platform/engine/Resources.h"
#include "platform/gui/GUI.h"
#include "platform/gui/GuiLayer.h"

namespace {

class Hud : public platform::Component {
 public:
  void OnGUI() override {
    platform::GUI::Box({20, 20, 300, 60}, "Sigurd the Bold");
    platform::GUI::Label({900, 20, 360, 40}, "Glory 1250  Silver 340$");
    platform::GUI::Button({1080, 640, 180, 60}, "Pause");
  }
};

void Place(const std::string& model, platform::Vector3 at, float yaw = 0) {
  platform::GameObject& o = platform::GameObject::Create(model);
  o.transform().localPosition = at;
  o.transform().localRotation = platform::Quaternion::Euler(0, yaw, 0);
  o.AddComponent<platform::ModelRenderer>().model = model;
}

void Fighter(platform::Vector3 at, float yaw, const char* pose, const char* weapon, const char* shield) {
  platform::GameObject& o = platform::GameObject::Create("fighter");
  o.transform().localPosition = at;
  o.transform().localRotation = platform::Quaternion::Euler(0, yaw, 0);
  auto& figure = o.AddComponent<platform::FigureRenderer>();
  figure.pose = pose;
  figure.weaponModel = weapon;
  figure.shieldModel = shield;
  figure.Attach(platform::FigureRenderer::Mount::Head, "helmet_norman");
  figure.Attach(platform::FigureRenderer::Mount::Chest, "necklace_thor");
}

void BM_DesktopArenaFrame(benchmark::State& state) {
  if (!platform::DesktopBackend::Available(true)) {
    state.SkipWithError("no video driver can open a GL 3.3 window here");
    return;
  }
  platform::Debug::SetEcho(false);
  platform::Resources::SetRoot(KELVARD_SOURCE_DATA_DIR);
  platform::Engine engine;
  platform::DesktopOptions options;
  options.pacing = false;
  options.audio = false;
  options.allowOffscreen = true;
  platform::DesktopBackend backend(options);
  engine.SetBackend(&backend);
  platform::GuiLayer::Install(engine);

  platform::GameObject& cam = platform::GameObject::Create("Main Camera");
  cam.tag = "MainCamera";
  cam.transform().localPosition = {5, 3.2f, -1};
  cam.transform().LookAt({0, 1, 0});
  cam.AddComponent<platform::Camera>().fieldOfView = 50;
  Place("arena_ring", {0, 0, 0});
  Place("ground_grass", {0, -0.01f, 0});
  for (int i = 0; i < 12; ++i) {
    const float a = static_cast<float>(i) * 30.0f * platform::math::kDeg2Rad;
    Place(i % 3 == 0 ? "torch" : "fence", {14 * std::cos(a), 0, 14 * std::sin(a)}, 90 - static_cast<float>(i) * 30);
  }
  Place("banner", {-6, 0, 9});
  Place("barrel", {7, 0, 6});
  Fighter({-1.2f, 0, 0}, 90, "attack_fast", "sword_basic", "shield_bear");
  Fighter({1.2f, 0, 0}, -90, "guard", "axe_bearded", "shield_eagle");
  platform::GameObject::Create("hud").AddComponent<Hud>();

  for (int i = 0; i < 5; ++i) engine.RunFrame();
  for (auto _ : state) engine.RunFrame();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DesktopArenaFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The farm with a started game: managers, a loaded save and a living character
// who has made a choice already (a new one would open the first adventure).
void BM_DesktopHomeFrame(benchmark::State& state) {
  using namespace kelvard;
  if (!platform::DesktopBackend::Available(true)) {
    state.SkipWithError("no video driver can open a GL 3.3 window here");
    return;
  }
  kelvard::bench::StartedGame game(
      [] { return std::make_unique<platform::DesktopBackend>(kelvard::bench::BenchDesktopOptions()); });
  game.LiveTestCharacter();
  PlayerController& controller = game.controller();
  if (controller.careerData) controller.careerData->choices.push_back(100);
  Region::LoadRegion(RegionId::Home);
  // Past the scene's start, the display's set-up and the avatar's placement.
  game.Frames(240);
  if (!Home::Instance() || !controller.combatController) {
    state.SkipWithError("the farm did not set itself up with its avatar");
    return;
  }
  for (auto _ : state) game.Frame();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DesktopHomeFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

#else

namespace {
void BM_DesktopArenaFrame(benchmark::State& state) {
  state.SkipWithError("built without the desktop backend (bench_desktop_frame must link kelvard_backend_desktop)");
}
BENCHMARK(BM_DesktopArenaFrame);
void BM_DesktopHomeFrame(benchmark::State& state) {
  state.SkipWithError("built without the desktop backend (bench_desktop_frame must link kelvard_backend_desktop)");
}
BENCHMARK(BM_DesktopHomeFrame);
}  // namespace

#endif

BENCHMARK_MAIN();
