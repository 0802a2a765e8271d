// The duel's displays through the real executable: the seeded duel is the same
// fight with them on and tells each wound on the status line; the pre-fight
// development scene leads into the test arena; and the offscreen driver's
// pictures of the arena in play, the pre-fight screen and a help picture.

#include <gtest/gtest.h>

#include <algorithm>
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

const std::vector<std::string> kDesktopEnv{"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "KELVARD_UNPACED=1"};

std::vector<std::string> Args(const TempDir& dir, const std::string& scene, int frames, std::vector<std::string> extra) {
  std::vector<std::string> args{"--data-dir", (dir.path() / "data").string(), "--config",
                                (dir.path() / "config.json").string(), "--scene", scene, "--frames",
                                std::to_string(frames), "--trace"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}



// A desktop run that writes a screenshot; none when this machine has no window to give.
std::optional<Shot> Screenshot(const TempDir& dir, const std::string& scene, int frames, std::vector<std::string> extra,
                               ProcessResult* result = nullptr) {
  const auto png = dir.path() / "shot.png";
  extra.push_back("--screenshot");
  extra.push_back(png.string());
  const auto run = RunKelvard(Args(dir, scene, frames, extra), kDesktopEnv);
  if (result) *result = run;
  if (run.exitCode != 0 && run.err.find("needs a window") != std::string::npos) return std::nullopt;
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return Shot::Load(png);
}

// The hearts' red (unlit) and the stamina stages' straw, orange and red.
constexpr Rgb kHeart{179, 32, 26};
constexpr Rgb kStaminaStages[] = {{237, 209, 97}, {219, 128, 31}, {158, 20, 15}};
// The help pictures' gold frame.
constexpr Rgb kHelpGold{217, 164, 65};

}  // namespace

TEST(ArenaDisplays, TheSeededDuelIsTheSameFightAndEveryWoundIsToldOnTheStatusLine) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP();
  TempDir dir;
  const auto run = RunKelvard(Args(dir, "Arena", 6000, {"--headless", "--ai-both", "--seed", "7"}));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.LinesWith("fight: "), std::vector<std::string>{"fight: defeat 45.72s hits 1-6"})
      << "the displays draw nothing from the fight's random streams";
  const auto status = run.LinesWith("status: ");
  ASSERT_FALSE(status.empty()) << run.out;
  for (const auto& line : status) {
    EXPECT_TRUE(line.find(" wounded ") != std::string::npos || line.find(" killed ") != std::string::npos) << line;
  }
  EXPECT_EQ(status.back().rfind("status: The enemy killed you with ", 0), 0u) << "the kill comes last";
  const auto lines = run.Lines();
  const auto fight = std::find(lines.begin(), lines.end(), "fight: defeat 45.72s hits 1-6");
  const auto kill = std::find(lines.begin(), lines.end(), status.back());
  EXPECT_LT(kill, fight) << "the kill is told as it happens, before the fight's outcome";
}

TEST(ArenaDisplays, ThePreFightDevelopmentScreenLeadsIntoTheTestArena) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP();
  TempDir dir;
  const auto run = RunKelvard(Args(dir, "CombatPreviewProto", 600, {"--headless", "--press", "Fight"}));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.LinesWith("prefight: "), std::vector<std::string>{"prefight: Nil the Test-Player vs Null the Test Opponent"});
  const auto scenes = run.LinesWith("scene: ");
  ASSERT_FALSE(scenes.empty());
  EXPECT_EQ(scenes.back(), "scene: CombatProto");
  EXPECT_EQ(run.LinesWith("arena: "), std::vector<std::string>{"arena: Combat Proto | For Test"});
}

TEST(ArenaDisplayScreenshot, TheArenaInPlayShowsBothFightersHeartsAndStaminaBars) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP();
  TempDir dir;
  const auto shot = Screenshot(dir, "Arena", 420, {"--ai-both", "--seed", "7"});
  if (!shot) GTEST_SKIP() << "no window here";
  // Hearts stand in the top corners, the stamina bars under them; the middle of the sky has neither.
  EXPECT_GT(shot->Count(0.0f, 0.0f, 0.2f, 0.12f, kHeart, 40), 100) << "the player's hearts, top left";
  EXPECT_GT(shot->Count(0.8f, 0.0f, 1.0f, 0.12f, kHeart, 40), 100) << "the opponent's hearts, top right";
  // Both test fighters have the smallest stamina, so each bar is the shortest one, 20 x 14 pixels at least.
  auto bar = [&](float x0, float x1) {
    int pixels = 0;
    for (const Rgb& stage : kStaminaStages) pixels += shot->Count(x0, 0.12f, x1, 0.18f, stage, 40);
    return pixels;
  };
  EXPECT_GT(bar(0.0f, 0.2f), 250) << "the player's stamina bar";
  EXPECT_GT(bar(0.8f, 1.0f), 250) << "the opponent's stamina bar";
  EXPECT_LT(shot->Count(0.4f, 0.3f, 0.6f, 0.4f, kHeart, 40), 5) << "no hearts in the middle";
}

TEST(ArenaDisplayScreenshot, ThePreFightScreenShowsBothFighters) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP();
  TempDir dir;
  ProcessResult run;
  const auto shot = Screenshot(dir, "CombatPreviewProto", 120, {}, &run);
  if (!shot) GTEST_SKIP() << "no window here";
  EXPECT_EQ(run.LinesWith("prefight: ").size(), 1u);
  // The overlay's dark leather page fills the screen behind the two panels.
  const Rgb corner = shot->Pixel(shot->width / 2, shot->height / 2);
  EXPECT_LT(corner.r + corner.g + corner.b, 400) << "the page behind the screen is dark";
  // Light text of both panels: the left half and the right half each have some.
  const Rgb light{235, 225, 205};
  EXPECT_GT(shot->Count(0.0f, 0.0f, 0.5f, 0.8f, light, 120), 200) << "the player's panel";
  EXPECT_GT(shot->Count(0.5f, 0.0f, 1.0f, 0.8f, light, 120), 200) << "the opponent's panel";
}

TEST(ArenaDisplayScreenshot, HelpShowsItsFirstPictureOverTheIntro) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP();
  TempDir dir;
  ProcessResult run;
  const auto shot = Screenshot(dir, "Arena", 200, {"--press", "Help"}, &run);
  if (!shot) GTEST_SKIP() << "no window here";
  EXPECT_EQ(run.LinesWith("help: "), std::vector<std::string>{"help: 1"});
  // The picture covers 20 % to 90 % of the height, 4:3, centred; its gold frame runs round it.
  const float top = 0.2f;
  const float side = 0.5f - 0.7f * 4.0f / 3.0f * static_cast<float>(shot->height) / static_cast<float>(shot->width) / 2.0f;
  EXPECT_GT(shot->Count(0.45f, top, 0.55f, top + 0.015f, kHelpGold, 60), 50) << "the frame's top edge";
  EXPECT_GT(shot->Count(side, 0.4f, side + 0.01f, 0.6f, kHelpGold, 60), 30) << "the frame's left edge";
  EXPECT_LT(shot->Count(0.0f, 0.4f, side - 0.02f, 0.6f, kHelpGold, 30), 20) << "nothing of it outside";
}

}  // namespace kelvard::test
