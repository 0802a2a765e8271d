// What a player sees, rendered by the real executable on SDL's offscreen
// driver and read back from the PNG it writes.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "e2e/KelvardProcess.h"
#include "presentation/PostProcessingController.h"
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

  // The arena's scenery by its flat-lit colours: sky, the islet's sand, ring,
  // earth and rock, and the sea around it. Anything else is a figure (or a torch).
  enum class Kind { Sky, Ground, Sea, Other };
  // The flat-lit colour as a fresh install shows it: through the brightness
  // filter at the default brightness.
  static bool Near(const unsigned char* px, int r, int g, int b) {
    static const platform::Color tint =
        PostProcessingController::CurrentBrightnessTint(PostProcessingController::kDefaultBrightness);
    const auto shown = [](int channel, float factor) { return static_cast<int>(std::lround(channel * factor)); };
    return std::abs(px[0] - shown(r, tint.r)) + std::abs(px[1] - shown(g, tint.g)) +
               std::abs(px[2] - shown(b, tint.b)) <
           30;
  }
  Kind KindAt(int x, int y) const {
    const unsigned char* px = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    if (Near(px, 140, 173, 204)) return Kind::Sky;
    if (Near(px, 230, 194, 136) || Near(px, 212, 178, 122) || Near(px, 58, 45, 32) || Near(px, 164, 122, 78) ||
        Near(px, 47, 45, 46)) {
      return Kind::Ground;
    }
    if (Near(px, 74, 110, 130)) return Kind::Sea;
    return Kind::Other;
  }
  // The share of pixels of a kind in the rectangle (fractions of the picture).
  float Share(Kind kind, float x0, float y0, float x1, float y1) const {
    int found = 0;
    int all = 0;
    for (int y = static_cast<int>(y0 * static_cast<float>(height)); y < static_cast<int>(y1 * static_cast<float>(height)); ++y) {
      for (int x = static_cast<int>(x0 * static_cast<float>(width)); x < static_cast<int>(x1 * static_cast<float>(width)); ++x) {
        ++all;
        if (KindAt(x, y) == kind) ++found;
      }
    }
    return all ? static_cast<float>(found) / static_cast<float>(all) : 0.0f;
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

  // A new account's title takes the camera to the creation board: its heading and first buttons
  // stand there once the camera has arrived, however slowly the machine came through the loading.
  const auto title = dir.path() / "title.png";
  ASSERT_EQ(Shoot(dir, 400, title).exitCode, 0);
  auto titlePicture = Picture::Load(title);
  ASSERT_TRUE(titlePicture);
  EXPECT_GT(titlePicture->DifferentFromBackground(0.35f, 0.1f, 0.65f, 0.3f), 500) << "the title's first board";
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

TEST(Screenshot, HomeShowsTheCountersTheButtonsAndTheAvatar) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "developer options are only in debug builds";
  TempDir dir;
  const auto home = dir.path() / "home.png";
  const auto run = Shoot(dir, 240, home, {"--scene", "Home"});
  if (run.exitCode != 0 && run.err.find("needs a window") != std::string::npos) GTEST_SKIP() << "no window here";
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto picture = Picture::Load(home);
  ASSERT_TRUE(picture);
  EXPECT_GT(picture->DifferentFromBackground(0.02f, 0.02f, 0.1f, 0.16f), 200) << "the silver and epic counters";
  EXPECT_GT(picture->DifferentFromBackground(0.02f, 0.17f, 0.08f, 0.24f), 100) << "the hearts";
  EXPECT_GT(picture->DifferentFromBackground(0.86f, 0.02f, 0.99f, 0.18f), 2000) << "the display's buttons";
  EXPECT_GT(picture->DifferentFromBackground(0.45f, 0.38f, 0.55f, 0.55f), 300) << "the avatar on its spawn point";
}

}  // namespace kelvard::test

