// The game services' two screens through the real executable: opened over a
// region once the player is signed in, shown as the services' own sheet and
// closed with its button; offline the sign-in fails and no screen shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/KelvardProcess.h"
#include "e2e/SavedGameMachine.h"

namespace kelvard::test {
namespace {

// Opens a game service screen over the Home scene from a prepared save and follows it through the
// printed lines. The constructor stores the save before any run, and Open then runs 900 frames
// with an input script, with KELVARD_OFFLINE set in the test's own environment just for that run.
// IndexOf turns a line into its position, so the tests can check that the sign-in came before the
// screen. Each pass of the loops builds a new machine, so one screen's run does not start from
// what the other left.
class ScreensMachine : public SavedGameMachine {
 public:
  ScreensMachine() {
    StoreSave(R"({"guid":"","careerData":{"money":80,"experience":10,"choices":[100],"lastRegion":1},)"
              R"("playerData":{"playerState":1,"epicPoints":200},"totalStats":{"gamesStarted":1},)"
              R"("characterData":{"id":1,"name":"Ulf","level":2,"isAlive":true,)"
              R"("perks":["clanless","christian","honor_code"],"equipment":["basicsword","basicshield"]}})");
  }

  ProcessResult Open(const std::string& screen, const std::string& script, const char* offline) {
    ::setenv("KELVARD_OFFLINE", offline, 1);
    auto result = Run(900, {"--scene", "Home", "--open", screen, "--input", WriteScript(script)});
    ::unsetenv("KELVARD_OFFLINE");
    return result;
  }
};

// Gives the position of the first exact match, or -1 when there is none. Callers must rule out -1
// before comparing order, since it sorts before every real position.
std::ptrdiff_t IndexOf(const std::vector<std::string>& lines, const std::string& line) {
  const auto it = std::find(lines.begin(), lines.end(), line);
  return it == lines.end() ? -1 : it - lines.begin();
}

}  // namespace

TEST(GameServicesScreens, EachScreenShowsAsTheServicesSheetOnceSignedInAndCloses) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "--scene, --open and --input are developer options";
  for (const std::string screen : {"Achievements", "Leaderboards"}) {
    SCOPED_TRACE(screen);
    ScreensMachine machine;
    const auto result = machine.Open(screen, "press Close\nwait 30\n", "0");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Equality with a one-element list also proves that the sheet was shown once and that the
    // other screen did not open.
    EXPECT_EQ(result.LinesWith("service: "), std::vector<std::string>{"service: " + screen});
    const auto lines = result.Lines();
    const auto signedIn = IndexOf(lines, "game services: In");
    // Without this check a missing sign-in, at -1, would count as earlier than the screen below.
    ASSERT_GE(signedIn, 0) << result.out;
    EXPECT_LT(signedIn, IndexOf(lines, "service: " + screen)) << "the screen shows only for a signed-in player";
    EXPECT_EQ(IndexOf(lines, "game services: Out"), -1);
  }
}

TEST(GameServicesScreens, OfflineNoScreenShowsAndTheSignInIsRefused) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "developer options";
  for (const std::string screen : {"Achievements", "Leaderboards"}) {
    SCOPED_TRACE(screen);
    ScreensMachine machine;
    // The script presses nothing, since no sheet with a Close button is expected; it just lets 200
    // pass before it ends.
    const auto result = machine.Open(screen, "wait 200\n", "1");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.LinesWith("service: ").empty()) << result.out;
    EXPECT_GE(IndexOf(result.Lines(), "game services: Out"), 0) << result.out;
    EXPECT_EQ(IndexOf(result.Lines(), "game services: In"), -1);
  }
}

}  // namespace kelvard::test
