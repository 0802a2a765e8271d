// The developer's scripted input through the real executable: steps from a
// file and from --press run in order once their targets show, a step never
// done fails the run, and --print-save shows the stored saved game.

#include <gtest/gtest.h>

#include <fstream>

#include "e2e/KelvardProcess.h"
#include "support/TestEngine.h"

namespace kelvard::test {
namespace {

// Runs that are given the same dir share its data folder and config, so a test that needs a fresh
// start passes another TempDir.
ProcessResult RunScripted(const TempDir& dir, std::vector<std::string> extraArgs, int frames = 900) {
  std::vector<std::string> args{"--headless", "--data-dir", (dir.path() / "data").string(), "--config",
                                (dir.path() / "config.json").string(), "--scene", "ScriptedInputTest",
                                "--frames", std::to_string(frames), "--trace"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  return RunKelvard(args);
}

std::string WriteScript(const TempDir& dir, const std::string& text) {
  // Each call writes the same file, so a dir holds one script at a time.
  const auto path = dir.path() / "steps.txt";
  std::ofstream(path) << text;
  return path.string();
}

}  // namespace

TEST(ScriptedInput, StepsRunInOrderOnceTheirTargetsShowAndAreTraced) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP();
  TempDir dir;
  // Five lines of text and a blank one, but only three steps: the comment and the blank line must
  // produce no trace. The --press option then adds a fourth step after those of the file.
  const std::string script = WriteScript(dir, "# a comment\nwait 5\nkey Escape\n\npress Ring the bell\n");
  const auto r = RunScripted(dir, {"--input", script, "--press", "Ring the bell"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto input = r.LinesWith("input: ");
  EXPECT_EQ(input, (std::vector<std::string>{"input: wait 5", "input: key Escape", "input: press Ring the bell",
                                             "input: press Ring the bell"}));
  // The button's press waited for its scene.
  const auto lines = r.Lines();
  // Iterators into the same vector compare by position, so the smaller one is the earlier line. A
  // missing press would give end(), which also counts as later, but the list compared above
  // already requires it.
  const auto scene = std::find(lines.begin(), lines.end(), "scene: ScriptedInputTest");
  const auto press = std::find(lines.begin(), lines.end(), "input: press Ring the bell");
  ASSERT_NE(scene, lines.end());
  EXPECT_LT(scene, press);
  // Each tap went through the pointer path to the 3D button, which clicked.
  EXPECT_EQ(r.LinesWith("sound: Click").size(), 2u) << r.out;
}

TEST(ScriptedInput, AStepNeverDoneFailsTheRunAndNamesTheStep) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP();
  TempDir dir;
  // The first press can be done and the second has no target, so the run uses up its 400 frames
  // with a step left over.
  const auto r = RunScripted(dir, {"--press", "Ring the bell", "--press", "No such button"}, 400);
  EXPECT_NE(r.exitCode, 0);
  // A step is traced when it is done, not when it is read, so the second press must be missing
  // here and is named on the error stream instead.
  EXPECT_EQ(r.LinesWith("input: "), (std::vector<std::string>{"input: press Ring the bell"}));
  EXPECT_NE(r.err.find("press No such button"), std::string::npos) << r.err;
}

TEST(ScriptedInput, TypeStepsFillTheirFieldInOrderWithPressesAndOneNeverTypedFailsTheRunWithItsTextHidden) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP();
  TempDir dir;
  // The text after the equals sign counts to the last character: the second value starts with a
  // space, and the trace must keep it. The press between the two checks that --type and --press
  // share one queue in command-line order.
  const auto r = RunScripted(dir, {"--type", "NoteField=Skald", "--press", "Ring the bell", "--type", "NoteField= of the fjord"}, 600);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.LinesWith("input: "), (std::vector<std::string>{"input: type NoteField=Skald", "input: press Ring the bell",
                                                             "input: type NoteField= of the fjord"}));
  // A new folder keeps the second run apart from the data of the first.
  TempDir other;
  const auto missing = RunScripted(other, {"--type", "NoteField=ok", "--type", "SecretField=hunter22"}, 300);
  EXPECT_NE(missing.exitCode, 0);
  EXPECT_EQ(missing.LinesWith("input: "), (std::vector<std::string>{"input: type NoteField=ok"}));
  // The field's name stays readable so the step can be found, while its text is masked. Both
  // output streams are then searched for the plain text, since a trace line could give it away as
  // well as the error.
  EXPECT_NE(missing.err.find("type SecretField=********"), std::string::npos) << missing.err;
  EXPECT_EQ(missing.err.find("hunter22"), std::string::npos) << missing.err;
  EXPECT_EQ(missing.out.find("hunter22"), std::string::npos);
}

TEST(ScriptedInput, ABadScriptIsRefusedWithItsLine) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP();
  TempDir dir;
  const auto r = RunScripted(dir, {"--input", WriteScript(dir, "wait 2\njump high\n")}, 10);
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find("line 2"), std::string::npos) << r.err;
  // This path is never written, so it covers a script file that doesn't exist.
  const auto missing = RunScripted(dir, {"--input", (dir.path() / "none.txt").string()}, 10);
  EXPECT_NE(missing.exitCode, 0);
}

TEST(ScriptedInput, PrintSaveShowsTheStoredSavedGame) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP();
  TempDir dir;
  const auto r = RunScripted(dir, {"--print-save"}, 300);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto lines = r.Lines();
  ASSERT_FALSE(lines.empty());
  // The save is expected as the last line of the output, after all the traces, and on a single
  // line: both checks below look at this one string.
  const std::string& last = lines.back();
  // A prefix test again, which also fixes guid as the first key of the printed JSON.
  EXPECT_EQ(last.rfind("{\"guid\"", 0), 0u) << last;
  EXPECT_NE(last.find("\"playerData\""), std::string::npos);
}

}  // namespace kelvard::test
