#pragma once

namespace platform {

// The signals by which the system asks a running game to end. A terminal's
// Ctrl-C (SIGINT), a service manager's stop (SIGTERM) and a closed terminal
// (SIGHUP) end the run the way a closed window does: the engine loop stops at
// the end of the frame, the game is told it goes to the background (and
// saves) and the process exits 0. The handler only records the signal; all
// the work happens on the main thread. A second signal of the same kind ends
// the process at once, for a run that no longer answers.
//
// A closed output is not an ending: SIGPIPE is ignored, so a write to a
// closed pipe fails with EPIPE where it is made, and the writer decides.
class QuitSignals {
 public:
  static void Install();
  // True once one of the signals arrived.
  static bool Received();
  // The signal that arrived, 0 when none.
  static int Signal();
  // Forgets a received signal (tests, which raise them in-process).
  static void Clear();
};

}  // namespace platform
