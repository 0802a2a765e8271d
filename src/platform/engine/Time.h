#pragma once

namespace platform {

// The engine clocks. Game time is scaled by timeScale (0 while paused); real
// time is not. The headless clock advances a fixed step per frame.
struct Time {
  static inline float deltaTime = 0.0f;
  static inline float unscaledDeltaTime = 0.0f;
  static inline float time = 0.0f;
  static inline float unscaledTime = 0.0f;
  static inline float realtimeSinceStartup = 0.0f;
  static inline float timeScale = 1.0f;
  static inline float fixedDeltaTime = 0.02f;
  static inline int frameCount = 0;

  static void Reset() {
    deltaTime = unscaledDeltaTime = time = unscaledTime = realtimeSinceStartup = 0.0f;
    timeScale = 1.0f;
    fixedDeltaTime = 0.02f;
    frameCount = 0;
  }
};

// Which clock a delay counts on.
enum class TimeKind { Game, Real };

}  // namespace platform
