// The obituary as a mourner sees it: a lost duel through the real executable
// on SDL's offscreen driver, read back from the PNG it writes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/KelvardProcess.h"
#include "e2e/Screenshot.h"
#include "support/TestEngine.h"

namespace kelvard::test {
namespace {

// Seed 7 is a duel the player loses; by frame 5000 the funeral's first page stands.
constexpr int kLostDuelSeed = 7;

// The obituary's dark panel, the gold of the name and life title, the pale lines below it.
constexpr Rgb kPanel{34, 32, 28};
constexpr Rgb kGold{232, 199, 115};
constexpr Rgb kPale{235, 230, 220};

TEST(FuneralScreenshot, TheObituaryShowsTheNameAndTheLifeOverTheFuneral) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "--scene and --ai-both are developer options";
  TempDir dir;
  const auto png = dir.path() / "funeral.png";
  const auto run = RunKelvard({"--data-dir", (dir.path() / "data").string(), "--config", (dir.path() / "config.json").string(),
                               "--scene", "Arena", "--ai-both", "--seed", std::to_string(kLostDuelSeed), "--frames",
                               "5000", "--trace", "--screenshot", png.string()},
                              {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "KELVARD_UNPACED=1"});
  if (run.exitCode != 0 && run.err.find("needs a window") != std::string::npos) GTEST_SKIP() << "no window here";
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_EQ(run.LinesWith("funeral: ").size(), 1u) << run.out;
  const auto shot = Shot::Load(png);
  ASSERT_TRUE(shot);

  // The panel covers the left half, below its texts.
  EXPECT_GT(shot->Count(0.05f, 0.6f, 0.45f, 0.9f, kPanel, 40), shot->Area(0.05f, 0.6f, 0.45f, 0.9f) * 3 / 4)
      << shot->At(0.2f, 0.75f).r << "," << shot->At(0.2f, 0.75f).g << "," << shot->At(0.2f, 0.75f).b;
  // The name and life title in gold at its top.
  EXPECT_GT(shot->Count(0.05f, 0.09f, 0.45f, 0.15f, kGold, 90), 400);
  // The obituary's lines below it, and nothing of them beside the panel, where the bier stands.
  EXPECT_GT(shot->Count(0.05f, 0.16f, 0.45f, 0.42f, kPale, 90), 600);
  EXPECT_LT(shot->Count(0.55f, 0.45f, 0.8f, 0.7f, kPanel, 12), shot->Area(0.55f, 0.45f, 0.8f, 0.7f) / 2);
}

}  // namespace
}  // namespace kelvard::test
