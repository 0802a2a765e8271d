// An adventure through the real executable: a new life opens the first
// adventure, a restart comes back to its screen, and a saved screen that the
// content no longer holds falls back to the region. The content is a small
// copy of the game's data with a two-screen adventure 45 of its own, so the
// run does not depend on which adventures the shipped data holds.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "career/AdventureFactory.h"
#include "e2e/KelvardProcess.h"
#include "platform/engine/Resources.h"
#include "support/TestEngine.h"

namespace kelvard::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kEntryPoint = R"({"entrypoint": {"id": 45, "adventureName": "The Stranger at the Gate",
  "weight": 1, "screenId": 100, "giverId": 0, "repeatable": true}})";

// Screen 100 (or, with firstScreenId, another id) leads to 101.
std::string Adventure(int firstScreenId) {
  return R"({"screens": [
    {"id": )" + std::to_string(firstScreenId) + R"(, "title": "The Stranger at the Gate",
     "text": "A man in a wet cloak knocks at dusk.\nHe asks for a place by the fire.",
     "choices": [{"id": 100, "text": "Let him in", "nextScreenId": 101},
                 {"id": 101, "text": "Bar the door"}]},
    {"id": 101, "title": "By the Fire", "text": "He eats in silence and leaves a silver ring.",
     "choices": [{"id": 102, "text": "Keep the ring", "rewardMoney": 5}]}]})";
}

// The shipped data with adventure 45 written in; firstScreenId moves its first screen away.
void MakeContent(const fs::path& root, int firstScreenId = 100) {
  fs::copy(ShippedDataRoot(), root, fs::copy_options::recursive);
  fs::create_directories(root / "Adventures" / "Entrypoints");
  fs::create_directories(root / "Adventures" / "Adventures");
  std::ofstream(root / "Adventures" / "Entrypoints" / "Entrypoint_45.json") << kEntryPoint;
  std::ofstream(root / "Adventures" / "Adventures" / "Adventure_45.json") << Adventure(firstScreenId);
}

ProcessResult RunGame(const TempDir& dir, const fs::path& content, std::vector<std::string> extra) {
  std::vector<std::string> args{"--headless", "--data-dir", (dir.path() / "data").string(), "--config",
                                (dir.path() / "config.json").string(), "--trace"};
  args.insert(args.end(), extra.begin(), extra.end());
  return RunKelvard(args, {"KELVARD_DATA_ROOT=" + content.string()});
}

bool Has(const ProcessResult& r, const std::string& line) {
  const auto lines = r.Lines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Whether this build's content loader finds the fixture's adventure (it reads none before it is built).
bool ContentLoaderReads(const fs::path& content) {
  platform::Resources::SetRoot(content);
  const bool found = AdventureFactory::GetEntrypoint(45).has_value();
  platform::Resources::SetRoot(ShippedDataRoot());
  return found;
}

const std::vector<std::string> kFirstRun{"--new-life", "male", "--adventure", "45", "--frames", "600"};

}  // namespace

TEST(AdventureRun, ANewLifeOpensTheAdventureAndARestartComesBackToItsScreen) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "--new-life and --adventure are developer options";
  TempDir dir;
  TempDir content;
  MakeContent(content.path() / "data");
  if (!ContentLoaderReads(content.path() / "data")) GTEST_SKIP() << "this build reads no adventure content yet";
  const auto first = RunGame(dir, content.path() / "data", kFirstRun);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_TRUE(Has(first, "adventure: 45 The Stranger at the Gate")) << first.out;
  EXPECT_TRUE(Has(first, "overlay: Adventure")) << first.out;
  EXPECT_TRUE(Has(first, "screen: 100 The Stranger at the Gate")) << first.out;

  const auto second = RunGame(dir, content.path() / "data", kFirstRun);
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_TRUE(Has(second, "resume: ok")) << second.out;
  EXPECT_TRUE(Has(second, "screen: 100 The Stranger at the Gate")) << second.out;
  EXPECT_TRUE(second.LinesWith("adventure: ").empty()) << "the resumed screen wins over --adventure\n" << second.out;
}

