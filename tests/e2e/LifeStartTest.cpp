// A life started from the title through the real executable: the creation
// boards pressed by their captions, the home region after the start, the
// resume of the next run, and a run killed right after the start.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <regex>

#include "career/RegionId.h"
#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/GameSaveState.h"
#include "core/PlayerData.h"
#include "e2e/KelvardProcess.h"
#include "e2e/SavedGameMachine.h"
#include "support/TestEngine.h"

namespace kelvard::test {
namespace {

constexpr const char* kStartScript = "press Choose Perk\npress Next\npress Start Game\n";

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The epic price the life's start line names.
int PriceOf(const std::string& lifeLine) {
  std::smatch match;
  if (!std::regex_search(lifeLine, match, std::regex(" cost (\\d+)$"))) return -1;
  return std::stoi(match[1]);
}

// Runs kelvard until a line beginning with prefix appears, then kills it
// without a word (no pause, no quit, no save of its own). Returns what it printed.
std::string RunUntilLineThenKill(const std::vector<std::string>& args, const std::string& prefix) {
  std::vector<std::string> argv{KelvardBinary().string()};
  argv.insert(argv.end(), args.begin(), args.end());
  const ExecStrings argStrings(argv);
  const ExecStrings envStrings(ChildEnvironment({}));
  int outPipe[2];
  if (::pipe(outPipe) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, outPipe[0]);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv.front().c_str(), &actions, nullptr, argStrings.get(), envStrings.get());
  posix_spawn_file_actions_destroy(&actions);
  ::close(outPipe[1]);
  if (rc != 0) {
    ::close(outPipe[0]);
    return {};
  }
  std::string out;
  char buffer[4096];
  bool killed = false;
  for (;;) {
    const ssize_t n = ::read(outPipe[0], buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
    const std::size_t at = out.find("\n" + prefix);
    if (at != std::string::npos && out.find('\n', at + 1) != std::string::npos) {
      ::kill(pid, SIGKILL);
      killed = true;
      break;
    }
  }
  ::close(outPipe[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!killed) out += "\n(the run ended by itself)";
  return out;
}

TEST(LifeStart, TheCreationBoardsStartALifeInHomeAndTheNextRunResumesIt) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "the traces and the input script are a debug build's";
  SavedGameMachine machine;
  const auto script = machine.WriteScript(kStartScript);
  const auto first = machine.Run(3000, {"--input", script});
  ASSERT_EQ(first.exitCode, 0) << first.err << first.out;
  const auto lines = first.Lines();

  const auto title = std::find(lines.begin(), lines.end(), "scene: MainMenu");
  ASSERT_NE(title, lines.end()) << first.out;
  // The fresh account is taken to the creation board before anything starts.
  const auto creation = std::find(title, lines.end(), "menu: CreationBoard");
  ASSERT_NE(creation, lines.end()) << first.out;
  const auto life = std::find_if(creation, lines.end(), [](const std::string& l) { return l.rfind("life: begin ", 0) == 0; });
  ASSERT_NE(life, lines.end()) << first.out;
  EXPECT_NE(life->find(" level 1 "), std::string::npos) << *life;
  EXPECT_NE(std::find(life, lines.end(), "scene: Home"), lines.end()) << first.out;

  // The new life opened its introduction at home; the next run goes on with it
  // there (the story resumed over the region), never by the title.
  const auto second = machine.Run(300);
  ASSERT_EQ(second.exitCode, 0) << second.err;
  const auto scenes = second.LinesWith("scene: ");
  EXPECT_TRUE(Has(scenes, "scene: Home") || Has(second.Lines(), "resume: ok")) << second.out;
  EXPECT_FALSE(Has(scenes, "scene: MainMenu")) << second.out;
  EXPECT_TRUE(second.LinesWith("life: ").empty());
  const auto save = machine.StoredSave();
  ASSERT_TRUE(save && save->characterData && save->careerData);
  EXPECT_TRUE(save->characterData->isAlive);
  EXPECT_NE(life->find("life: begin " + save->characterData->name + " "), std::string::npos) << *life;
  EXPECT_EQ(save->careerData->lastRegion, RegionId::Home);
}

// A kill right after the start is owned up to at the next start ("Oops." and the title, where the saved life
// waits for Continue), so a place that crashed the game is not entered again at once.
TEST(LifeStart, ARunKilledRightAfterTheStartKeepsTheNewLifeWithTheEpicPointsPaid) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "the traces and the input script are a debug build's";
  SavedGameMachine machine;
  // An account whose best warrior reached level 3 and whose last one is dead: the page proposes level 2 and
  // its plus raises it to 3, for 20 + 30 epic points.
  machine.StoreSave(R"({"guid":"","playerData":{"playerState":0,"epicPoints":150},)"
                    R"("totalStats":{"gamesStarted":1,"deaths":1,"maxLevel":3},)"
                    R"("characterData":{"id":1,"name":"Ulf","level":3,"isAlive":false,"perks":["clanless","christian"]}})");
  const auto script = machine.WriteScript("press Choose Perk\npress Next\npress +\npress Start Game\n");
  const std::string out = RunUntilLineThenKill(
      {"--headless", "--data-dir", machine.dataDir().string(), "--config", machine.configFile().string(), "--frames",
       "3000", "--trace", "--input", script},
      "life: begin ");
  const std::size_t at = out.find("life: begin ");
  ASSERT_NE(at, std::string::npos) << out;
  const std::string lifeLine = out.substr(at, out.find('\n', at) - at);
  EXPECT_NE(lifeLine.find(" level 3 "), std::string::npos) << lifeLine;
  const int price = PriceOf(lifeLine);
  ASSERT_GE(price, 50) << lifeLine;

  const auto resumed = machine.Run(300);
  ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
  EXPECT_TRUE(Has(resumed.Lines(), "loading: Oops.")) << resumed.out;
  EXPECT_TRUE(Has(resumed.LinesWith("scene: "), "scene: MainMenu")) << resumed.out;
  EXPECT_TRUE(resumed.LinesWith("life: ").empty());
  const auto save = machine.StoredSave();
  ASSERT_TRUE(save && save->playerData && save->characterData);
  EXPECT_EQ(save->playerData->epicPoints, 150 - price);
  EXPECT_TRUE(save->characterData->isAlive);
  EXPECT_NE(lifeLine.find("life: begin " + save->characterData->name + " "), std::string::npos) << lifeLine;
}

}  // namespace
}  // namespace kelvard::test
