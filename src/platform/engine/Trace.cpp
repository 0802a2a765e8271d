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
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace platform
