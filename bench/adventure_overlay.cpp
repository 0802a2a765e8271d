// One drawing pass of the adventure overlay over a screen with six choices
// (one of them a fight) and a picture: the goal is at most 0.1 ms a pass.

#include <benchmark/benchmark.h>

#include <memory>

#include "BenchDesktop.h"
#include "backend/headless/HeadlessBackend.h"
#include "career/AdventureManager.h"
#include "core/CharacterData.h"
#include "core/Player.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/gui/GuiContext.h"
#include "platform/gui/GuiLayer.h"
#include "platform/storage/PlayerSettings.h"
#include "presentation/ScreenManager.h"

namespace {

// Measures the adventure overlay's OnGUI alone, called by hand between BeginPass and EndPass
// instead of through a whole engine frame. SixChoices builds the screen, AllOffered answers the
// requirement checks, and StartAdventure puts the screen up before the timed loop. The content is
// installed before the adventure starts and taken out again at the end.
std::shared_ptr<kelvard::AdventureScreen> SixChoices() {
  auto screen = std::make_shared<kelvard::AdventureScreen>();
  screen->id = 100;
  screen->title = "The Stranger at the Gate";
  screen->text =
      "A man in a wet cloak knocks at dusk. He asks for a place by the fire and offers a ring of silver for it. "
      "Your hounds do not bark at him, and that is stranger than the hour.";
  screen->imageId = "tree_of_life_64";
  const char* texts[] = {"Let him in",       "Bar the door",          "Ask his name first",
                         "Set the hounds on him", "Take the ring and send him away", "Challenge him"};
  for (int i = 0; i < 6; ++i) {
    kelvard::AdventureChoice c;
    c.id = 100 + i;
    c.text = texts[i];
    c.nextScreenId = 101;
    // Only the last choice, id 105, names a character, which makes it the fight.
    if (i == 5) c.characterId = 9001;
    screen->choices.push_back(c);
  }
  return screen;
}

// Every choice is offered: the pass measures the drawing, not the rules.
class AllOffered : public kelvard::AdventureManager::Content {
 public:
  bool RequirementsMet(const kelvard::AdventureChoice&) override { return true; }
};

void BM_AdventureOverlayPassSixChoices(benchmark::State& state) {
  // Declared outside the block, so the settings stay open until the engine is gone.
  kelvard::bench::UserData user;
  {
    platform::Engine engine;
    platform::HeadlessBackend backend;
    engine.SetBackend(&backend);
    platform::GuiLayer::Install(engine);
    platform::GameObject::Create("ScreenManager").AddComponent<kelvard::ScreenManager>();
    kelvard::AdventureManager::SetContent(std::make_unique<AllOffered>());
    auto& overlay = kelvard::AdventureManager::EnsureInstance();
    overlay.StartAdventure(45, SixChoices());
    // Untimed, to keep the work of the first frame after StartAdventure out of the measurement.
    engine.RunFrame();
    auto& gui = platform::GuiContext::Current();
    // The same default input goes into each pass, with no press filled in, so the passes draw the
    // same screen.
    platform::GuiInput input;
    for (auto _ : state) {
      gui.BeginPass(input);
      overlay.OnGUI();
      gui.EndPass();
      benchmark::DoNotOptimize(gui.Commands().size());
    }
    // The content is set through a static call, so it is cleared here rather than left in place
    // after this benchmark.
    kelvard::AdventureManager::SetContent(nullptr);
  }
}
BENCHMARK(BM_AdventureOverlayPassSixChoices)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
