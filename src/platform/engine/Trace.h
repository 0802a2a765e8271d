#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The --trace channel: one line per notable event ("scene: Home",
// "dialog: Save conflict", "spinner: Loading") on standard output, for
// end-to-end tests and for a developer watching a headless run. A line that
// cannot be written turns the channel off; the game itself carries on.
class Trace {
 public:
  static void SetEnabled(bool enabled);
  static bool Enabled();
  static void Line(std::string_view line);
  // How many lines the game has traced so far and the last of them (kept
  // while the channel is off too), for a watchdog that tells a run that goes
  // on from one that is stuck.
  static std::uint64_t LineCount();
  static std::string LastLine();
};

}  // namespace platform