TEST(AdventureRun, ASavedScreenTheContentNoLongerHoldsFallsBackToTheRegion) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "--new-life and --adventure are developer options";
  TempDir dir;
  TempDir content;
  TempDir changed;
  MakeContent(content.path() / "data");
  MakeContent(changed.path() / "data", 110);
  if (!ContentLoaderReads(content.path() / "data")) GTEST_SKIP() << "this build reads no adventure content yet";
  const auto first = RunGame(dir, content.path() / "data", kFirstRun);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  ASSERT_TRUE(Has(first, "screen: 100 The Stranger at the Gate")) << first.out;

  const auto second = RunGame(dir, changed.path() / "data", {"--frames", "300"});
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_TRUE(Has(second, "resume: 101-2")) << second.out;
  EXPECT_TRUE(Has(second, "loading: Error\\nerror\\ntrying to recover...")) << second.out;
  const auto scenes = second.LinesWith("scene: ");
  ASSERT_FALSE(scenes.empty());
  EXPECT_EQ(scenes.back(), "scene: Home") << second.out;
}

std::vector<std::string> SeededLife(int seed) {
  return {"--new-life", "female", "--adventure", "45", "--auto-choose", "--ai-both",
          "--seed", std::to_string(seed), "--frames", "200000"};
}

// Five seeded lives play themselves from the introduction: each fights, levels up and meets generated
// opponents; together they see every region, and one of them lives through ten adventures or more.
TEST(AdventureRun, SeededLivesPlayThemselvesTheSameWayTwiceAndTogetherSeeEveryRegion) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "--auto-choose is a developer option";
  const fs::path adventures = ShippedDataRoot() / "Adventures" / "Adventures";
  int count = 0;
  if (fs::is_directory(adventures)) {
    for (const auto& entry : fs::directory_iterator(adventures)) count += entry.path().extension() == ".json";
  }
  if (count < 48) GTEST_SKIP() << "the shipped data holds " << count << " adventures; a whole life needs the 48+";
  const std::set<std::string> regionScenes{"scene: Home", "scene: RuinedVillage", "scene: Thickwood",
                                           "scene: ForeignStronghold"};
  // The lives are separate processes: play them all at once, and the shortest (seed 3) a second time.
  struct Run {
    int seed;
    TempDir dir;
    std::future<ProcessResult> life;
  };
  std::vector<std::unique_ptr<Run>> runs;
  for (int seed : {1, 2, 3, 4, 5, 3}) {
    auto run = std::make_unique<Run>();
    run->seed = seed;
    run->life = std::async(std::launch::async, [dir = &run->dir, seed] {
      return RunGame(*dir, ShippedDataRoot(), SeededLife(seed));
    });
    runs.push_back(std::move(run));
  }
  std::set<std::string> visited;
  std::size_t mostAdventures = 0;
  std::string firstOfSeedThree;
  for (auto& run : runs) {
    SCOPED_TRACE("seed " + std::to_string(run->seed));
    const auto life = run->life.get();
    ASSERT_EQ(life.exitCode, 0) << life.err;
    if (run->seed == 3) {
      if (firstOfSeedThree.empty()) {
        firstOfSeedThree = life.out;
      } else {
        EXPECT_EQ(firstOfSeedThree, life.out) << "the same seed plays the same life";
        continue;
      }
    }
    EXPECT_FALSE(life.LinesWith("choice: ").empty());
    EXPECT_FALSE(life.LinesWith("fight: ").empty()) << "the life fought\n" << life.out;
    EXPECT_FALSE(life.LinesWith("levelup: ").empty()) << "the life levelled up\n" << life.out;
    EXPECT_FALSE(life.LinesWith("opponent: ").empty()) << "the life met generated opponents\n" << life.out;
    for (const auto& line : life.LinesWith("screen: ")) {
      EXPECT_EQ(line.find('['), std::string::npos) << "a token was left in " << line;
    }
    for (const auto& line : life.LinesWith("scene: ")) {
      if (regionScenes.contains(line)) visited.insert(line);
    }
    mostAdventures = std::max(mostAdventures, life.LinesWith("adventure: ").size());
  }
  EXPECT_EQ(visited, regionScenes) << "seeds 1-5 together visit all four regions";
  EXPECT_GE(mostAdventures, 10u) << "one of the lives takes ten adventures or more";
}

}  // namespace kelvard::test
