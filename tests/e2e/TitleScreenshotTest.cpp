// The creation boards as a new player sees them: the real executable on SDL's
// offscreen driver, read back from the PNG it writes. (The PNG reader's code
// is built with the other screenshot tests of this program.)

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

using Picture = Shot;



// The boards' face, the gold of their headings and the planks of their buttons, as the title's light shows them.
constexpr Rgb kBoard{103, 75, 47};
constexpr Rgb kGold{237, 209, 140};
constexpr Rgb kPlank{148, 108, 66};
// The perk buttons' selected and normal looks, the elk emblem and the light text of the descriptions.
constexpr Rgb kSelected{225, 196, 132};
constexpr Rgb kNormal{135, 98, 60};
constexpr Rgb kElkEmblem{48, 107, 67};
constexpr Rgb kPale{247, 244, 241};

class TitleScreenshot : public ::testing::Test {
 protected:
  // A fresh account's title after `frames`, with the steps of `script` pressed first.
  std::optional<Picture> Shoot(int frames, const std::string& script) {
    const auto png = dir_.path() / "title.png";
    std::vector<std::string> args{"--data-dir", (dir_.path() / "data").string(), "--config",
                                  (dir_.path() / "config.json").string(), "--frames", std::to_string(frames),
                                  "--screenshot", png.string()};
    if (!script.empty()) {
      const auto file = dir_.path() / "input.txt";
      std::ofstream(file) << script;
      args.insert(args.end(), {"--input", file.string()});
    }
    const auto run = RunKelvard(args, {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "KELVARD_UNPACED=1"});
    if (run.exitCode != 0 && run.err.find("needs a window") != std::string::npos) {
      noWindow_ = true;
      return std::nullopt;
    }
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return Picture::Load(png);
  }
  TempDir dir_;
  bool noWindow_ = false;
};

TEST_F(TitleScreenshot, ANewAccountSeesTheCreationBoardWithItsHeadingsAndWayOn) {
  const auto shot = Shoot(200, "");
  if (noWindow_) GTEST_SKIP() << "no window here";
  ASSERT_TRUE(shot);
  // The board fills the view: its face behind the stacks and texts.
  EXPECT_GT(shot->Count(0.3f, 0.25f, 0.7f, 0.6f, kBoard, 30), shot->Area(0.3f, 0.25f, 0.7f, 0.6f) / 3);
  // The stacks' headings in gold along the top.
  EXPECT_GT(shot->Count(0.05f, 0.05f, 0.95f, 0.18f, kGold, 60), 300);
  // The "Choose Perk" plank low on the right.
  EXPECT_GT(shot->Count(0.72f, 0.69f, 0.86f, 0.78f, kPlank, 40), 800);
  // The first button of each stack selected, the one below it in the normal look.
  for (const float x : {0.07f, 0.31f, 0.55f}) {
    SCOPED_TRACE(x);
    EXPECT_GT(shot->Count(x, 0.16f, x + 0.13f, 0.21f, kSelected, 40), 2500);
    EXPECT_GT(shot->Count(x + 0.01f, 0.245f, x + 0.13f, 0.29f, kNormal, 30), 2500);
  }
  // The first clan is the elk's: its green emblem below the clan's description, whose words are drawn.
  EXPECT_GT(shot->Count(0.13f, 0.71f, 0.21f, 0.82f, kElkEmblem, 40), 1500);
  EXPECT_GT(shot->Count(0.06f, 0.48f, 0.25f, 0.58f, kPale, 120), 150);
}

TEST_F(TitleScreenshot, TheFinishingPageShowsItsHeadingAndTheStartButton) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "--input is a developer option, only in debug builds";
  const auto shot = Shoot(500, "press Choose Perk\npress Next\n");
  if (noWindow_) GTEST_SKIP() << "no window here";
  ASSERT_TRUE(shot);
  EXPECT_GT(shot->Count(0.3f, 0.0f, 0.7f, 0.12f, kGold, 60), 300);
  // The start button, wider than the other planks of the page.
  EXPECT_GT(shot->Count(0.62f, 0.64f, 0.82f, 0.74f, kPlank, 40), 1500);
  // The character's perks down the left: the clan perk selected, the faith perk under it in the normal look,
  // and the selected perk's description beside them.
  EXPECT_GT(shot->Count(0.06f, 0.13f, 0.18f, 0.18f, kSelected, 40), 2000);
  EXPECT_GT(shot->Count(0.07f, 0.215f, 0.19f, 0.26f, kNormal, 30), 2000);
  EXPECT_GT(shot->Count(0.2f, 0.15f, 0.38f, 0.26f, kPale, 120), 150);
}

}  // namespace
}  // namespace kelvard::test
