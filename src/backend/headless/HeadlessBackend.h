#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "backend/headless/FramePacer.h"
#include "platform/engine/Engine.h"

namespace platform {

// No window, no sound, a fixed clock: frames run as fast as the CPU allows
// and the same inputs give the same run. Input comes from a script the test
// driver (or an input file) fills, one step per frame. A run that is not
// counting frames can be paced to the target frame rate in real time; the
// game's clock keeps its fixed step either way.
class HeadlessBackend final : public Backend {
 public:
  explicit HeadlessBackend(float stepSeconds = 1.0f / 60.0f) : step_(stepSeconds) {}

  float BeginFrame(InputState& input) override;
  void Render(Engine& engine) override;
  // Sleeps out the frame when paced.
  void EndFrame() override;
  const char* name() const override { return "headless"; }

  // Runs at the start of a coming frame, before the game sees its input.
  void QueueInput(std::function<void(InputState&)> step) { script_.push_back(std::move(step)); }
  void SetStep(float seconds) { step_ = seconds; }
  float step() const { return step_; }
  int framesRendered() const { return framesRendered_; }
  // Keeps the frames to Application::targetFrameRate with this pacer; none runs them unpaced.
  void SetPacing(std::optional<FramePacer> pacer) { pacer_ = std::move(pacer); }
  bool paced() const { return pacer_.has_value(); }
  // A run paces itself only when it is not counting frames (tests, --frames
  // N) and the developer switch for unpaced frames is off.
  static bool ShouldPace(int framesToRun, bool unpacedSwitch) { return framesToRun <= 0 && !unpacedSwitch; }

 private:
  float step_;
  std::deque<std::function<void(InputState&)>> script_;
  int framesRendered_ = 0;
  std::optional<FramePacer> pacer_;
};

}  // namespace platform
