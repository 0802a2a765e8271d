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
  // A mailto address with the subject (and the body, when not empty), all
  // percent-encoded, so no text inside them can add fields or recipients.
  static bool OpenMail(std::string_view address, std::string_view subject, std::string_view body = {});
  static std::string MailUrl(std::string_view address, std::string_view subject, std::string_view body = {});
  // An address a mail link may name: one at sign with text on both sides, no blanks or control characters.
  static bool IsMailAddress(std::string_view address);
  // RFC 3986: every byte but the unreserved characters as %XX (a blank is %20).
  static std::string PercentEncode(std::string_view text);

  // The program that opens addresses ("xdg-open"); the headless run and the
  // tests put a recorder here. Empty restores the default.
  static void SetUrlOpener(std::string program);
};

}  // namespace platform
