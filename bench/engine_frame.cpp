// One engine frame with 1,000 objects that each have an Update.

#include <benchmark/benchmark.h>

#include "backend/headless/HeadlessBackend.h"
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace {

// Measures what the engine spends on calling Update across many objects; each Spinner only turns
// its own transform by one degree a frame, so the work inside the calls stays small.
class Spinner : public platform::Component {
 public:
  void Update() override { transform().localRotation = transform().localRotation * platform::Quaternion::Euler(0, 1, 0); }
};

void BM_FrameWith1000Updates(benchmark::State& state) {
  platform::Engine engine;
  platform::HeadlessBackend backend;
  engine.SetBackend(&backend);
  for (int i = 0; i < 1000; ++i) platform::GameObject::Create("spinner").AddComponent<Spinner>();
  // Keeps first-frame work for the new objects out of the timing.
  engine.RunFrame();
  for (auto _ : state) engine.RunFrame();
}
BENCHMARK(BM_FrameWith1000Updates);

}  // namespace

BENCHMARK_MAIN();
