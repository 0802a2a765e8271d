// A headless run without a frame count keeps to the frame rate in real time;
// counted runs (tests, --frames N) and the unpaced switch run flat out.

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "backend/headless/FramePacer.h"
#include "backend/headless/HeadlessBackend.h"
#include "platform/engine/Application.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using Clock = FramePacer::Clock;

// A clock that only moves when the frame's work or the pacer's sleep moves it.
struct FakeTime {
  Clock::time_point now{};
  std::vector<Clock::duration> sleeps;
  FramePacer Pacer() {
    return FramePacer([this] { return now; },
                      [this](Clock::duration d) {
                        sleeps.push_back(d);
                        now += d;
                      });
  }
  Clock::duration Slept() const {
    Clock::duration total{};
    for (auto d : sleeps) total += d;
    return total;
  }
};

TEST(HeadlessPacing, OnlyARunThatIsNotCountingFramesIsPaced) {
  struct Case {
    int frames;
    bool unpacedSwitch;
    bool paced;
  } const cases[] = {{0, false, true}, {0, true, false}, {40, false, false}, {1, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "frames " << c.frames << " unpaced " << c.unpacedSwitch);
    EXPECT_EQ(HeadlessBackend::ShouldPace(c.frames, c.unpacedSwitch), c.paced);
  }
  EXPECT_FALSE(HeadlessBackend().paced()) << "tests drive the backend unpaced";
}

TEST(HeadlessPacing, ASecondOfPacedFramesHoldsTheTargetRate) {
  FakeTime time;
  HeadlessBackend backend;
  backend.SetPacing(time.Pacer());
  const int savedRate = Application::targetFrameRate;
  Application::targetFrameRate = 60;
  int frames = 0;
  const Clock::time_point start = time.now;
  // Each frame's own work takes 2 ms; the pacer sleeps the rest.
  while (time.now - start < 1s) {
    time.now += 2ms;
    backend.EndFrame();
    ++frames;
  }
  Application::targetFrameRate = savedRate;
  EXPECT_NEAR(frames, 60, 1);
  EXPECT_GT(time.Slept(), 850ms) << "the core sleeps out what the frames do not use";
}

TEST(HeadlessPacing, ALateFrameKeepsTheScheduleAndAStallStartsItAfresh) {
  FakeTime time;
  FramePacer pacer = time.Pacer();
  pacer.EndFrame(50);  // 20 ms frames
  ASSERT_EQ(time.sleeps.size(), 1u);
  EXPECT_EQ(time.sleeps.back(), 20ms);
  // 25 ms of work: 5 ms late, so the next frame's wait is shorter to catch up.
  time.now += 25ms;
  pacer.EndFrame(50);
  EXPECT_EQ(time.sleeps.size(), 1u) << "no sleep for a late frame";
  time.now += 5ms;
  pacer.EndFrame(50);
  ASSERT_EQ(time.sleeps.size(), 2u);
  EXPECT_EQ(time.sleeps.back(), 10ms);
  // A stall of a second: no burst of frames to make it up.
  time.now += 1s;
  pacer.EndFrame(50);
  ASSERT_EQ(time.sleeps.size(), 3u);
  EXPECT_EQ(time.sleeps.back(), 20ms);
}

TEST(HeadlessPacing, NoTargetRateMeansSixtyFramesASecond) {
  FakeTime time;
  FramePacer pacer = time.Pacer();
  pacer.EndFrame(-1);
  ASSERT_EQ(time.sleeps.size(), 1u);
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::microseconds>(time.sleeps.back()).count(), 16666);
}

}  // namespace
}  // namespace platform