namespace kelvard::test {
namespace {

// Frames from the start of the program to the first frame of play in a
// self-playing duel: the start-up scenes, then the "Fight" button's rise.
constexpr int kPlayStartsBy = 90;

struct ArenaShot {
  std::string what;
  int frames;
};

// The seconds of play of a seeded duel, from its headless run's "fight:" line.
double FightSeconds(int seed) {
  TempDir dir;
  const auto run = RunKelvard({"--headless", "--data-dir", (dir.path() / "data").string(), "--config",
                               (dir.path() / "config.json").string(), "--scene", "Arena", "--ai-both", "--seed",
                               std::to_string(seed), "--frames", "40000", "--trace"});
  const auto lines = run.LinesWith("fight: ");
  if (lines.size() != 1) return -1.0;
  const auto digits = lines[0].find_first_of("0123456789");
  return digits == std::string::npos ? -1.0 : std::stod(lines[0].substr(digits));
}

std::optional<Picture> ShootArena(int seed, int frames, bool* noWindow) {
  TempDir dir;
  const auto png = dir.path() / "arena.png";
  const auto run = Shoot(dir, frames, png, {"--scene", "Arena", "--ai-both", "--seed", std::to_string(seed)});
  if (run.exitCode != 0 && run.err.find("needs a window") != std::string::npos) *noWindow = true;
  if (run.exitCode != 0) return std::nullopt;
  return Picture::Load(png);
}

}  // namespace

// The fight camera shows the sand and both fighters before, during and after
// a duel: never the sky alone from under the ground, never a fighter's inside.
TEST(Screenshot, TheFightCameraKeepsTheGroundAndBothFightersInView) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "developer options are only in debug builds";
  using Kind = Picture::Kind;
  for (const int seed : {8, 30}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const double seconds = FightSeconds(seed);
    ASSERT_GT(seconds, 0.0);
    const int end = kPlayStartsBy + static_cast<int>(seconds * 60.0);
    for (const ArenaShot& shot : {ArenaShot{"intro", 60}, ArenaShot{"middle", kPlayStartsBy + (end - kPlayStartsBy) / 2},
                                  ArenaShot{"end", end + 150}}) {
      SCOPED_TRACE(shot.what + " at frame " + std::to_string(shot.frames));
      bool noWindow = false;
      const auto picture = ShootArena(seed, shot.frames, &noWindow);
      if (noWindow) GTEST_SKIP() << "no window here";
      ASSERT_TRUE(picture);
      EXPECT_LT(picture->Share(Kind::Sky, 0, 0, 1, 1), 0.9f) << "not the sky everywhere";
      EXPECT_GT(picture->Share(Kind::Ground, 0, 0.66f, 1, 1), 0.2f) << "the sand in the lower part";
      // Figures: what is neither scenery nor the GUI's bars and buttons along the top and bottom.
      if (shot.what == "intro") {
        // The tour opens on the opponent alone.
        EXPECT_GT(picture->Share(Kind::Other, 0, 0.15f, 1, 0.85f), 0.02f) << "the opponent's figure";
      } else {
        EXPECT_GT(picture->Share(Kind::Other, 0, 0.15f, 0.5f, 0.85f), 0.005f) << "a figure on the left";
        EXPECT_GT(picture->Share(Kind::Other, 0.5f, 0.15f, 1, 0.85f), 0.005f) << "a figure on the right";
      }
    }
  }
  // Seed 12 ends with the opponent stepping off the islet's edge: the camera
  // follows from above the floor, so the ground stays in view and the sky does not fill it.
  const double seconds = FightSeconds(12);
  ASSERT_GT(seconds, 0.0);
  bool noWindow = false;
  const auto fall = ShootArena(12, kPlayStartsBy + static_cast<int>(seconds * 60.0) + 150, &noWindow);
  if (noWindow) GTEST_SKIP() << "no window here";
  ASSERT_TRUE(fall);
  EXPECT_LT(fall->Share(Kind::Sky, 0, 0, 1, 1), 0.05f);
  EXPECT_GT(fall->Share(Kind::Ground, 0, 0, 1, 1), 0.2f);
}

}  // namespace kelvard::test
