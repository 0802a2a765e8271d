// A whole life as a player watches it: the self-playing road on the desktop
// backend (SDL's offscreen driver) takes pictures along the way, each once the
// trace has told its moment has come, and each must show what a player would
// read there.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "e2e/KelvardProcess.h"
#include "e2e/LifeRoad.h"
#include "e2e/Screenshot.h"
#include "platform/engine/TraceShots.h"
#include "support/TestEngine.h"

namespace kelvard::test {
namespace {

namespace fs = std::filesystem;

// Seed 2 is a short life: the creation boards, a few stories in Home and the Ruined Village, fights, a death.
constexpr int kShortLife = 2;

// The moments, in the order of the --screenshot-on options (the pictures are numbered so).
struct Moment {
  const char* name;
  const char* words;  // the trace line's beginning, and the frames to let the screen settle
};
constexpr Moment kMoments[] = {
    {"creation board", "menu: CreationBoard@60"},
    {"region", "region: RuinedVillage@20"},
    {"adventure screen", "screen: @10"},
    {"fight", "arena: @600"},
    {"funeral", "funeral: @40"},
};

// The planks of the buttons, the gold of headings, pale text, the hearts, the obituary's panel.
constexpr Rgb kBoard{103, 75, 47};
constexpr Rgb kBoardGold{237, 209, 140};
constexpr Rgb kPlank{138, 98, 56};
constexpr Rgb kCounterText{250, 230, 153};
constexpr Rgb kHeadingGold{206, 170, 100};
constexpr Rgb kPaleText{163, 149, 125};
constexpr Rgb kChoicePlank{69, 44, 26};
constexpr Rgb kHeart{179, 32, 26};
constexpr Rgb kLostHeart{59, 42, 38};
constexpr Rgb kArenaSand{181, 152, 107};
constexpr Rgb kPanel{34, 32, 28};
constexpr Rgb kGold{232, 199, 115};
constexpr Rgb kObituaryText{206, 195, 168};

std::string Colour(const Shot& shot, float x, float y) {
  const Rgb c = shot.At(x, y);
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// A picture a player can read: neither a blank colour nor a dark screen.
void ExpectReadable(const Shot& shot) {
  EXPECT_EQ(shot.width, 1280);
  EXPECT_EQ(shot.height, 720);
  std::set<int> colours;
  shot.Each(0, 0, 1, 1, [&colours](Rgb p) { colours.insert((p.r / 16) << 8 | (p.g / 16) << 4 | (p.b / 16)); });
  EXPECT_GT(colours.size(), 40u) << "hardly more than one colour";
  EXPECT_GT(shot.MeanBrightness(0, 0, 1, 1), 60.0) << "a dark screen";
}

TEST(LifeScreenshot, TheRoadOfALifeShowsCreationARegionAStoryAFightAndTheFuneral) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "--auto-choose and --ai-both are developer options";
  TempDir dir;
  const fs::path base = dir.path() / "road.png";
  // Two lives, so the first funeral is not where the run ends: it stands until its picture is taken.
  auto args = LifeRoad(kShortLife, 2);
  args.insert(args.end(), {"--data-dir", (dir.path() / "data").string(), "--config", (dir.path() / "config.json").string(),
                           "--frames", "200000", "--trace", "--screenshot", base.string()});
  for (const Moment& moment : kMoments) args.insert(args.end(), {"--screenshot-on", moment.words});
  const int last = static_cast<int>(std::size(kMoments));
  const auto [run, done] = RunUntilLine(args, "screenshot: " + platform::TraceShots::SeriesFile(base, last).string(),
                                        {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "KELVARD_UNPACED=1"});
  // The pictures of a failed road are kept for a look.
  struct KeepOnFailure {
    const fs::path& from;
    ~KeepOnFailure() {
      if (!::testing::Test::HasFailure()) return;
      const fs::path kept = fs::temp_directory_path() / ("kelvard-life-shots-" + std::to_string(::getpid()));
      std::error_code ec;
      fs::create_directories(kept, ec);
      for (const auto& entry : fs::directory_iterator(from, ec)) {
        if (entry.path().extension() == ".png") fs::copy_file(entry.path(), kept / entry.path().filename(), ec);
      }
      std::printf("the road's pictures are kept in %s\n", kept.c_str());
    }
  } keep{dir.path()};
  if (!done && run.LinesWith("scene: ").empty()) GTEST_SKIP() << "no window here (status " << run.exitCode << ")";
  ASSERT_TRUE(done) << "the last picture was never taken; status " << run.exitCode << "\n" << run.out;
  // Each picture is told once it is written, in the order of the road.
  const auto told = run.LinesWith("screenshot: ");
  ASSERT_EQ(told.size(), std::size(kMoments)) << run.out;

  std::vector<Shot> shots;
  for (int i = 1; i <= last; ++i) {
    auto shot = Shot::Load(platform::TraceShots::SeriesFile(base, i));
    ASSERT_TRUE(shot) << kMoments[i - 1].name;
    SCOPED_TRACE(kMoments[i - 1].name);
    ExpectReadable(*shot);
    shots.push_back(std::move(*shot));
  }
  const Shot& creation = shots[0];
  const Shot& region = shots[1];
  const Shot& story = shots[2];
  const Shot& fight = shots[3];
  const Shot& funeral = shots[4];

  // The creation board fills the view: its face behind the stacks, their headings in gold along the top.
  EXPECT_GT(creation.Count(0.3f, 0.25f, 0.7f, 0.6f, kBoard, 30), creation.Area(0.3f, 0.25f, 0.7f, 0.6f) / 3)
      << Colour(creation, 0.5f, 0.4f);
  EXPECT_GT(creation.Count(0.05f, 0.05f, 0.95f, 0.18f, kBoardGold, 60), 300);

  // The region: the silver and epic counters top left, the "Options" plank bottom left and the
  // "Character" plank top right over the land.
  EXPECT_GT(region.Count(0.02f, 0.02f, 0.1f, 0.15f, kCounterText, 60), 60) << Colour(region, 0.04f, 0.05f);
  EXPECT_GT(region.Count(0.02f, 0.9f, 0.12f, 0.97f, kPlank, 50), 1500) << Colour(region, 0.03f, 0.91f);
  EXPECT_GT(region.Count(0.88f, 0.03f, 0.98f, 0.09f, kPlank, 50), 1500) << Colour(region, 0.9f, 0.04f);

  // The story: its title in gold above pale lines of text on the left, its choices' planks below them,
  // its picture on the right.
  EXPECT_GT(story.Count(0.15f, 0.04f, 0.5f, 0.1f, kHeadingGold, 70), 300) << Colour(story, 0.3f, 0.07f);
  EXPECT_GT(story.Count(0.1f, 0.15f, 0.55f, 0.55f, kPaleText, 80), 1500) << Colour(story, 0.2f, 0.18f);
  EXPECT_GT(story.Count(0.1f, 0.64f, 0.5f, 0.94f, kChoicePlank, 30), 20000) << Colour(story, 0.12f, 0.67f);
  EXPECT_LT(story.Count(0.55f, 0.7f, 0.6f, 0.95f, kPaleText, 80), 50) << "no text between the choices and the picture";

  // The fight: a heart in each top corner (whole or lost), over the arena's sand.
  for (const float x : {0.0f, 0.9f}) {
    SCOPED_TRACE(x);
    EXPECT_GT(fight.Count(x, 0.0f, x + 0.1f, 0.12f, kHeart, 40) + fight.Count(x, 0.0f, x + 0.1f, 0.12f, kLostHeart, 30), 300);
  }
  EXPECT_LT(fight.Count(0.3f, 0.0f, 0.7f, 0.12f, kHeart, 40), 5) << "no hearts between the corners";
  EXPECT_GT(fight.Count(0.0f, 0.7f, 1.0f, 1.0f, kArenaSand, 50), fight.Area(0.0f, 0.7f, 1.0f, 1.0f) / 2)
      << Colour(fight, 0.5f, 0.85f);

  // The funeral: the obituary's dark panel on the left, the name in gold and pale lines in it.
  EXPECT_GT(funeral.Count(0.05f, 0.6f, 0.45f, 0.9f, kPanel, 40), funeral.Area(0.05f, 0.6f, 0.45f, 0.9f) * 3 / 4)
      << Colour(funeral, 0.2f, 0.75f);
  EXPECT_GT(funeral.Count(0.05f, 0.09f, 0.45f, 0.15f, kGold, 90), 400);
  EXPECT_GT(funeral.Count(0.05f, 0.16f, 0.45f, 0.42f, kObituaryText, 60), 600);
}

}  // namespace
}  // namespace kelvard::test
