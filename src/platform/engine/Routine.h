#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace platform {

// A routine is a C++20 coroutine that spans frames, started on a component
// (Component::StartRoutine) and stopped with it. It runs at once up to its
// first wait; the engine resumes it when the wait is over:
//   co_await NextFrame();      next frame's routine step
//   co_await EndOfFrame();     end of this frame, after drawing
//   co_await Seconds(s);       s seconds of game time (stands still while paused)
//   co_await RealSeconds(s);   s seconds of real time
//   co_await Until(pred);      the first routine step in which pred() holds
//   co_await OtherRoutine();   runs the other routine to its end first
class Routine {
 public:
  enum class Wait { None, NextFrame, EndOfFrame, GameTime, RealTime, Predicate };

  struct State;

  struct promise_type {
    Wait wait = Wait::None;
    float until = 0.0f;
    int frameSet = 0;
    std::function<bool()> predicate;
    std::coroutine_handle<promise_type> parent;
    std::shared_ptr<State> state;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };

  using Handle = std::coroutine_handle<promise_type>;

  // Shared by a root routine and the nested routines it waits on.
  struct State {
    Handle leaf;
    bool done = false;
    std::exception_ptr error;
  };

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Destroy(); }

  bool valid() const { return static_cast<bool>(handle_); }
  Handle handle() const { return handle_; }

  // Stepping by hand, for a routine the engine does not run (a job's): each
  // MoveNext runs it, nested routines included, up to its next wait and says
  // whether it produced one (false once it has ended; an exception it threw
  // comes out of MoveNext). Current is that wait, for the stepper to await.
  bool MoveNext();
  struct Step;
  Step Current() const;

  // Awaiting a routine from another routine runs it as a child.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept;
  void await_resume();

 private:
  void Destroy() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

namespace routine_detail {
int CurrentFrame();
float CurrentTime(bool real);

struct WaitAwaiter {
  Routine::Wait wait;
  float seconds = 0.0f;
  std::function<bool()> predicate;

  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) {
    auto& p = h.promise();
    p.wait = wait;
    p.frameSet = CurrentFrame();
    p.predicate = std::move(predicate);
    if (wait == Routine::Wait::GameTime) p.until = CurrentTime(false) + seconds;
    if (wait == Routine::Wait::RealTime) p.until = CurrentTime(true) + seconds;
  }
  void await_resume() const noexcept {}
};
}  // namespace routine_detail

// The wait a stepped routine asked for, to be awaited by its stepper.
struct Routine::Step : routine_detail::WaitAwaiter {};

inline routine_detail::WaitAwaiter NextFrame() { return {Routine::Wait::NextFrame, 0.0f, {}}; }
inline routine_detail::WaitAwaiter EndOfFrame() { return {Routine::Wait::EndOfFrame, 0.0f, {}}; }
inline routine_detail::WaitAwaiter Seconds(float s) { return {Routine::Wait::GameTime, s, {}}; }
inline routine_detail::WaitAwaiter RealSeconds(float s) { return {Routine::Wait::RealTime, s, {}}; }
inline routine_detail::WaitAwaiter Until(std::function<bool()> pred) {
  return {Routine::Wait::Predicate, 0.0f, std::move(pred)};
}

}  // namespace platform
