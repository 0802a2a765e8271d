/*
 * Measures the frame rate in real time. Update adds up frames and seconds, and the Sample routine
 * compares these totals before and after each wait to find the slowest and fastest rate. OnDisable
 * reports from the totals and then clears them.
 */
#include "presentation/FrameRateLogger.h"

#include <cstdio>
#include <string>

#include "core/GameVersion.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"

namespace kelvard {

KELVARD_COMPONENT(FrameRateLogger);

void FrameRateLogger::OnEnable() {
  if (GameVersion::ShouldDebug()) platform::Debug::Log("Start logging framerate");
  isLogging = true;
  StartRoutine(Sample());
}

void FrameRateLogger::Update() {
  const float dt = platform::Time::deltaTime;
  const float scale = platform::Time::timeScale;
  if (!isLogging || dt <= 0.0f || scale <= 0.0f) return;
  ++frameCount;
  // Dividing by the scale turns game time back into real time: at scale 0.5, a dt of 0.01 counts
  // as 0.02 seconds.
  timeCount += dt / scale;
}

platform::Routine FrameRateLogger::Sample() {
  co_await platform::Seconds(kWarmUp);
  while (isLogging) {
    const int framesBefore = frameCount;
    const float secondsBefore = timeCount;
    co_await platform::Seconds(kSample);
    // A second in which nothing was counted (paused game) has no rate.
    const float seconds = timeCount - secondsBefore;
    if (seconds <= 0.0f) continue;
    const float rate = static_cast<float>(frameCount - framesBefore) / seconds;
    // A negative value means no sample yet, so the first rate sets both extremes.
    if (fpsMin < 0.0f || fpsMin > rate) fpsMin = rate;
    if (fpsMax < 0.0f || fpsMax < rate) fpsMax = rate;
  }
}

void FrameRateLogger::OnDisable() {
  // The minimum duration also keeps timeCount above zero for the average's division.
  if (timeCount > kMinReported && GameVersion::ShouldDebug()) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "Ended logging framerate over %d frames and %g seconds. AVG FPS: %g min FPS: %g max FPS:%g in scene ",
                  frameCount, static_cast<double>(timeCount), static_cast<double>(frameCount / timeCount),
                  static_cast<double>(fpsMin), static_cast<double>(fpsMax));
    platform::Debug::Log(line + platform::SceneManager::GetActiveScene().name);
  }
  isLogging = false;
  frameCount = 0;
  timeCount = 0.0f;
  fpsMin = fpsMax = -1.0f;
}

}  // namespace kelvard
