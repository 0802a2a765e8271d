// The farm as a player first sees it: the real executable on SDL's offscreen
// driver, read back from the PNG it writes. (The PNG reader's code is built
// with the other screenshot tests of this program.)

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/Screenshot.h"

#include "e2e/KelvardProcess.h"
#include "support/TestEngine.h"

namespace kelvard::test {
namespace {



// The counters' glyph colour (the display draws over the brightness filter).
constexpr Rgb kCounterText{250, 230, 153};
// The sky behind the farm, the scene camera's background.
constexpr Rgb kSky{143, 179, 214};

}  // namespace

TEST(HomeScreenshot, TheFarmShowsTheCountersAndTheAvatarInTheYard) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "--scene is a developer option, only in debug builds";
  if (!std::filesystem::exists(ShippedDataRoot() / "Regions" / "HomeGUI.json")) {
    GTEST_SKIP() << "the region display's template (Regions/HomeGUI) is not in this tree";
  }
  TempDir dir;
  const auto png = dir.path() / "home.png";
  const auto run = RunKelvard({"--data-dir", (dir.path() / "data").string(), "--config", (dir.path() / "config.json").string(),
                               "--scene", "Home", "--frames", "300", "--screenshot", png.string()},
                              {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "KELVARD_UNPACED=1"});
  if (run.exitCode != 0 && run.err.find("needs a window") != std::string::npos) GTEST_SKIP() << "no window here";
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto shot = Shot::Load(png);
  ASSERT_TRUE(shot);
  ASSERT_EQ(shot->width, 1280);

  // The top view opens over the yard with the avatar on its spawn point in the middle of the picture;
  // the bare yard south of it is the ground's colour.
  const Rgb ground = shot->At(0.5f, 0.7f);
  EXPECT_GT(ground.Distance(kSky), 60) << "the camera looks at the ground, not the sky";
  EXPECT_GT(shot->Count(0.47f, 0.44f, 0.53f, 0.58f, ground, 60, false), 500) << "the avatar stands on its spawn point";
  EXPECT_LT(shot->Count(0.64f, 0.44f, 0.70f, 0.58f, ground, 60, false), 50) << "beside it, the bare yard";

  // Silver and epic points in the top-left corner, over the farm and not over an empty sky.
  EXPECT_GT(shot->Count(0.02f, 0.02f, 0.08f, 0.16f, kCounterText, 60, true), 100) << "the counters' figures";
  EXPECT_LT(shot->Count(0.02f, 0.02f, 0.08f, 0.16f, kSky, 40, true), 200) << "the counters stand over the land";
  EXPECT_LT(shot->Count(0.60f, 0.60f, 0.66f, 0.74f, kCounterText, 60, true), 5) << "no such figures in the yard";
}

}  // namespace kelvard::test
