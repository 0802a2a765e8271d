// Pausing a seeded duel through the real executable: the paused fight stands
// still, and a resumed one ends exactly as an unpaused one does.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/KelvardProcess.h"
#include "support/TestEngine.h"

namespace kelvard::test {
namespace {

// Seed 7's duel without any pause (tests/e2e/DuelTest runs the same).
constexpr const char* kSeed7Fight = "fight: defeat 45.72s hits 1-6";

// Both fighters are played by the AI from a fixed seed, which makes the result line repeatable.
// The script's stream closes at the end of its statement, so the child reads a complete file.
// Frames must outlast the fight and its pauses: at 60 a second, 45.72 s is about 2743 frames, well
// within 6000. Callers use a new TempDir for each run, so no stored data carries over.
ProcessResult RunPausedDuel(const TempDir& dir, const std::string& script, int frames = 6000, int seed = 7) {
  const auto file = dir.path() / "input.txt";
  std::ofstream(file) << script;
  return RunKelvard({"--headless", "--data-dir", (dir.path() / "data").string(), "--config",
                     (dir.path() / "config.json").string(), "--scene", "Arena", "--ai-both", "--seed",
                     std::to_string(seed), "--frames", std::to_string(frames), "--trace", "--input", file.string()});
}

// The arena's own pause button, placed with the fight's displays (no other screen has one).
bool ArenaHasPauseButton() {
  // A plain text search, not a JSON parse: the name in its quotes anywhere in a shipped file is
  // enough, and the first hit ends the walk.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(ShippedDataRoot())) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.find("\"PauseButton\"") != std::string::npos) return true;
  }
  return false;
}

}  // namespace

TEST(Pause, EscapeStopsTheDuelAndResumeLetsItEndAsBefore) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP();
  {
    // The fight is in play well before 10 s; paused, it never ends.
    TempDir dir;
    const auto r = RunPausedDuel(dir, "wait 600\nkey Escape\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.LinesWith("pause: "), (std::vector<std::string>{"pause: on"})) << r.out;
    // Unpaused, this duel would be over long before frame 6000, so a missing result line shows
    // that the pause held to the end of the run.
    EXPECT_TRUE(r.LinesWith("fight: ").empty()) << r.out;
  }
  {
    TempDir dir;
    const auto r = RunPausedDuel(dir, "wait 600\nkey Escape\nwait 300\npress Resume\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.LinesWith("pause: "), (std::vector<std::string>{"pause: on", "pause: off"})) << r.out;
    // The whole line must match, time and hits included. Had the 300 frames of pause been counted,
    // the time would read about 5 s more than 45.72; had the fighters gone on meanwhile, the hits
    // could differ.
    EXPECT_EQ(r.LinesWith("fight: "), (std::vector<std::string>{kSeed7Fight})) << r.out;
  }
}

TEST(Pause, ThePauseButtonStopsTheDuelAndResumeLetsItEndAsBefore) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP();
  if (!ArenaHasPauseButton()) GTEST_SKIP() << "the arena's displays with the pause button are not in this tree";
  {
    TempDir dir;
    // With no wait in front, the pause falls when the button press goes through and not at frame
    // 600. The result expected further down is the same, as the moment of pausing must not matter.
    const auto r = RunPausedDuel(dir, "press Pause\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.LinesWith("pause: "), (std::vector<std::string>{"pause: on"})) << r.out;
    EXPECT_TRUE(r.LinesWith("fight: ").empty()) << r.out;
  }
  {
    TempDir dir;
    const auto r = RunPausedDuel(dir, "press Pause\nwait 300\npress Resume\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.LinesWith("pause: "), (std::vector<std::string>{"pause: on", "pause: off"})) << r.out;
    EXPECT_EQ(r.LinesWith("fight: "), (std::vector<std::string>{kSeed7Fight})) << r.out;
  }
}

TEST(Pause, WinFightEndsTheDuelInVictory) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP();
  TempDir dir;
  // Nothing presses Resume here, yet "pause: off" is expected: winning the fight has to close the
  // menu by itself.
  const auto r = RunPausedDuel(dir, "wait 600\nkey Escape\npress Win fight\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.LinesWith("pause: "), (std::vector<std::string>{"pause: on", "pause: off"})) << r.out;
  const auto fight = r.LinesWith("fight: ");
  ASSERT_EQ(fight.size(), 1u) << r.out;
  // Only the beginning is compared, because the time and hits that follow are not what this test
  // fixes. rfind with position 0 can match at the very start only.
  EXPECT_EQ(fight[0].rfind("fight: victory", 0), 0u) << fight[0];
}

TEST(Pause, TheOpponentWithoutItsMindLosesTheDuel) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP();
  // Seed 7 is a defeat with both minds on; with the opponent's switched off it stands and falls.
  TempDir dir;
  // The opponent's AI is switched off in the pause menu, so the duel must be resumed before it can
  // end. From then on it runs differently from the known 45.72 s fight, and 20000 frames give it
  // some 333 s to finish.
  const auto r = RunPausedDuel(dir, "wait 600\nkey Escape\npress Opponent AI\npress Resume\n", 20000);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto fight = r.LinesWith("fight: ");
  ASSERT_EQ(fight.size(), 1u) << r.out;
  EXPECT_EQ(fight[0].rfind("fight: victory", 0), 0u) << fight[0];
}

TEST(Pause, TheRegionsOptionsButtonPausesAndTheTitleButtonLeaves) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP();
  TempDir dir;
  // Uses --press options, in the order given, in place of a script file.
  const auto r = RunKelvard({"--headless", "--data-dir", (dir.path() / "data").string(), "--config",
                             (dir.path() / "config.json").string(), "--scene", "Home", "--frames", "900", "--trace",
                             "--press", "Options", "--press", "Title Menu"});
  ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
  const auto lines = r.Lines();
  // Finds the first such line. The iterators point into the one vector, which is what allows their
  // order to be compared below.
  const auto at = [&lines](const std::string& line) { return std::find(lines.begin(), lines.end(), line); };
  ASSERT_NE(at("pause: on"), lines.end()) << r.out;
  ASSERT_NE(at("pause: off"), lines.end()) << r.out;
  EXPECT_LT(at("pause: on"), at("pause: off"));
  // Outside a fight the title button leaves behind the loading screen.
  const auto loading = std::find(at("pause: off"), lines.end(), "loading: Title Menu");
  ASSERT_NE(loading, lines.end()) << r.out;
  // The search starts at the loading line, so a title scene traced earlier in the run would not
  // satisfy it.
  EXPECT_NE(std::find(loading, lines.end(), "scene: MainMenu"), lines.end()) << r.out;
}

}  // namespace kelvard::test
