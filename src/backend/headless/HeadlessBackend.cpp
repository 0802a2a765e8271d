/*
 * Drives frames with no window: BeginFrame plays at most one queued input step and returns the
 * fixed step, and EndFrame waits only if a pacer is set.
 */
#include "backend/headless/HeadlessBackend.h"

#include "platform/engine/Application.h"

namespace platform {

float HeadlessBackend::BeginFrame(InputState& input) {
  if (!script_.empty()) {
    // Taken off the queue before it runs, so a step may itself queue further input.
    auto step = std::move(script_.front());
    script_.pop_front();
    if (step) step(input);
  }
  return step_;
}

void HeadlessBackend::Render(Engine& /*engine*/) { ++framesRendered_; }

void HeadlessBackend::EndFrame() {
  if (pacer_) pacer_->EndFrame(Application::targetFrameRate);
}

}  // namespace platform
