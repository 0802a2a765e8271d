#include "backend/headless/FramePacer.h"

#include <thread>

namespace platform {

FramePacer::FramePacer()
    : FramePacer([] { return Clock::now(); }, [](Clock::duration d) { std::this_thread::sleep_for(d); }) {}

FramePacer::FramePacer(Now now, Sleep sleep) : now_(std::move(now)), sleep_(std::move(sleep)) {}

void FramePacer::EndFrame(int framesPerSecond) {
  const int rate = framesPerSecond > 0 ? framesPerSecond : kDefaultFrameRate;
  const auto budget = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / rate;
  const Clock::time_point now = now_();
  // due_ is when the last frame was due; more than a whole frame behind the
  // next one is a stall.
  if (!due_ || now > *due_ + 2 * budget) due_ = now;
  *due_ += budget;
  if (*due_ > now) sleep_(*due_ - now);
}

}  // namespace platform
