#include "platform/engine/Routine.h"

#include "platform/engine/Time.h"

namespace platform {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
  auto& p = h.promise();
  if (p.parent) {
    auto parent = p.parent;
    if (p.state) p.state->leaf = parent;
    parent.promise().wait = Wait::None;
    return parent;
  }
  if (p.state) {
    p.state->done = true;
    p.state->error = p.error;
  }
  return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
  auto& child = handle_.promise();
  child.parent = parent;
  child.state = parent.promise().state;
  if (child.state) child.state->leaf = handle_;
  return handle_;
}

void Routine::await_resume() {
  if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
}

namespace routine_detail {
int CurrentFrame() { return Time::frameCount; }
float CurrentTime(bool real) { return real ? Time::realtimeSinceStartup : Time::time; }
}  // namespace routine_detail

}  // namespace platform
