// A lost duel through the real executable: the funeral of the fallen
// character, its buttons pressed by their captions, the way to the title, and
// a restart after the funeral that opens the title again.

#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/KelvardProcess.h"
#include "support/TestEngine.h"

namespace kelvard::test {
namespace {

// Seed 7 is a duel the player loses.
constexpr int kLostDuelSeed = 7;

std::vector<std::string> Common(const TempDir& dir) {
  return {"--headless", "--data-dir", (dir.path() / "data").string(), "--config", (dir.path() / "config.json").string(),
          "--frames", "9000", "--trace"};
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(FuneralRun, ALostDuelEndsInTheFuneralAndItsNewGameOpensTheTitle) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP();
  TempDir dir;
  auto args = Common(dir);
  for (const char* a : {"--scene", "Arena", "--ai-both", "--seed"}) args.emplace_back(a);
  args.push_back(std::to_string(kLostDuelSeed));
  for (const char* a : {"--press", "Tap for more", "--press", "New Game"}) args.emplace_back(a);
  const auto run = RunKelvard(args);
  ASSERT_EQ(run.exitCode, 0) << run.err;

  const auto fights = run.LinesWith("fight: ");
  ASSERT_EQ(fights.size(), 1u) << run.out;
  EXPECT_EQ(fights[0].rfind("fight: defeat ", 0), 0u) << fights[0];

  const auto lines = run.Lines();
  const auto funeralScene = std::find(lines.begin(), lines.end(), "scene: Funeral-1");
  ASSERT_NE(funeralScene, lines.end()) << run.out;
  const auto funeral = run.LinesWith("funeral: ");
  ASSERT_EQ(funeral.size(), 1u) << run.out;
  // The character's name and its life title, as the title label shows them.
  EXPECT_GT(funeral[0].size(), std::string("funeral: ").size() + 2);
  EXPECT_NE(funeral[0].find(" the "), std::string::npos) << funeral[0];

  // Both presses went through, in order, and the title followed the funeral.
  const auto tap = std::find(funeralScene, lines.end(), "input: press Tap for more");
  ASSERT_NE(tap, lines.end()) << run.out;
  const auto newGame = std::find(tap, lines.end(), "input: press New Game");
  ASSERT_NE(newGame, lines.end()) << run.out;
  EXPECT_NE(std::find(newGame, lines.end(), "scene: MainMenu"), lines.end()) << run.out;

  // The fallen character rests in the graveyard file.
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "data" / "graveyard.sav"));
}

TEST(FuneralRun, ARestartWhileTheFuneralShowsOpensTheTitle) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP();
  TempDir dir;
  auto duel = Common(dir);
  for (const char* a : {"--scene", "Arena", "--ai-both", "--seed"}) duel.emplace_back(a);
  duel.push_back(std::to_string(kLostDuelSeed));
  const auto first = RunKelvard(duel);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  ASSERT_EQ(first.LinesWith("funeral: ").size(), 1u) << first.out;
  ASSERT_TRUE(Has(first.LinesWith("scene: "), "scene: Funeral-1"));

  auto restart = Common(dir);
  restart[std::find(restart.begin(), restart.end(), "9000") - restart.begin()] = "600";
  const auto second = RunKelvard(restart);
  ASSERT_EQ(second.exitCode, 0) << second.err;
  const auto scenes = second.LinesWith("scene: ");
  EXPECT_TRUE(Has(scenes, "scene: MainMenu")) << second.out;
  EXPECT_FALSE(Has(scenes, "scene: Funeral-1")) << second.out;
  EXPECT_TRUE(second.LinesWith("funeral: ").empty());
}

}  // namespace
}  // namespace kelvard::test
