#pragma once

#include "platform/engine/Component.h"

namespace kelvard {

// A heartbeat in the log of a debug build, to see that frames still run.
// Gone at once from any other build.
class DebugHelper : public platform::Component {
 public:
  static constexpr const char* kMessage = "DEBUG MESSAGE";
  // Seconds between lines; below 0 the heartbeat is off.
  float debugMemoryInterval = 2.0f;
  float timer = 0.0f;

  void Awake() override;
  void Update() override;
  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
