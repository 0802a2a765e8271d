// A region scene: its load and set-up up to the region's set-up notice, and
// one headless frame of the region with the avatar walking back and forth.

#include <benchmark/benchmark.h>

#include <string>

#include "BenchDesktop.h"
#include "career/Home.h"
#include "combat/Warrior.h"
#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/Player.h"
#include "core/PlayerController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "presentation/CharacterMover.h"

namespace {

using namespace kelvard;

// A started game with a living test character whose life is under way (a
// new one would open the first adventure).
class StartedRegion : public kelvard::bench::StartedGame {
 public:
  StartedRegion() {
    LiveTestCharacter();
    controller().careerData->choices = {100};
    controller().careerData->experience = 10;
  }

  // Loads the region and runs frames until its root has raised the set-up notice.
  void EnterRegion(const std::string& scene) {
    bool setUp = false;
    platform::EventSubscription<> loaded(Home::OnLoadHome, [&setUp] { setUp = true; });
    platform::SceneManager::LoadScene(scene);
    for (int i = 0; i < 10 && !setUp; ++i) Frame();
  }

  // The avatar walks between two points for as long as the frames run.
  void KeepWalking() {
    CharacterMover* mover = controller().character.get();
    if (!mover || mover->isMoving) return;
    const float x = mover->transform().position().x > 0 ? -4.0f : 4.0f;
    mover->MoveTo({x, 0, 2}, false);
  }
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
