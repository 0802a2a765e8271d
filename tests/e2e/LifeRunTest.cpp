// Whole lives played by the game itself through the real executable: from the
// title through creation, the regions, adventures and fights to the funeral
// and the next life; the run ends after its lives, and a seed repeats its road.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "e2e/KelvardProcess.h"
#include "support/TestEngine.h"

namespace kelvard::test {
namespace {

namespace fs = std::filesystem;

struct Life {
  std::string name;
  int adventures = 0;
  int fights = 0;
  bool ended = false;
};

// The lives of a trace, each from its "life: begin" to its "life: end".
std::vector<Life> LivesOf(const std::vector<std::string>& lines) {
  std::vector<Life> lives;
  for (const auto& line : lines) {
    if (line.starts_with("life: begin ")) {
      Life life;
      life.name = line.substr(12, line.find(" clan ") - 12);
      lives.push_back(life);
    } else if (lives.empty()) {
      continue;
    } else if (line.starts_with("adventure: ")) {
      ++lives.back().adventures;
    } else if (line.starts_with("fight: ")) {
      ++lives.back().fights;
    } else if (line.starts_with("life: end " + lives.back().name + " age ")) {
      lives.back().ended = true;
    }
  }
  return lives;
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct LivesRun {
  int seed = 0;
  TempDir dir;
  std::future<ProcessResult> result;
};

std::unique_ptr<LivesRun> StartLives(int seed) {
  auto run = std::make_unique<LivesRun>();
  run->seed = seed;
  run->result = std::async(std::launch::async, [dir = &run->dir, seed] {
    return RunKelvard({"--headless", "--data-dir", (dir->path() / "data").string(), "--config",
                       (dir->path() / "config.json").string(), "--auto-choose", "--ai-both", "--lives", "2", "--seed",
                       std::to_string(seed), "--frames", "3000000", "--trace"});
  });
  return run;
}

// Seed 13's two lives each take ten adventures and more before they end; seed 6 takes another road.
constexpr int kSeed = 13;
constexpr int kOtherSeed = 6;
constexpr int kLongLifeAdventures = 10;

TEST(LifeRun, TwoSeededLivesArePlayedFromTheTitleToTheirFuneralsAndTheSameSeedPlaysTheSameRoad) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "--auto-choose is a developer option";
  std::vector<std::unique_ptr<LivesRun>> runs;
  for (int seed : {kSeed, kSeed, kOtherSeed}) runs.push_back(StartLives(seed));
  std::vector<ProcessResult> results;
  for (auto& run : runs) results.push_back(run->result.get());

  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE("seed " + std::to_string(runs[i]->seed));
    const ProcessResult& result = results[i];
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    EXPECT_TRUE(result.LinesWith("stall: ").empty());
    const auto lines = result.Lines();
    ASSERT_FALSE(lines.empty());
    // The run starts on the title and ends with the second funeral.
    EXPECT_EQ(result.LinesWith("scene: MainMenu").empty(), false) << result.out;
    const auto lives = LivesOf(lines);
    ASSERT_EQ(lives.size(), 2u) << result.out;
    EXPECT_EQ(result.LinesWith("life: end ").size(), 2u);
    const std::string graveyard = ReadAll(runs[i]->dir.path() / "data" / "graveyard.sav");
    for (const Life& life : lives) {
      SCOPED_TRACE(life.name);
      EXPECT_TRUE(life.ended) << "the life's end follows its begin";
      EXPECT_GE(life.fights, 1);
      EXPECT_GE(life.adventures, runs[i]->seed == kSeed ? kLongLifeAdventures : 1);
      EXPECT_NE(graveyard.find("\\\"name\\\":\\\"" + life.name + "\\\""), std::string::npos) << "the graveyard holds it";
    }
  }
  EXPECT_EQ(results[0].out, results[1].out) << "the same seed plays the same two lives";
  EXPECT_NE(results[0].out, results[2].out) << "another seed another road";
}

}  // namespace
}  // namespace kelvard::test
