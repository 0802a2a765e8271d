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

#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "e2e/KelvardProcess.h"
#include "support/TestEngine.h"

namespace kelvard::test {
namespace {

struct Rgb {
  int r, g, b;
  int Distance(Rgb o) const { return std::abs(r - o.r) + std::abs(g - o.g) + std::abs(b - o.b); }
};

struct Shot {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;

  static std::optional<Shot> Load(const std::filesystem::path& file) {
    Shot s;
    int channels = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> data(stbi_load(file.c_str(), &s.width, &s.height, &channels, 4),
                                                          stbi_image_free);
    if (!data) return std::nullopt;
    s.rgba.assign(data.get(), data.get() + static_cast<size_t>(s.width) * static_cast<size_t>(s.height) * 4);
    return s;
  }
  // The colour at a point given in fractions of the picture.
  Rgb At(float fx, float fy) const { return Pixel(static_cast<int>(fx * static_cast<float>(width)), static_cast<int>(fy * static_cast<float>(height))); }
  Rgb Pixel(int x, int y) const {
    const unsigned char* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2]};
  }
  // Pixels of the rectangle (fractions of the picture) within `tolerance` of the colour, or (near = false) beyond it.
  int Count(float x0, float y0, float x1, float y1, Rgb colour, int tolerance, bool near) const {
    int count = 0;
    for (int y = static_cast<int>(y0 * static_cast<float>(height)); y < static_cast<int>(y1 * static_cast<float>(height)); ++y) {
      for (int x = static_cast<int>(x0 * static_cast<float>(width)); x < static_cast<int>(x1 * static_cast<float>(width)); ++x) {
        if ((Pixel(x, y).Distance(colour) < tolerance) == near) ++count;
      }
    }
    return count;
  }
};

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
