#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

namespace kelvard {

// Counts frames while enabled and logs the average, slowest and fastest
// second of the scene when it is disabled.
class FrameRateLogger : public platform::Component {
 public:
  static constexpr float kWarmUp = 2.0f;
  static constexpr float kSample = 1.0f;
  static constexpr float kMinReported = 5.0f;

  int frameCount = 0;
  float timeCount = 0.0f;  // real seconds
  float fpsMin = -1.0f;
  float fpsMax = -1.0f;
  bool isLogging = false;

  void OnEnable() override;
  void Update() override;
  void OnDisable() override;

 private:
  platform::Routine Sample();
};

}  // namespace kelvard
