// The adventure offer of a region scene from a cold cache: reading every
// entry point (Load) and drawing and placing the offer with its markers and
// first screens (CreateEntryPoints), as each region scene does when it starts.
// On the shipped stories when they are all there, else on generated ones of
// the same size.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "BenchFolder.h"
#include "backend/headless/HeadlessBackend.h"
#include "career/AdventureFactory.h"
#include "career/Region.h"
#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/Player.h"
#include "core/PlayerController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/json/Json.h"
#include "platform/os/Paths.h"
#include "platform/storage/PlayerSettings.h"
#include "presentation/TransformArray.h"

namespace {

namespace fs = std::filesystem;
using kelvard::AdventureFactory;

// Times AdventureFactory on story files, with its state emptied before each iteration. ContentRoot
// picks the data folder: the source data when its adventure folder holds at least 48 files,
// otherwise a scratch folder that GenerateStories fills through Write. The benchmark then builds a
// small world by hand, with a level 5 character, a career and ten slots, and repeats an untimed
// clean-up followed by the timed Load and CreateEntryPoints.
constexpr int kAdventuresPerRegion = 15;
constexpr int kScreensPerAdventure = 5;

// Parent folders are made first, because an ofstream does not create them and would fail without
// an exception.
void Write(const fs::path& file, const platform::Json& json) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << platform::json::Dump(json);
}

// Sixty stories of five pages and three choices, spread over the four regions' slots.
void GenerateStories(const fs::path& root) {
  // Both counters run on across all stories, so no id repeats: 60 stories of 5 pages take screens
  // 1000 to 1299, and their 900 choices take 10000 to 10899.
  int screenId = 1000, choiceId = 10000;
  for (const int offset : {0, 100, 200, 300}) {
    for (int n = 0; n < kAdventuresPerRegion; ++n) {
      const int id = offset + 1 + n;
      // Kept before the page loop moves screenId on, because the entry point names this page as
      // its start. The second story, for example, starts at 1005.
      const int firstScreen = screenId;
      platform::Json screens = platform::Json::array();
      for (int s = 0; s < kScreensPerAdventure; ++s, ++screenId) {
        platform::Json choices = platform::Json::array();
        for (int c = 0; c < 3; ++c) {
          platform::Json choice{{"id", choiceId++}, {"text", "Go on"}, {"tags", {"Honor", "CombatForest"}}};
          // On a story's last page the key is left out; otherwise its choices would lead into the
          // first page of the next story.
          if (s + 1 < kScreensPerAdventure) choice["nextScreenId"] = screenId + 1;
          choices.push_back(choice);
        }
        screens.push_back({{"id", screenId}, {"title", "A page of [his] story"}, {"text", "[He] walks on."},
                           {"choices", choices}});
      }
      Write(root / "Adventures" / "Adventures" / ("Adventure_" + std::to_string(id) + ".json"), {{"screens", screens}});
      // Givers wrap after ten: with offset 100, n = 3 and n = 13 both give giverId 103, so five
      // givers of a region have two stories and five have one.
      Write(root / "Adventures" / "Entrypoints" / ("Entrypoint_" + std::to_string(id) + ".json"),
            {{"entrypoint", {{"id", id}, {"adventureName", "Story"}, {"weight", 4}, {"screenId", firstScreen},
                             {"giverId", offset + n % 10}, {"repeatable", true}, {"minLevel", 1}}}});
    }
  }
  // The generated folder replaces the source data as resource root, so it needs its own copy of
  // EntryPoints.
  fs::copy(fs::path(KELVARD_SOURCE_DATA_DIR) / "EntryPoints", root / "EntryPoints", fs::copy_options::recursive);
}

// The error code turns a missing adventure folder into an empty listing instead of an exception,
// so the count stays 0 and stories are generated. A generated root lies inside scratch and is
// valid only as long as scratch lives.
fs::path ContentRoot(const kelvard::bench::Folder& scratch) {
  const fs::path shipped = fs::path(KELVARD_SOURCE_DATA_DIR);
  std::error_code ec;
  int adventures = 0;
  for (const auto& e : fs::directory_iterator(shipped / "Adventures" / "Adventures", ec)) adventures += e.is_regular_file();
  if (adventures >= 48) return shipped;
  const fs::path generated = scratch.path() / "data";
  GenerateStories(generated);
  return generated;
}

void BM_LoadAndOfferFromAColdCache(benchmark::State& state) {
  platform::Debug::SetEcho(false);
  kelvard::bench::Folder scratch;
  platform::Paths::SetDataDir(scratch.path());
  platform::PlayerSettings::Open(scratch.path() / "settings.db");
  platform::Resources::SetRoot(ContentRoot(scratch));
  {
    // The inner block ends the engine before the settings are closed and scratch deletes the
    // folder.
    platform::Engine engine;
    platform::HeadlessBackend backend;
    engine.SetBackend(&backend);
    auto& manager = platform::GameObject::Create("GameManager");
    auto& controller = manager.AddComponent<kelvard::PlayerController>();
    manager.AddComponent<kelvard::Player>();
    controller.characterData = std::make_shared<kelvard::CharacterData>();
    controller.characterData->level = 5;
    controller.characterData->isAlive = true;
    controller.careerData = std::make_shared<kelvard::CareerData>();
    controller.careerData->choices = {1};
    auto& slots = platform::GameObject::Create("AdventureEntryPointSlots");
    auto& list = slots.AddComponent<kelvard::TransformArray>();
    for (int i = 0; i < 10; ++i) list.array.emplace_back(&platform::GameObject::Create("Slot" + std::to_string(i)));
    engine.RunFrame();
    kelvard::Region::current = kelvard::RegionId::RuinedVillage;

    for (auto _ : state) {
      state.PauseTiming();
      // Cold: nothing read yet, and the last offer's markers gone with their scene.
      for (auto& slot : list.array) {
        // Destroyed objects go at the end of a frame, so it takes the RunFrame after this loop to
        // empty the slots.
        for (auto* child : slot->transform().children()) platform::GameObject::Destroy(child->gameObject());
      }
      engine.RunFrame();
      AdventureFactory::Reset();
      platform::Resources::Refresh();
      state.ResumeTiming();
      AdventureFactory::Load();
      AdventureFactory::CreateEntryPoints();
      benchmark::DoNotOptimize(AdventureFactory::availableAdventures.size());
    }
    // Read before the Reset below, so it reports the last iteration's offer.
    state.counters["offered"] = static_cast<double>(AdventureFactory::availableAdventures.size());
    AdventureFactory::Reset();
  }
  platform::PlayerSettings::Close();
  // scratch removes its folder on return, so the global path must stop naming it.
  platform::Paths::SetDataDir({});
}
BENCHMARK(BM_LoadAndOfferFromAColdCache)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
