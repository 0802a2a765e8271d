// The social sign-in through the real executable, in the development scene
// that binds the social-network button the shipped form leaves out: the
// local login SDK's own sheet is answered "Continue" or "Cancel", and the
// maker account stays as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/KelvardProcess.h"
#include "support/TestEngine.h"

namespace kelvard::test {
namespace {

std::vector<std::string> Args(const TempDir& dir, std::vector<std::string> extra) {
  std::vector<std::string> args{"--headless", "--trace", "--data-dir", (dir.path() / "data").string(), "--config",
                                (dir.path() / "config.json").string(), "--scene", "SocialSignInProto"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

long IndexOf(const std::vector<std::string>& lines, const std::string& line) {
  const auto it = std::find(lines.begin(), lines.end(), line);
  return it == lines.end() ? -1 : static_cast<long>(it - lines.begin());
}

std::vector<std::string> Starting(const std::vector<std::string>& lines, std::string_view prefix) {
  std::vector<std::string> out;
  for (const auto& line : lines) {
    if (line.starts_with(prefix)) out.push_back(line);
  }
  return out;
}

// The SDK's sheet, then the form's answer: "Continue" signs in, "Cancel" does not.
TEST(SocialSignIn, TheSheetsAnswerDecidesTheSignInAndTheMakerAccountStaysNone) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "--scene and --press are developer options";
  const struct {
    const char* answer;
    const char* dialog;
    const char* close;
  } cases[] = {
      {"Continue", "dialog: Login succeeded", "OK"},
      {"Cancel", "dialog: Login failed", "Cancel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    TempDir dir;
    const auto run = RunKelvard(Args(dir, {"--frames", "900", "--press", "Connect social account", "--press", c.answer,
                                           "--press", c.close}),
                                {"KELVARD_OFFLINE=0"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const auto lines = run.Lines();
    const long scene = IndexOf(lines, "scene: SocialSignInProto");
    const long open = IndexOf(lines, "signin: open");
    const long sheet = IndexOf(lines, "service: Sign in with your social account");
    const long dialog = IndexOf(lines, c.dialog);
    ASSERT_GE(scene, 0) << run.out;
    EXPECT_GT(open, scene) << run.out;
    EXPECT_GT(sheet, open) << "the SDK's own sheet asks first\n" << run.out;
    EXPECT_GT(dialog, sheet) << run.out;
    // The social sign-in is no maker account: its state line never changes from the start's.
    EXPECT_EQ(Starting(lines, "account: "), std::vector<std::string>{"account: none"}) << run.out;
    if (std::string(c.close) == "OK") {
      EXPECT_GT(IndexOf(lines, "signin: closed"), dialog) << "the form closes once the sign-in is confirmed\n"
                                                           << run.out;
    } else {
      EXPECT_EQ(IndexOf(lines, "signin: closed"), -1) << "a failed sign-in leaves the form open\n" << run.out;
    }
  }
}

// Offline the form refuses before the SDK is asked: no sheet shows.
TEST(SocialSignIn, OfflineTheSheetNeverShows) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "--scene and --press are developer options";
  TempDir dir;
  const auto run =
      RunKelvard(Args(dir, {"--frames", "600", "--press", "Connect social account", "--press", "OK"}),
                 {"KELVARD_OFFLINE=1"});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  const auto lines = run.Lines();
  EXPECT_GE(IndexOf(lines, "dialog: No Internet connection"), 0) << run.out;
  EXPECT_TRUE(Starting(lines, "service: ").empty()) << run.out;
  EXPECT_GE(IndexOf(lines, "signin: open"), 0) << run.out;
}

}  // namespace
}  // namespace kelvard::test
