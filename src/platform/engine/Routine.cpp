/*
 * Moves control between nested coroutines and lets a caller step them by hand. A root and the
 * routines it awaits share one State, whose leaf is the innermost running routine: awaiting a
 * child moves leaf down, and a child that ends moves it back up. MoveNext resumes the leaf, and
 * Current reads the wait the leaf asked for.
 */
#include "platform/engine/Routine.h"

#include "platform/engine/Time.h"

#include <utility>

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

bool Routine::MoveNext() {
  if (!handle_) return false;
  auto& root = handle_.promise();
  if (!root.state) {
    root.state = std::make_shared<State>();
    root.state->leaf = handle_;
  }
  // This copy keeps State alive through resume, even if the resumed code destroys the routine that
  // owns it.
  const std::shared_ptr<State> state = root.state;
  if (state->done || !state->leaf || state->leaf.done()) return false;
  state->leaf.promise().wait = Wait::None;
  state->leaf.resume();
  if (state->done) {
    if (state->error) std::rethrow_exception(std::exchange(state->error, nullptr));
    return false;
  }
  return true;
}

Routine::Step Routine::Current() const {
  Step step;
  step.wait = Wait::NextFrame;
  if (!handle_ || !handle_.promise().state || !handle_.promise().state->leaf) return step;
  const auto& p = handle_.promise().state->leaf.promise();
  // A leaf that stopped without naming a wait counts as NextFrame, so the stepper still has
  // something to await.
  step.wait = p.wait == Wait::None ? Wait::NextFrame : p.wait;
  if (p.wait == Wait::GameTime || p.wait == Wait::RealTime) {
    // The step carries the time left, because awaiting it adds the clock again: until 12.5 at time
    // 12.0 gives 0.5.
    step.seconds = p.until - routine_detail::CurrentTime(p.wait == Wait::RealTime);
  }
  step.predicate = p.predicate;
  return step;
}

namespace routine_detail {
int CurrentFrame() { return Time::frameCount; }
float CurrentTime(bool real) { return real ? Time::realtimeSinceStartup : Time::time; }
}  // namespace routine_detail

}  // namespace platform
