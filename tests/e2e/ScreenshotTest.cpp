// What a player sees, rendered by the real executable on SDL's offscreen
// driver and read back from the PNG it writes.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "e2e/KelvardProcess.h"
#include "support/TestEngine.h"

namespace kelvard::test {
namespace {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;

  static std::optional<Picture> Load(const std::filesystem::path& file) {
    Picture p;
    int channels = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> data(stbi_load(file.c_str(), &p.width, &p.height, &channels, 4),
                                                          stbi_image_free);
    if (!data) return std::nullopt;
    p.rgba.assign(data.get(), data.get() + static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4);
    return p;
  }
  // Pixels in the rectangle (fractions of the picture) that differ clearly from the colour at its corner.
  int DifferentFromBackground(float x0, float y0, float x1, float y1) const {
    const unsigned char* bg = &rgba[0];
    int count = 0;
    for (int y = static_cast<int>(y0 * static_cast<float>(height)); y < static_cast<int>(y1 * static_cast<float>(height)); ++y) {
      for (int x = static_cast<int>(x0 * static_cast<float>(width)); x < static_cast<int>(x1 * static_cast<float>(width)); ++x) {
        const unsigned char* px = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
        const int diff = std::abs(px[0] - bg[0]) + std::abs(px[1] - bg[1]) + std::abs(px[2] - bg[2]);
        if (diff > 60) ++count;
      }
    }
    return count;
  }
};

ProcessResult Shoot(const TempDir& dir, int frames, const std::filesystem::path& png,
                    std::vector<std::string> extra = {}) {
  std::vector<std::string> args{"--data-dir", (dir.path() / "data").string(), "--config",
                                (dir.path() / "config.json").string(), "--frames", std::to_string(frames),
                                "--screenshot", png.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  return RunKelvard(args, {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "KELVARD_UNPACED=1"});
}

}  // namespace

TEST(Screenshot, StartUpShowsTheSpinnerLabelAndTheTitleShowsTheGameName) {
  TempDir dir;
  const auto loading = dir.path() / "loading.png";
  const auto run = Shoot(dir, 20, loading);
  if (run.exitCode != 0 && run.err.find("needs a window") != std::string::npos) GTEST_SKIP() << "no window here";
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto picture = Picture::Load(loading);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 1280);
  EXPECT_EQ(picture->height, 720);
  // The spinner and its "Loading" label sit in the middle of a dark screen.
  EXPECT_GT(picture->DifferentFromBackground(0.45f, 0.6f, 0.55f, 0.7f), 50);
  EXPECT_EQ(picture->DifferentFromBackground(0.0f, 0.0f, 0.2f, 0.2f), 0);

  const auto title = dir.path() / "title.png";
  ASSERT_EQ(Shoot(dir, 150, title).exitCode, 0);
  auto titlePicture = Picture::Load(title);
  ASSERT_TRUE(titlePicture);
  EXPECT_GT(titlePicture->DifferentFromBackground(0.35f, 0.1f, 0.65f, 0.3f), 500) << "the game's name";
}

TEST(Screenshot, TheArenaShowsBothFighters) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "developer options are only in debug builds";
  TempDir dir;
  const auto arena = dir.path() / "arena.png";
  const auto run = Shoot(dir, 900, arena, {"--scene", "Arena", "--ai-both", "--seed", "7"});
  if (run.exitCode != 0 && run.err.find("needs a window") != std::string::npos) GTEST_SKIP() << "no window here";
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto picture = Picture::Load(arena);
  ASSERT_TRUE(picture);
  // The player's fighter stands on the left half, the opponent on the right.
  EXPECT_GT(picture->DifferentFromBackground(0.1f, 0.2f, 0.5f, 0.8f), 2000) << "the player's figure";
  EXPECT_GT(picture->DifferentFromBackground(0.5f, 0.2f, 0.9f, 0.8f), 2000) << "the opponent's figure";
}

}  // namespace kelvard::test
