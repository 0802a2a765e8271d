#include "platform/engine/Trace.h"
#include "platform/engine/TraceListener.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

namespace platform {
namespace {
std::atomic<bool> gTraceEnabled{false};

// Lines may come from a worker thread (the game services' writer): one lock
// per line covers its count, the last line, the listener and the output, so
// two threads' lines never mix on standard output either.
struct TraceState {
  std::mutex mutex;
  std::uint64_t lineCount = 0;
  std::string lastLine;
  TraceListener::Listener listener;
};
TraceState& State() {
  static TraceState state;
  return state;
}
}  // namespace

void TraceListener::Set(Listener listener) {
  auto& state = State();
  const std::lock_guard lock(state.mutex);
  state.listener = std::move(listener);
}

void Trace::SetEnabled(bool enabled) { gTraceEnabled = enabled; }
bool Trace::Enabled() { return gTraceEnabled; }

std::uint64_t Trace::LineCount() {
  auto& state = State();
  const std::lock_guard lock(state.mutex);
  return state.lineCount;
}

std::string Trace::LastLine() {
  auto& state = State();
  const std::lock_guard lock(state.mutex);
  return state.lastLine;
}

void Trace::Line(std::string_view line) {
  auto& state = State();
  const std::lock_guard lock(state.mutex);
  ++state.lineCount;
  state.lastLine.assign(line);
  if (!gTraceEnabled) return;
  if (state.listener) state.listener(line);
  const bool written = std::fwrite(line.data(), 1, line.size(), stdout) == line.size() &&
                       std::fputc('\n', stdout) != EOF && std::fflush(stdout) == 0;
  // Nobody reads the trace any more (the pipe was closed, the disk is full):
  // the channel stops and the game goes on, saves and all.
  if (!written) gTraceEnabled = false;
}

}  // namespace platform
