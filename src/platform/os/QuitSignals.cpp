#include "platform/os/QuitSignals.h"

#include <signal.h>

#include <csignal>

namespace platform {
namespace {

// Written only by the handler, read by the engine loop.
volatile std::sig_atomic_t gSignal = 0;

extern "C" void RecordQuitSignal(int signal) { gSignal = signal; }

}  // namespace

void QuitSignals::Install() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);

  struct sigaction quit {};
  quit.sa_handler = RecordQuitSignal;
  sigemptyset(&quit.sa_mask);
  // Interrupted reads and writes (of a save in progress) carry on; the
  // handler is removed as it runs, so the next such signal ends the process.
  quit.sa_flags = SA_RESTART | SA_RESETHAND;
  constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP};
  for (const int signal : kQuitSignals) ::sigaction(signal, &quit, nullptr);
}

bool QuitSignals::Received() { return gSignal != 0; }

int QuitSignals::Signal() { return gSignal; }

void QuitSignals::Clear() { gSignal = 0; }

}  // namespace platform
