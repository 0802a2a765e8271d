// A frame of the services scene (region camera rig, the pointer scheme, the
// walking avatar, tap outlines) with 1,000 more objects; and finding the main
// camera among 10 and among 10,000 objects.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>

#include "BenchDesktop.h"
#include "backend/headless/HeadlessBackend.h"
#include "core/Game.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ModelRenderer.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/gui/GuiLayer.h"
#include "platform/storage/PlayerSettings.h"
#include "presentation/CharacterMover.h"
#include "presentation/OutlineColorManager.h"

namespace {

void BM_ServicesProtoFrameWith1000MoreObjects(benchmark::State& state) {
  kelvard::bench::UserData user;
  {
    platform::Engine engine;
    platform::HeadlessBackend backend;
    engine.SetBackend(&backend);
    platform::GuiLayer::Install(engine);
    platform::SceneManager::LoadScene("ServicesProto");
    engine.RunFrame();
    engine.RunFrame();
    for (int i = 0; i < 1000; ++i) {
      platform::GameObject& o = platform::GameObject::Create("Clutter");
      o.transform().localPosition = {static_cast<float>(i % 40) - 20, 0, static_cast<float>(i / 40) - 12};
      o.AddComponent<platform::ModelRenderer>().model = "rock";
    }
    kelvard::Game::Instance()->SetState(kelvard::Gamestate::Play);
    auto* avatar = platform::GameObject::Find("Avatar");
    auto* mover = avatar ? avatar->GetComponent<kelvard::CharacterMover>() : nullptr;
    for (auto* outline : platform::GameObject::FindObjectsOfType<kelvard::OutlineColorManager>()) outline->Pulse();
    engine.RunFrame();
    int frame = 0;
    for (auto _ : state) {
      // Walks back and forth across the green.
      if (mover && frame % 240 == 0) mover->MoveTo({(frame / 240) % 2 == 0 ? 8.0f : -8.0f, 0, -4});
      engine.RunFrame();
      ++frame;
    }
  }
}
BENCHMARK(BM_ServicesProtoFrameWith1000MoreObjects)->Unit(benchmark::kMicrosecond);

// The main camera is the last of the objects made, the worst case for a walk.
void BM_MainCamera(benchmark::State& state) {
  platform::Engine engine;
  platform::HeadlessBackend backend;
  engine.SetBackend(&backend);
  for (int i = 0; i < state.range(0); ++i) platform::GameObject::Create("Thing");
  platform::GameObject& cam = platform::GameObject::Create("Main Camera");
  cam.tag = "MainCamera";
  cam.AddComponent<platform::Camera>();
  for (auto _ : state) benchmark::DoNotOptimize(platform::Camera::main());
}
BENCHMARK(BM_MainCamera)->Arg(10)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
