#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "platform/engine/Engine.h"

namespace platform {

// No window, no sound, a fixed clock: frames run as fast as the CPU allows
// and the same inputs give the same run. Input comes from a script the test
// driver (or an input file) fills, one step per frame.
class HeadlessBackend final : public Backend {
 public:
  explicit HeadlessBackend(float stepSeconds = 1.0f / 60.0f) : step_(stepSeconds) {}

  float BeginFrame(InputState& input) override;
  void Render(Engine& engine) override;
  const char* name() const override { return "headless"; }

  // Runs at the start of a coming frame, before the game sees its input.
  void QueueInput(std::function<void(InputState&)> step) { script_.push_back(std::move(step)); }
  void SetStep(float seconds) { step_ = seconds; }
  float step() const { return step_; }
  int framesRendered() const { return framesRendered_; }

 private:
  float step_;
  std::deque<std::function<void(InputState&)>> script_;
  int framesRendered_ = 0;
};

}  // namespace platform
