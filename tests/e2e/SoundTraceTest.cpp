// Sound and music as the real executable traces them: the title's track, the
// switches stored off, and a seeded duel's blows, intro and outcome tracks.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "e2e/KelvardProcess.h"
#include "platform/storage/PlayerSettings.h"
#include "support/TestEngine.h"

namespace kelvard::test {
namespace {

// Runs the game headless with tracing on, then judges it by the trace lines it printed. The tests
// give each run's data folder and config file a fresh TempDir through Args, so no run finds what
// another has stored. The exit code is checked before the trace, because a run that failed may
// have stopped partway. SoundLines and IndexOf then cut the trace down to what is compared. Tests
// that cannot do without developer options skip themselves in builds that lack them.
std::vector<std::string> Args(const TempDir& dir, std::vector<std::string> extra) {
  std::vector<std::string> args{"--headless", "--trace", "--data-dir", (dir.path() / "data").string(), "--config",
                                (dir.path() / "config.json").string()};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// The trace lines of sound, music and the fight's outcome, in order.
std::vector<std::string> SoundLines(const ProcessResult& r) {
  std::vector<std::string> lines;
  // Other trace lines are dropped, so neighbours in the result need not be neighbours in the
  // trace. The duel test relies on this when it takes the entry right after the outcome.
  for (const auto& line : r.Lines()) {
    if (line.starts_with("sound: ") || line.starts_with("music: ") || line.starts_with("fight: ")) {
      lines.push_back(line);
    }
  }
  return lines;
}

long IndexOf(const std::vector<std::string>& lines, const std::string& line) {
  const auto it = std::find(lines.begin(), lines.end(), line);
  return it == lines.end() ? -1 : static_cast<long>(it - lines.begin());
}

TEST(SoundTrace, AFreshStartPlaysTheMenuMusicBeforeTheTitle) {
  TempDir dir;
  const auto run = RunKelvard(Args(dir, {"--frames", "600"}));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto lines = run.Lines();
  const long music = IndexOf(lines, "music: menuMusic");
  const long title = IndexOf(lines, "scene: MainMenu");
  // Both lines must be found before they are compared: a missing music line gives -1, which would
  // count as earlier than the title.
  ASSERT_GE(music, 0) << run.out;
  ASSERT_GE(title, 0) << run.out;
  EXPECT_LT(music, title);
}

TEST(SoundTrace, SwitchesStoredOffSilenceEffectsAndMusic) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "data");
  ASSERT_TRUE(platform::PlayerSettings::Open(dir.path() / "data" / "settings.db"));
  platform::PlayerSettings::SetInt("sounds_on", 0);
  platform::PlayerSettings::SetInt("music_on", 0);
  // The settings are closed before the game starts, so this process no longer holds the file that
  // the game is about to open.
  platform::PlayerSettings::Close();
  std::vector<std::string> extra{"--frames", "600"};
  // A whole duel gives blows and outcome music the chance to be heard; without developer options
  // only the start-up is covered.
  if (DeveloperOptionsBuilt()) extra = {"--scene", "Arena", "--ai-both", "--seed", "5", "--frames", "40000"};
  const auto run = RunKelvard(Args(dir, extra));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(run.LinesWith("sound: ").empty()) << run.out;
  EXPECT_TRUE(run.LinesWith("music: ").empty()) << run.out;
}

TEST(SoundTrace, ASeededDuelHasItsIntroBlowsAndOutcomeTrackAndRepeatsThem) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP();
  TempDir a;
  TempDir b;
  const std::vector<std::string> duel{"--scene", "Arena", "--ai-both", "--seed", "7", "--frames", "40000"};
  const auto first = RunKelvard(Args(a, duel));
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const auto lines = SoundLines(first);
  const long intro = IndexOf(lines, "music: combatIntro");
  ASSERT_GE(intro, 0) << first.out;
  const auto fight = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l.starts_with("fight: "); });
  ASSERT_NE(fight, lines.end()) << first.out;
  const long fightAt = fight - lines.begin();
  // Blows and blocks sound between the intro and the outcome.
  const auto during = std::vector<std::string>(lines.begin() + intro + 1, lines.begin() + fightAt);
  EXPECT_NE(std::find(during.begin(), during.end(), "sound: Attack"), during.end());
  EXPECT_TRUE(std::any_of(during.begin(), during.end(), [](const auto& l) { return l.starts_with("sound: Bang"); }));
  EXPECT_FALSE(std::any_of(during.begin(), during.end(), [](const auto& l) { return l.starts_with("music: "); }))
      << "nothing plays during the fight";
  // The outcome may be the last entry, so the entry after it is checked to exist before it is
  // read.
  ASSERT_LT(fightAt + 1, static_cast<long>(lines.size()));
  const bool victory = fight->starts_with("fight: victory");
  EXPECT_EQ(lines[static_cast<size_t>(fightAt + 1)], victory ? "music: combatOutroWin" : "music: funeralMusic");

  // The second run gets its own folder, so only the seed and the options can make it match the
  // first.
  const auto second = RunKelvard(Args(b, duel));
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(SoundLines(second), lines) << "the same seed gives the same sounds, music and fight";
}

TEST(SoundTrace, ThreeMsgPressesInDevToolsShowThreeTestBannersOneAfterAnother) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP();
  const std::vector<std::string> presses{"--scene", "DevTools", "--press", "msg", "--press", "msg", "--press", "msg"};
  // Each banner takes about 7 s (420 frames) of slide-in, stay and slide-out before the next.
  const auto count = [&](int frames) {
    TempDir dir;
    auto args = presses;
    args.insert(args.end(), {"--frames", std::to_string(frames)});
    const auto run = RunKelvard(Args(dir, args));
    // The lambda returns a value, so it has to use EXPECT: a failing ASSERT returns nothing and
    // would not compile here.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // All three presses arrive even in the shortest run, so a low banner count comes from waiting,
    // not from a lost press.
    EXPECT_EQ(run.LinesWith("input: press msg").size(), 3u) << run.out;
    return run.LinesWith("banner: ").size();
  };
  // With about 420 frames a banner, the second starts near 420 and the third near 840: 300 frames
  // show one, 700 show two and 1500 show all three.
  EXPECT_EQ(count(300), 1u) << "the second waits for the first to leave";
  EXPECT_EQ(count(700), 2u);
  EXPECT_EQ(count(1500), 3u);
}

}  // namespace
}  // namespace kelvard::test
