#pragma once

#include <cstddef>
#include <functional>

namespace platform {

// Hands work from other threads (web replies, cloud callbacks) to the main
// thread. Any thread may Enqueue; the engine calls RunPending once per frame.
class MainThreadDispatcher {
 public:
  static void Enqueue(std::function<void()> action);
  // Runs, in order, the actions queued before the call. Actions they queue
  // wait for the next call. An action that throws is logged and the rest
  // still run.
  static void RunPending();
  // Drops the actions not yet taken by a run.
  static void Clear();
  static size_t PendingCount();
};

}  // namespace platform
