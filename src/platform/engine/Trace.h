#pragma once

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
};

}  // namespace platform
