// The game services through the real executable: a death completes
// Mortality once with its reward and banner and reports the three death
// scores in order, a win reports two, and offline the sign-in fails and the
// best scores wait in the settings.

#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/KelvardProcess.h"
#include "platform/json/Json.h"
#include "platform/storage/PlayerSettings.h"
#include "support/TestEngine.h"

namespace kelvard::test {
namespace {

// Plays seeded duels in the real executable and checks the game services by the lines the run
// prints and the values it stores. RunDuel starts a headless run on a given folder, Boards turns
// its score lines into an ordered list of names, and Has looks for one exact line. The data folder
// carries state from run to run, so two duels on one TempDir continue the same game, while a new
// TempDir starts afresh. The tests rely on each seed's outcome and assert it before they look at
// anything that follows from it.
constexpr int kLosingSeed = 7;
constexpr int kWinningSeed = 9;

// A caller's env replaces the default list instead of adding to it, so a call that passes its own
// must name KELVARD_OFFLINE again if it matters.
ProcessResult RunDuel(const TempDir& dir, int seed, std::vector<std::string> extra = {},
                      std::vector<std::string> env = {"KELVARD_OFFLINE=0"}) {
  std::vector<std::string> args{"--headless", "--data-dir", (dir.path() / "data").string(), "--config",
                                (dir.path() / "config.json").string(), "--scene", "Arena", "--ai-both", "--seed",
                                std::to_string(seed), "--frames", "40000", "--trace"};
  args.insert(args.end(), extra.begin(), extra.end());
  return RunKelvard(args, env);
}

std::vector<std::string> Boards(const ProcessResult& r) {
  std::vector<std::string> boards;
  // The prefix "score: " is 7 characters long, so the name runs from index 7 to the next space:
  // "score: TotalGlory 120 ok" has that space at 17 and gives the 10 characters "TotalGlory". The
  // printed order is kept, which lets the tests compare order as well as content.
  for (const auto& line : r.LinesWith("score: ")) boards.push_back(line.substr(7, line.find(' ', 7) - 7));
  return boards;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

TEST(GameServicesRun, ADeathCompletesMortalityOnceAndReportsTheDeathScoresInOrder) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "--scene, --ai-both and --seed are developer options";
  TempDir dir;
  const auto first = RunDuel(dir, kLosingSeed, {"--print-save"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  ASSERT_EQ(first.LinesWith("fight: defeat").size(), 1u) << first.out;
  EXPECT_TRUE(Has(first.Lines(), "game services: In"));
  EXPECT_TRUE(Has(first.Lines(), "achievement: Mortality +10\xE2\x82\xAC"));
  EXPECT_TRUE(Has(first.Lines(), "banner: Mortality +10\xE2\x82\xAC"));
  EXPECT_EQ(Boards(first), (std::vector<std::string>{"TotalGlory", "DeathGlory", "CharacterGlory"}));
  for (const auto& line : first.LinesWith("score: ")) EXPECT_TRUE(line.ends_with(" ok")) << line;

  // The completion is kept in the save that holds its reward...
  const auto lines = first.Lines();
  // The printed save is recognised by its opening brace, as the first output line that starts with
  // one.
  const auto saved = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("{"); });
  ASSERT_NE(saved, lines.end());
  EXPECT_EQ(platform::json::Parse(*saved)["completedAchievements"], "1");

  // ...so a second death on the same account reports its scores but never pays Mortality again.
  const auto second = RunDuel(dir, kLosingSeed);
  ASSERT_EQ(second.exitCode, 0) << second.err;
  ASSERT_EQ(second.LinesWith("fight: defeat").size(), 1u) << second.out;
  // Matched without the reward, so a repeat with a different amount would fail here too.
  EXPECT_TRUE(second.LinesWith("achievement: Mortality").empty()) << second.out;
  EXPECT_EQ(Boards(second), (std::vector<std::string>{"TotalGlory", "DeathGlory", "CharacterGlory"}));
}

TEST(GameServicesRun, AWinReportsTotalThenVictoryAndKeepsItsStyleRewards) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "developer options";
  TempDir dir;
  const auto won = RunDuel(dir, kWinningSeed, {"--print-save"});
  ASSERT_EQ(won.exitCode, 0) << won.err;
  ASSERT_EQ(won.LinesWith("fight: victory").size(), 1u) << won.out;
  // The whole list is compared, so a death board reported after a win would fail as well.
  EXPECT_EQ(Boards(won), (std::vector<std::string>{"TotalGlory", "VictoryGlory"}));
  const auto lines = won.Lines();
  const auto saved = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("{"); });
  ASSERT_NE(saved, lines.end());
  const auto save = platform::json::Parse(*saved);
  EXPECT_FALSE(save["completedAchievementParts"].get<std::string>().empty()) << "the fight's style rewards";
}

TEST(GameServicesRun, OfflineTheSignInFailsAndTheBestScoresWaitInTheSettings) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "developer options";
  TempDir dir;
  const auto result = RunDuel(dir, kLosingSeed, {}, {"KELVARD_OFFLINE=1"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(Has(result.Lines(), "game services: Out"));
  EXPECT_FALSE(Has(result.Lines(), "game services: In"));
  const auto scores = result.LinesWith("score: ");
  // The count comes first because the loop below would pass on an empty list.
  ASSERT_EQ(scores.size(), 3u);
  for (const auto& line : scores) EXPECT_TRUE(line.ends_with(" failed")) << line;
  EXPECT_TRUE(Has(result.Lines(), "achievement: Mortality +10\xE2\x82\xAC")) << "completed locally all the same";
  // Opened after the run has ended, so the test reads what the finished process left on disk. The
  // settings are reached through static calls, hence the Close at the end.
  ASSERT_TRUE(platform::PlayerSettings::Open(dir.path() / "data" / "settings.db"));
  EXPECT_GT(platform::PlayerSettings::GetInt("unreportedDeathScore"), 0);
  EXPECT_GT(platform::PlayerSettings::GetInt("unreportedCharacterScore"), 0);
  platform::PlayerSettings::Close();
}

}  // namespace kelvard::test
