#pragma once

#include <chrono>
#include <functional>
#include <optional>

namespace platform {

// Keeps a loop to a frame rate by sleeping out the rest of each frame's time.
// The clock and the sleep are given so the pacing can be checked without
// waiting on a real clock.
class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = std::function<Clock::time_point()>;
  using Sleep = std::function<void(Clock::duration)>;

  static constexpr int kDefaultFrameRate = 60;

  FramePacer();
  FramePacer(Now now, Sleep sleep);

  // Called once at the end of every frame: sleeps until the frame's time at
  // framesPerSecond (the default rate when it is 0 or less) is up. A frame
  // that ran over keeps the schedule; one that fell more than a frame behind
  // starts it afresh, so a stall is never followed by a burst of frames.
  void EndFrame(int framesPerSecond);

 private:
  Now now_;
  Sleep sleep_;
  std::optional<Clock::time_point> due_;
};

}  // namespace platform
