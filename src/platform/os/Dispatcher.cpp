/*
 * Keeps one process-wide queue of actions behind a mutex. Adding and counting touch the queue
 * itself, while running and clearing swap it into a local deque under the lock and deal with the
 * actions after releasing it.
 */
#include "platform/os/Dispatcher.h"

#include "platform/engine/Log.h"

#include <deque>
#include <exception>
#include <mutex>
#include <string>

namespace platform {
namespace {

struct DispatcherState {
  std::mutex mutex;
  std::deque<std::function<void()>> queue;
};

DispatcherState& State() {
  static DispatcherState state;
  return state;
}

}  // namespace

void MainThreadDispatcher::Enqueue(std::function<void()> action) {
  // An empty std::function would throw bad_function_call when run, so it never enters the queue.
  if (!action) return;
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.queue.push_back(std::move(action));
}

void MainThreadDispatcher::RunPending() {
  auto& s = State();
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(s.mutex);
    // With the lock released before the actions run, one that calls Enqueue does not deadlock on
    // this non-recursive mutex.
    batch.swap(s.queue);
  }
  for (auto& action : batch) {
    try {
      action();
    } catch (const std::exception& e) {
      Debug::LogError(std::string("a queued main-thread action failed: ") + e.what());
    } catch (...) {
      Debug::LogError("a queued main-thread action failed");
    }
  }
}

void MainThreadDispatcher::Clear() {
  auto& s = State();
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(s.mutex);
    dropped.swap(s.queue);
  }
  // Destroyed outside the lock: a captured object's destructor may enqueue.
}

size_t MainThreadDispatcher::PendingCount() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  return s.queue.size();
}

}  // namespace platform
