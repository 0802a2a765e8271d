// The pause menu over a running duel, drawn by the real executable on SDL's
// offscreen driver and read back from the PNG it writes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/Screenshot.h"

#include "e2e/KelvardProcess.h"
#include "support/TestEngine.h"

namespace kelvard::test {
namespace {



// The menu's colours (data/UI/PauseMenu.json).
constexpr Rgb kInlay{61, 41, 26};
constexpr Rgb kButton{89, 56, 33};
constexpr Rgb kTitle{232, 199, 115};

std::optional<Shot> ShootDuel(const TempDir& dir, const std::string& name, const std::string& script, int frames,
                              ProcessResult& run) {
  const auto png = dir.path() / (name + ".png");
  const auto input = dir.path() / (name + ".txt");
  std::ofstream(input) << script;
  run = RunKelvard({"--data-dir", (dir.path() / name).string(), "--config", (dir.path() / "config.json").string(),
                    "--scene", "Arena", "--ai-both", "--seed", "7", "--frames", std::to_string(frames), "--trace",
                    "--input", input.string(), "--screenshot", png.string()},
                   {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "KELVARD_UNPACED=1"});
  if (run.exitCode != 0) return std::nullopt;
  return Shot::Load(png);
}

}  // namespace

TEST(PauseScreenshot, TheMenuShowsOverTheShadedArena) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "--scene is a developer option, only in debug builds";
  TempDir dir;
  ProcessResult run;
  const auto paused = ShootDuel(dir, "paused", "wait 600\nkey Escape\n", 700, run);
  if (run.exitCode != 0 && run.err.find("needs a window") != std::string::npos) GTEST_SKIP() << "no window here";
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_TRUE(paused);
  ASSERT_EQ(run.LinesWith("pause: "), (std::vector<std::string>{"pause: on"})) << run.out;
  ASSERT_EQ(paused->width, 1280);
  ASSERT_EQ(paused->height, 720);

  // The panel (720 x 540 in the middle): its inlay between the two columns, the gold heading at the top
  // and the buttons of the right-hand column.
  EXPECT_GT(paused->Count(0.492f, 0.36f, 0.508f, 0.60f, kInlay, 20), 3000) << "the panel's inlay";
  EXPECT_GT(paused->Count(0.44f, 0.16f, 0.56f, 0.23f, kTitle, 60), 150) << "the heading";
  EXPECT_GT(paused->Count(0.53f, 0.31f, 0.74f, 0.37f, kButton, 20), 4000) << "the Resume button";
  EXPECT_LT(paused->Count(0.02f, 0.3f, 0.18f, 0.7f, kInlay, 20), 500) << "no panel beside it";

  // Beside the panel the arena shows through the shade, darker than the same place unpaused.
  ProcessResult plainRun;
  const auto plain = ShootDuel(dir, "plain", "wait 1\n", 602, plainRun);
  ASSERT_EQ(plainRun.exitCode, 0) << plainRun.err;
  ASSERT_TRUE(plain);
  // (The run's end sends the game to the background, which pauses it only after the last picture.)
  EXPECT_LT(plain->Count(0.492f, 0.36f, 0.508f, 0.60f, kInlay, 20), 100) << "no menu while the duel runs";
  const double shaded = paused->MeanBrightness(0.0f, 0.0f, 0.15f, 1.0f);
  const double open = plain->MeanBrightness(0.0f, 0.0f, 0.15f, 1.0f);
  EXPECT_LT(shaded, open * 0.6) << "shaded " << shaded << " open " << open;
  EXPECT_GT(shaded, 0.0) << "the arena still shows through";
}

}  // namespace kelvard::test
