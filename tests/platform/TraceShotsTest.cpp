// The pictures a recording run takes along the trace: what the option's words
// mean, and which frame each picture is asked for on.

#include "platform/engine/TraceShots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/CommandLine.h"
#include "platform/engine/ScreenCapture.h"

namespace platform {
namespace {

// Parse cuts the option's words at a final "@" followed by digits and keeps the rest as the
// prefix. The picture's place goes into the file name before the extension, so place 3 turns
// road.png into road-3.png and several pictures can share one option without overwriting each
// other.
TEST(TraceShotsTest, TheWordsMayEndInTheFramesToSettleAndNameThePictureOfTheirPlace) {
  struct Case {
    std::string spec;
    std::string prefix;
    int settle;
  };
  // The cut is made at the last "@", so "choice: 5@x@12" keeps "choice: 5@x" and waits 12 frames.
  // An "@" with no digits after it stays part of the words, the blank before "@0" is kept in the
  // prefix, and zero is a valid time, not a request for the default.
  const std::vector<Case> cases{
      {"scene: Home", "scene: Home", TraceShots::kDefaultSettleFrames},
      {"scene: Funeral-1@240", "scene: Funeral-1", 240},
      {"fight: @0", "fight: ", 0},
      // Only a trailing @digits is a settling time.
      {"promo: redeemed a@b", "promo: redeemed a@b", TraceShots::kDefaultSettleFrames},
      {"choice: 5@x@12", "choice: 5@x", 12},
      {"menu: @", "menu: @", TraceShots::kDefaultSettleFrames},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec);
    std::string error;
    const auto shot = TraceShots::Parse(c.spec, "/tmp/shots/road.png", 3, &error);
    ASSERT_TRUE(shot) << error;
    EXPECT_EQ(shot->prefix, c.prefix);
    EXPECT_EQ(shot->settleFrames, c.settle);
    EXPECT_EQ(shot->file, std::filesystem::path("/tmp/shots/road-3.png"));
  }
  // Three ways to be refused: a settling time with no words before it, no words at all, and a
  // number beyond the 2147483647 an int usually holds. An empty prefix would otherwise fit the
  // start of every line.
  for (const std::string spec : {"@90", "", "scene: Home@99999999999"}) {
    SCOPED_TRACE(spec);
    std::string error;
    EXPECT_FALSE(TraceShots::Parse(spec, "road.png", 1, &error));
    // The message has to name the option, so that whoever typed it knows which argument to mend.
    EXPECT_NE(error.find("--screenshot-on"), std::string::npos) << error;
  }
}

TEST(TraceShotsTest, TheOptionNeedsAPictureNameAndTheTrace) {
  std::string error;
  EXPECT_FALSE(CommandLine::Parse({"--screenshot-on", "scene: Home", "--trace"}, &error, true));
  EXPECT_EQ(error, "--screenshot-on needs --screenshot FILE to name its pictures and --trace to hear its lines");
  // The mirror of the first refusal: a picture name is given but no trace, so there would be no
  // lines to listen for.
  EXPECT_FALSE(CommandLine::Parse({"--screenshot-on", "scene: Home", "--screenshot", "a.png"}, &error, true));
  // "--trace" stands where the option's words belong, and no picture name is given either.
  EXPECT_FALSE(CommandLine::Parse({"--screenshot-on", "--trace"}, &error, true));
  const auto parsed = CommandLine::Parse(
      {"--screenshot", "a.png", "--trace", "--screenshot-on", "scene: Home", "--screenshot-on", "fight: @10"}, &error, true);
  ASSERT_TRUE(parsed) << error;
  // The option may be repeated and keeps its order. The words are stored uncut, "@10" included;
  // splitting them is left to TraceShots::Parse.
  EXPECT_EQ(parsed->screenshotOn, (std::vector<std::string>{"scene: Home", "fight: @10"}));
  // The one-shot form is what it was.
  const auto single = CommandLine::Parse({"--screenshot", "a.png", "--frames", "5"}, &error, false);
  ASSERT_TRUE(single) << error;
  EXPECT_TRUE(single->screenshotOn.empty());
}

// Stands in for the renderer and the screen. The capture handler writes down the frame number and
// file name of each request, and RunFrames calls BeforeRender as a frame loop would. The number
// goes up after the call, so the first frame is 0.
class TraceShotsFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    ScreenCapture::SetHandler([this](const std::string& path, int) {
      asked.push_back(std::to_string(frame) + " " + std::filesystem::path(path).filename().string());
      return true;
    });
  }
  // The handler holds a pointer to this fixture, so it must be taken out before the fixture is
  // destroyed.
  void TearDown() override { ScreenCapture::SetHandler({}); }
  void RunFrames(TraceShots& shots, int count) {
    for (int i = 0; i < count; ++i, ++frame) shots.BeforeRender();
  }
  static TraceShots::Shot Shot(std::string prefix, int settle, std::string file) {
    return {std::move(prefix), settle, std::move(file)};
  }
  int frame = 0;
  std::vector<std::string> asked;
};

// "scene: Homestead" is heard before frame 2. Three frames of settling pass in frames 2, 3 and 4,
// and the picture is asked for on frame 5. The fight line comes before frame 3 and has nothing to
// wait for, so its picture comes first although it is listed second.
TEST_F(TraceShotsFrames, EachPictureIsAskedForOnceItsLineHasBeenHeardAndTheScreenHasSettled) {
  TraceShots shots({Shot("scene: Home", 3, "home.png"), Shot("fight: ", 0, "fight.png"),
                    Shot("scene: Funeral-1", 1, "funeral.png")});
  RunFrames(shots, 2);
  shots.Heard("scene: Homestead");  // begins with the words: it counts
  RunFrames(shots, 1);
  shots.Heard("a fight: victory");  // the words must begin the line
  shots.Heard("fight: victory 12.0s hits 3-1");
  // This repeat comes one frame after the first hearing. Had it restarted the wait, the picture
  // would fall on frame 6 instead of 5.
  shots.Heard("scene: Home");  // heard again: still one picture
  RunFrames(shots, 5);
  EXPECT_EQ(asked, (std::vector<std::string>{"3 fight.png", "5 home.png"}));
  EXPECT_EQ(shots.Missing(), (std::vector<std::string>{"scene: Funeral-1"}));
}

// The line is heard and there is no settling time, yet without a handler no picture can be taken.
// Missing therefore has to go by pictures actually taken, not by lines heard.
TEST_F(TraceShotsFrames, APictureNobodyCanDrawIsReportedMissing) {
  ScreenCapture::SetHandler({});
  TraceShots shots({Shot("scene: Home", 0, "home.png")});
  shots.Heard("scene: Home");
  RunFrames(shots, 2);
  EXPECT_EQ(shots.Missing(), (std::vector<std::string>{"scene: Home"}));
}

}  // namespace
}  // namespace platform
