// A whole seeded duel through the real executable: headless twice (same
// seed, same fight), another seed, and the desktop run of the same seed.

#include <gtest/gtest.h>

#include "e2e/KelvardProcess.h"
#include "support/TestEngine.h"

namespace kelvard::test {
namespace {

ProcessResult RunDuel(const TempDir& dir, int seed, std::vector<std::string> extraArgs = {},
                      std::vector<std::string> env = {}, int frames = 40000) {
  std::vector<std::string> args{"--data-dir", (dir.path() / "data").string(), "--config",
                                (dir.path() / "config.json").string(), "--scene", "Arena", "--ai-both", "--seed",
                                std::to_string(seed), "--frames", std::to_string(frames), "--trace"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  return RunKelvard(args, env);
}

std::vector<std::string> FightLines(const ProcessResult& r) { return r.LinesWith("fight: "); }


}  // namespace

TEST(Duel, TheSameSeedGivesTheSameFightAndAnotherSeedAnother) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP();
  TempDir a;
  TempDir b;
  TempDir c;
  const auto first = RunDuel(a, 7, {"--headless"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const auto lines = FightLines(first);
  ASSERT_EQ(lines.size(), 1u) << first.out;
  const auto scenes = first.LinesWith("scene: ");
  EXPECT_NE(std::find(scenes.begin(), scenes.end(), "scene: Arena"), scenes.end());
  EXPECT_EQ(FightLines(RunDuel(b, 7, {"--headless"})), lines);
  // Different seeds give different fights; a few tries guard against a rare equal pair.
  bool differs = false;
  for (int seed : {8, 9, 10}) {
    TempDir d;
    differs = differs || FightLines(RunDuel(d, seed, {"--headless"})) != lines;
  }
  EXPECT_TRUE(differs);
}

TEST(Duel, TheDesktopRunOfASeedEndsLikeTheHeadlessOne) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP();
  TempDir headlessDir;
  TempDir desktopDir;
  const auto headless = RunDuel(headlessDir, 11, {"--headless"});
  ASSERT_EQ(headless.exitCode, 0) << headless.err;
  const auto lines = FightLines(headless);
  ASSERT_EQ(lines.size(), 1u);
  // Render only as many frames as the fight needs: "fight: <result> <seconds>s ...".
  const auto secondsAt = lines[0].find_first_of("0123456789");
  ASSERT_NE(secondsAt, std::string::npos);
  const int frames = static_cast<int>(std::stod(lines[0].substr(secondsAt)) * 60.0) + 900;
  const auto desktop = RunDuel(desktopDir, 11, {}, {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "KELVARD_UNPACED=1"},
                               frames);
  ASSERT_EQ(desktop.exitCode, 0) << desktop.err;
  EXPECT_EQ(FightLines(desktop), FightLines(headless));
}

}  // namespace kelvard::test
