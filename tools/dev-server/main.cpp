// kelvard-dev-server --port N --state FILE --content FILE [--auto-verify] [--region REGION]
//
// Serves the accounts and game APIs on 127.0.0.1 until it is interrupted
// (Ctrl-C or SIGTERM). See README.md for pointing the game's config at it.

#include "DevServer.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <pthread.h>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kUsage =
    "usage: kelvard-dev-server --port N --state FILE --content FILE [--auto-verify] [--region REGION]\n"
    "  --port N         port on 127.0.0.1 (0: a free one, printed at start)\n"
    "  --state FILE     the accounts (created when missing); mails go to FILE.outbox\n"
    "  --content FILE   news, promo codes, board texts and the game API key\n"
    "  --auto-verify    new accounts need no verification link\n"
    "  --region REGION  region part of new cloud identity ids (default eu-west-1)\n";

// Port 0 is valid, so an empty text needs its own test: strtol would give 0 for it with nothing
// left over. "8080x" fails on the rest, and a number too large for long comes back as LONG_MAX and
// fails the range.
std::optional<int> ParsePort(const std::string& text) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < 0 || value > 65535) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

int main(int argc, char** argv) {
  kelvard::devserver::DevServerOptions options;
  options.log = true;
  // Port 0 is a real choice, so options.port cannot show whether --port was given.
  bool havePort = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // An option that lacks its value matches no branch that needs one and ends in the last else as
    // incomplete.
    const bool hasValue = i + 1 < argc;
    if (arg == "--port" && hasValue) {
      const auto port = ParsePort(argv[++i]);
      if (!port) {
        std::cerr << "kelvard-dev-server: --port takes a number from 0 to 65535\n";
        return 2;
      }
      options.port = *port;
      havePort = true;
    } else if (arg == "--state" && hasValue) {
      options.stateFile = argv[++i];
    } else if (arg == "--content" && hasValue) {
      options.contentFile = argv[++i];
    } else if (arg == "--region" && hasValue) {
      options.identityRegion = argv[++i];
    } else if (arg == "--auto-verify") {
      options.autoVerify = true;
    } else if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    } else {
      std::cerr << "kelvard-dev-server: unknown or incomplete option " << arg << "\n" << kUsage;
      return 2;
    }
  }
  // DevServer would take empty paths and fall back to its defaults; this program insists on both
  // files being named.
  if (!havePort || options.stateFile.empty() || options.contentFile.empty()) {
    std::cerr << kUsage;
    return 2;
  }

  // The signals are taken by sigwait below, never by a server thread.
  sigset_t signals;
  // Threads inherit the mask of the thread that starts them, so the signals are blocked before the
  // server is built. One that arrives during startup stays pending until sigwait takes it.
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  try {
    // The server lives inside the try block, so it is stopped by its destructor after the
    // "stopping" line and before main returns.
    kelvard::devserver::DevServer server(options);
    // Printed after construction, when a port chosen by the system is known. std::endl flushes, so
    // a reading process sees the line before sigwait blocks.
    std::cout << "kelvard-dev-server: listening on " << server.BaseUrl() << std::endl;
    std::cout << "kelvard-dev-server: mails go to " << server.Outbox().string() << std::endl;
    int received = 0;
    sigwait(&signals, &received);
    std::cout << "kelvard-dev-server: stopping" << std::endl;
  } catch (const std::exception& e) {
    std::cerr << "kelvard-dev-server: " << e.what() << "\n";
    // 1 means the server failed; 2, above, a wrong command line.
    return 1;
  }
  return 0;
}
