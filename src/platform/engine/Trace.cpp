#include "platform/engine/Trace.h"

#include <atomic>
#include <cstdio>

namespace platform {
namespace {
std::atomic<bool> gTraceEnabled{false};
}

void Trace::SetEnabled(bool enabled) { gTraceEnabled = enabled; }
bool Trace::Enabled() { return gTraceEnabled; }

void Trace::Line(std::string_view line) {
  if (!gTraceEnabled) return;
  const bool written = std::fwrite(line.data(), 1, line.size(), stdout) == line.size() &&
                       std::fputc('\n', stdout) != EOF && std::fflush(stdout) == 0;
  // Nobody reads the trace any more (the pipe was closed, the disk is full):
  // the channel stops and the game goes on, saves and all.
  if (!written) gTraceEnabled = false;
}

}  // namespace platform
