#pragma once

#include <functional>
#include <string_view>

namespace platform {

// Hears every line the --trace channel writes, on the thread that writes it
// (a recording run takes its pictures when a line it waits for appears),
// while the trace holds its lock: it must not trace or ask the trace anything.
class TraceListener {
 public:
  using Listener = std::function<void(std::string_view line)>;
  // An empty one removes it.
  static void Set(Listener listener);
};

}  // namespace platform
