#pragma once

#include <string>
#include <string_view>

namespace platform {

// Facts about the machine and the hand-off of addresses to the desktop.
class OS {
 public:
  // The machine's product name from its firmware tables, else "Linux PC".
  static std::string DeviceModel();
  static std::string PlatformName();
  // True when a network interface other than loopback is up. The setting
  // "offline" (environment KELVARD_OFFLINE) set to 1 forces false;
  // KELVARD_OFFLINE=0 forces true.
  static bool IsNetworkReachable();

  // Hands an http, https or mailto address to the desktop's opener (xdg-open)
  // as a single argument, never through a shell. False, with a log line,
  // for any other scheme or when the opener cannot be started. The opener
  // runs on its own; a true result means it was started.
  static bool OpenUrl(std::string url);
  // A mailto address with the subject, both percent-encoded.
  static bool OpenMail(std::string_view address, std::string_view subject);
  static std::string MailUrl(std::string_view address, std::string_view subject);

  // The program that opens addresses ("xdg-open"); the headless run and the
  // tests put a recorder here. Empty restores the default.
  static void SetUrlOpener(std::string program);
};

}  // namespace platform
