#include "platform/engine/Trace.h"
#include "platform/engine/TraceListener.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace platform {
namespace {
std::atomic<bool> gTraceEnabled{false};
// Lines may come from a worker thread (the game services' writer).
std::mutex gLastMutex;
std::uint64_t gLineCount = 0;
std::string gLastLine;

struct ListenerSlot {
  std::mutex mutex;
  TraceListener::Listener listener;
};
ListenerSlot& Slot() {
  static ListenerSlot slot;
  return slot;
}
}  // namespace

void TraceListener::Set(Listener listener) {
  auto& slot = Slot();
  std::lock_guard lock(slot.mutex);
  slot.listener = std::move(listener);
}

void Trace::SetEnabled(bool enabled) { gTraceEnabled = enabled; }
bool Trace::Enabled() { return gTraceEnabled; }

std::uint64_t Trace::LineCount() {
  const std::lock_guard lock(gLastMutex);
  return gLineCount;
}

std::string Trace::LastLine() {
  const std::lock_guard lock(gLastMutex);
  return gLastLine;
}

void Trace::Line(std::string_view line) {
  {
    const std::lock_guard lock(gLastMutex);
    ++gLineCount;
    gLastLine.assign(line);
  }
  if (!gTraceEnabled) return;
  {
    auto& slot = Slot();
    std::lock_guard lock(slot.mutex);
    if (slot.listener) slot.listener(line);
  }
  const bool written = std::fwrite(line.data(), 1, line.size(), stdout) == line.size() &&
                       std::fputc('\n', stdout) != EOF && std::fflush(stdout) == 0;
  // Nobody reads the trace any more (the pipe was closed, the disk is full):
  // the channel stops and the game goes on, saves and all.
  if (!written) gTraceEnabled = false;
}

}  // namespace platform
