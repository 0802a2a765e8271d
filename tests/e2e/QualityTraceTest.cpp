// Graphics quality as the real executable traces it: the automatic level on a
// fresh start and again at the next one, the board's buttons and the change
// rule, a level stored for the next start, and the region camera of the
// services scene.

#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/KelvardProcess.h"
#include "support/TestEngine.h"

namespace kelvard::test {
namespace {

std::vector<std::string> Args(const TempDir& dir, std::vector<std::string> extra) {
  std::vector<std::string> args{"--headless", "--trace", "--data-dir", (dir.path() / "data").string(), "--config",
                                (dir.path() / "config.json").string()};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

std::vector<std::string> Starting(const ProcessResult& r, std::string_view prefix) {
  std::vector<std::string> out;
  for (const auto& line : r.Lines()) {
    if (line.starts_with(prefix)) out.push_back(line);
  }
  return out;
}

long IndexOf(const std::vector<std::string>& lines, const std::string& line) {
  const auto it = std::find(lines.begin(), lines.end(), line);
  return it == lines.end() ? -1 : static_cast<long>(it - lines.begin());
}

}  // namespace

TEST(QualityTrace, AFreshStartTracesTheAutomaticLevelOnceAndTheNextStartTheSame) {
  TempDir dir;
  const auto first = RunKelvard(Args(dir, {"--frames", "600"}));
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const auto quality = Starting(first, "quality: ");
  ASSERT_EQ(quality.size(), 1u) << first.out;
  const auto lines = first.Lines();
  EXPECT_LT(IndexOf(lines, quality[0]), IndexOf(lines, "scene: MainMenu")) << first.out;
  const auto second = RunKelvard(Args(dir, {"--frames", "300"}));
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(Starting(second, "quality: "), quality) << second.out;
}

TEST(QualityTrace, TheBoardsButtonsFollowTheChangeRuleAndAStoredLevelIsInForceNextTime) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP();
  TempDir dir;
  // This machine's automatic level is "Good" (3): higher waits for a restart. A new account's title
  // opens on the creation board; its "Back" leads to the board beside the quality board.
  const auto higher = RunKelvard(Args(dir, {"--frames", "600", "--press", "Back", "--press", "Higher"}));
  ASSERT_EQ(higher.exitCode, 0) << higher.out << higher.err;
  const auto quality = Starting(higher, "quality: ");
  ASSERT_EQ(quality.size(), 2u) << higher.out;
  ASSERT_EQ(quality[0], "quality: 3 Good");
  EXPECT_EQ(quality[1], "quality: 4 Beautiful after restart");
  EXPECT_NE(IndexOf(higher.Lines(), "sound: Click"), -1) << higher.out;

  const auto next =
      RunKelvard(Args(dir, {"--frames", "600", "--press", "Back", "--press", "Lower", "--press", "Lower"}));
  ASSERT_EQ(next.exitCode, 0) << next.out << next.err;
  // In force from the start; lowering out of it waits again, and once more goes below it.
  EXPECT_EQ(Starting(next, "quality: "),
            (std::vector<std::string>{"quality: 4 Beautiful", "quality: 3 Good after restart",
                                      "quality: 2 Simple after restart"}))
      << next.out;
}

TEST(QualityTrace, TheServicesSceneStartsWithTheTopViewCamera) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP();
  TempDir dir;
  const auto run = RunKelvard(Args(dir, {"--frames", "300", "--scene", "ServicesProto"}));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(IndexOf(run.Lines(), "camera: TopView"), -1) << run.out;
  EXPECT_NE(IndexOf(run.Lines(), "scene: ServicesProto"), -1) << run.out;
}

// The board stands in the services scene's opening view, so a player (and a
// script) can tap it there: up one level for the next start, then back to the
// level in force, which stores nothing new.
TEST(QualityTrace, TheServicesSceneBoardIsInViewAndFollowsTheChangeRule) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP();
  TempDir dir;
  const auto fresh = RunKelvard(Args(dir, {"--frames", "60"}));
  const auto automatic = Starting(fresh, "quality: ");
  ASSERT_EQ(automatic.size(), 1u) << fresh.out;
  if (automatic[0].starts_with("quality: 5 ")) GTEST_SKIP() << "this machine starts at the highest level already";
  const auto run =
      RunKelvard(Args(dir, {"--frames", "900", "--scene", "ServicesProto", "--press", "Higher", "--press", "Lower"}));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto lines = run.Lines();
  const long higher = IndexOf(lines, "input: press Higher");
  const long lower = IndexOf(lines, "input: press Lower");
  ASSERT_NE(higher, -1) << run.out;
  ASSERT_NE(lower, -1) << run.out;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "sound: Click"), 2) << run.out;
  const auto stored = Starting(run, "quality: ");
  ASSERT_EQ(stored.size(), 2u) << run.out;
  EXPECT_EQ(stored[0], automatic[0]) << "the level put in force at start";
  EXPECT_TRUE(stored[1].ends_with(" after restart")) << stored[1];
  EXPECT_NE(stored[1], automatic[0] + " after restart") << "Higher stores the next level up";
}

}  // namespace kelvard::test
