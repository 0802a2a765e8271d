// The title scene through the real executable after a life has ended: the
// funeral's way back to the title, a new life from there, the graveyard
// board, and a restart during the funeral.

#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/KelvardProcess.h"
#include "e2e/SavedGameMachine.h"
#include "support/TestEngine.h"

namespace kelvard::test {
namespace {

// Seed 7 is a duel the player loses.
constexpr int kLostDuelSeed = 7;

std::vector<std::string> LostDuel() {
  return {"--scene", "Arena", "--ai-both", "--seed", std::to_string(kLostDuelSeed)};
}

std::vector<std::string>::const_iterator After(const std::vector<std::string>& lines,
                                               std::vector<std::string>::const_iterator from, const std::string& line) {
  return std::find(from, lines.end(), line);
}

TEST(TitleRun, AfterTheFuneralTheTitleStartsANewLifeInHome) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "the duel and the input script are a debug build's";
  SavedGameMachine machine;
  const auto script = machine.WriteScript(
      "press Tap for more\npress New Game\npress Choose Perk\npress Next\npress Start Game\n");
  auto args = LostDuel();
  args.insert(args.end(), {"--input", script});
  const auto run = machine.Run(12000, args);
  ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
  const auto lines = run.Lines();
  const auto funeral = After(lines, lines.begin(), "scene: Funeral-1");
  ASSERT_NE(funeral, lines.end()) << run.out;
  ASSERT_EQ(run.LinesWith("funeral: ").size(), 1u) << run.out;
  const auto title = After(lines, funeral, "scene: MainMenu");
  ASSERT_NE(title, lines.end()) << run.out;
  const auto life = std::find_if(title, lines.end(), [](const std::string& l) { return l.rfind("life: begin ", 0) == 0; });
  ASSERT_NE(life, lines.end()) << run.out;
  EXPECT_NE(After(lines, life, "scene: Home"), lines.end()) << run.out;
}

TEST(TitleRun, TheGraveyardBoardCanBeReachedAndLeftFromTheTitle) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "the duel and the input script are a debug build's";
  SavedGameMachine machine;
  const auto first = machine.Run(9000, LostDuel());
  ASSERT_EQ(first.exitCode, 0) << first.err;
  ASSERT_EQ(first.LinesWith("funeral: ").size(), 1u) << first.out;

  // The account has started one game and lost it: the title opens on the creation board.
  const auto script = machine.WriteScript("press Back\npress Graveyard\npress Back\npress Statistics\npress Show Totals\n");
  const auto second = machine.Run(1500, {"--input", script});
  ASSERT_EQ(second.exitCode, 0) << second.err << second.out;
  const auto menus = second.LinesWith("menu: ");
  const std::vector<std::string> expected{"menu: CreationBoard", "menu: PlayBoard", "menu: GraveyardBoard",
                                          "menu: PlayBoard", "menu: StatisticsBoard"};
  EXPECT_EQ(menus, expected) << second.out;
}

TEST(TitleRun, ARestartDuringTheFuneralOpensTheTitleWithoutAContinueButton) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "the duel and the input script are a debug build's";
  SavedGameMachine machine;
  const auto first = machine.Run(9000, LostDuel());
  ASSERT_EQ(first.exitCode, 0) << first.err;
  ASSERT_EQ(first.LinesWith("funeral: ").size(), 1u) << first.out;

  const auto script = machine.WriteScript("press Back\npress Continue\n");
  const auto second = machine.Run(600, {"--input", script});
  const auto scenes = second.LinesWith("scene: ");
  EXPECT_NE(std::find(scenes.begin(), scenes.end(), "scene: MainMenu"), scenes.end()) << second.out;
  EXPECT_EQ(std::find(scenes.begin(), scenes.end(), "scene: Funeral-1"), scenes.end()) << second.out;
  // The play board is reached, but it holds no continue button to press.
  const auto lines = second.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "input: press Back"), lines.end()) << second.out;
  EXPECT_EQ(second.exitCode, 1);
  EXPECT_NE(second.err.find("input step never done: press Continue"), std::string::npos) << second.err;
}

}  // namespace
}  // namespace kelvard::test
