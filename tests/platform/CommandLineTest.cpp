// The options of the kelvard executable: what is accepted, and the one-line
// reason for what is not.

#include "platform/engine/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// Parses arguments that must be refused and returns the reason, after checking that it fits on one
// line. The list can't be empty, since its first entry labels a failed check.
std::string Refusal(const std::vector<std::string>& args, bool developerBuild = true) {
  std::string error;
  const auto parsed = CommandLine::Parse(args, &error, developerBuild);
  EXPECT_FALSE(parsed.has_value()) << args.front();
  EXPECT_EQ(error.find('\n'), std::string::npos);
  return error;
}

// Zero, negative, non-numeric, partly numeric and oversized counts all get the same reason, which
// quotes the value as typed. A missing value gets a shorter one with nothing to quote.
TEST(CommandLineTest, AFrameCountIsAWholeNumberOfOneOrMore) {
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  };
  // "12x" shows that the entire text must be a number, and 99999999999 is all digits but too large
  // for a 32-bit int. "-5" has a single dash, so it is judged as a value and not as an option.
  const std::vector<Case> cases{
      {{"--frames", "0"}, "--frames needs a whole number of frames, 1 or more (not 0)"},
      {{"--frames", "-5"}, "--frames needs a whole number of frames, 1 or more (not -5)"},
      {{"--frames", "many"}, "--frames needs a whole number of frames, 1 or more (not many)"},
      {{"--frames", "12x"}, "--frames needs a whole number of frames, 1 or more (not 12x)"},
      {{"--frames", "99999999999"}, "--frames needs a whole number of frames, 1 or more (not 99999999999)"},
      {{"--frames"}, "--frames needs a number of frames"},
      {{"--seed", "-1"}, "--seed needs a whole number, 0 or more (not -1)"},
  };
  for (const auto& c : cases) EXPECT_EQ(Refusal(c.args), c.reason);

  std::string error;
  const auto one = CommandLine::Parse({"--frames", "1"}, &error, true);
  ASSERT_TRUE(one.has_value()) << error;
  EXPECT_EQ(one->frames, 1);
  const auto none = CommandLine::Parse({}, &error, true);
  ASSERT_TRUE(none.has_value());
  // 0 is what the field holds when no limit was given, which is why an explicit "--frames 0" has
  // to be refused: it would otherwise mean running without end.
  EXPECT_EQ(none->frames, 0) << "no --frames: until the game quits";
}

// A forgotten value must not swallow the option after it. If "--screenshot --frames 5" took
// "--frames" as the file, the frame limit would be lost and the 5 left over, so the reason names
// both options. An empty value is reported as a missing one.
TEST(CommandLineTest, AnOptionIsNeverTakenAsTheValueOfAnother) {
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  };
  const std::vector<Case> cases{
      {{"--data-dir", "--headless"}, "--data-dir needs a folder, not the option --headless"},
      {{"--config", "--trace"}, "--config needs a file, not the option --trace"},
      {{"--frames", "--trace"}, "--frames needs a number of frames, not the option --trace"},
      {{"--screenshot", "--frames", "5"}, "--screenshot needs a file, not the option --frames"},
      {{"--scene", "--ai-both"}, "--scene needs a scene name, not the option --ai-both"},
      {{"--data-dir", ""}, "--data-dir needs a folder"},
  };
  for (const auto& c : cases) EXPECT_EQ(Refusal(c.args), c.reason);

  // A value with one dash is a value.
  std::string error;
  const auto dashed = CommandLine::Parse({"--data-dir", "-saves"}, &error, true);
  ASSERT_TRUE(dashed.has_value()) << error;
  EXPECT_EQ(dashed->dataDir, "-saves");
}

// Each developer option is tried alone with a value that is otherwise valid, so the build is the
// only ground for refusing it.
TEST(CommandLineTest, DeveloperOptionsNeedADebugBuild) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--scene", "Arena"},
                                               std::vector<std::string>{"--ai-both"},
                                               std::vector<std::string>{"--seed", "7"},
                                               std::vector<std::string>{"--new-life", "male"},
                                               std::vector<std::string>{"--adventure", "45"},
                                               std::vector<std::string>{"--auto-choose"},
                                               std::vector<std::string>{"--lives", "2"}}) {
    // The expected text starts with the option itself, so the reason has to name the one that was
    // used.
    EXPECT_EQ(Refusal(args, /*developerBuild=*/false), args.front() + " is a developer option and needs a debug build");
  }
  std::string error;
  // The same kind of options pass once developerBuild is true, which shows that the flag given to
  // Parse decides and not how the test was compiled.
  const auto parsed = CommandLine::Parse({"--scene", "Arena", "--ai-both", "--seed", "7"}, &error, true);
  ASSERT_TRUE(parsed.has_value()) << error;
  EXPECT_EQ(parsed->scene, "Arena");
  EXPECT_TRUE(parsed->aiBoth);
  EXPECT_EQ(parsed->seed, 7u);
  // The everyday options work in every build.
  const auto release = CommandLine::Parse({"--headless", "--frames", "3", "--trace"}, &error, false);
  ASSERT_TRUE(release.has_value()) << error;
  EXPECT_EQ(release->frames, 3);
}

// Accepts the four options together first, then checks each kind of bad value by itself.
TEST(CommandLineTest, TheAdventureOptionsTakeAGenderAndAnId) {
  std::string error;
  const auto parsed =
      CommandLine::Parse({"--new-life", "female", "--adventure", "45", "--auto-choose", "--lives", "3"}, &error, true);
  ASSERT_TRUE(parsed.has_value()) << error;
  EXPECT_EQ(parsed->newLife, "female");
  EXPECT_EQ(parsed->adventure, 45);
  EXPECT_TRUE(parsed->autoChoose);
  EXPECT_EQ(parsed->lives, 3);
  struct Case {
    std::vector<std::string> args;
    std::string reason;
  };
  // "Male" is refused because the comparison is case-sensitive. Ids and life counts start at 1,
  // and "4x" isn't cut down to 4. "--lives --trace" gets the reason for a missing value, not the
  // one for a bad number.
  const std::vector<Case> cases{
      {{"--new-life", "Male"}, "--new-life needs male or female (not Male)"},
      {{"--new-life"}, "--new-life needs male or female"},
      {{"--adventure", "0"}, "--adventure needs an adventure id, 1 or more (not 0)"},
      {{"--adventure", "4x"}, "--adventure needs an adventure id, 1 or more (not 4x)"},
      {{"--lives", "0"}, "--lives needs a whole number of lives, 1 or more (not 0)"},
      {{"--lives", "--trace"}, "--lives needs a number of lives, not the option --trace"},
  };
  for (const auto& c : cases) EXPECT_EQ(Refusal(c.args), c.reason);
}

}  // namespace
}  // namespace platform
