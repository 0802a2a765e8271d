/*
 * Describes the machine and passes addresses to an external opener program. OpenMail checks the
 * recipient, builds the link with MailUrl and goes through OpenUrl, so every address meets
 * RefusalReason before Launch spawns the opener. The opener's name is shared state behind a mutex,
 * changed by SetUrlOpener and copied at each launch. Reachability is judged from the offline
 * settings first and the interface list second, without contacting a host.
 */
#include "platform/os/OS.h"

#include "platform/engine/Log.h"
#include "platform/os/Config.h"
#include "platform/storage/AtomicFile.h"

#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

extern char** environ;

namespace platform {
namespace {

constexpr const char* kDefaultOpener = "xdg-open";

struct OpenerState {
  std::mutex mutex;
  std::string program = kDefaultOpener;
};

OpenerState& Opener() {
  static OpenerState state;
  return state;
}

std::string Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(first, last - first + 1));
}

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Case and surrounding blanks do not matter, so " Yes" counts as true; other words, "on" included,
// are false.
bool IsTrue(std::string_view value) {
  const std::string v = Lower(Trim(value));
  return v == "1" || v == "true" || v == "yes";
}

// Firmware fills these in when the maker did not.
bool IsPlaceholderModel(std::string_view name) {
  static constexpr std::array<std::string_view, 7> kPlaceholders = {
      "to be filled by o.e.m.", "system product name", "default string", "not applicable",
      "not specified", "none", "o.e.m."};
  // The table is in lower case and matched whole, so "Default string" is caught but a longer name
  // containing it is not.
  const std::string lower = Lower(name);
  return std::find(kPlaceholders.begin(), kPlaceholders.end(), lower) != kPlaceholders.end();
}

// Control characters and spaces have no place in an address and are how an
// address smuggles in a second meaning.
bool HasUnsafeCharacter(std::string_view url) {
  return std::any_of(url.begin(), url.end(), [](char c) {
    // Unsigned comparison keeps UTF-8 bytes such as 0xC3 from looking negative and falling under
    // 0x20 where char is signed.
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7F;
  });
}

std::optional<std::string> RefusalReason(std::string_view url) {
  if (url.empty()) return "an empty address";
  if (HasUnsafeCharacter(url)) return "an address with spaces or control characters";
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return "an address without a scheme";
  const std::string scheme = Lower(url.substr(0, colon));
  const std::string_view rest = url.substr(colon + 1);
  if (scheme == "http" || scheme == "https") {
    if (rest.size() < 3 || rest.substr(0, 2) != "//" || rest[2] == '/') return "an address without a host";
    return std::nullopt;
  }
  if (scheme == "mailto") {
    if (rest.empty()) return "a mail link without an address";
    return std::nullopt;
  }
  return "an address of scheme \"" + scheme + "\"";
}

// Works byte by byte: a blank, 0x20, gives the digits 2 and 0 as %20, and a two-byte UTF-8 letter
// gives two escapes. Characters in keep stay as they are, besides the unreserved ones.
std::string PercentEncode(std::string_view text, std::string_view keep) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~' || keep.find(c) != std::string_view::npos) {
      out += c;
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

class SpawnSetup {
 public:
  SpawnSetup() {
    ok_ = posix_spawn_file_actions_init(&actions_) == 0;
    ok_ = posix_spawnattr_init(&attr_) == 0 && ok_;
    if (!ok_) return;
    // The opener gets no input, default signal handling and nothing blocked,
    // whatever this process set up for itself.
    ok_ = posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0) == 0;
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    // Signals ignored here, as SIGPIPE is after QuitSignals::Install, would stay ignored across
    // exec. The two flags are what make the spawn apply the mask and the defaults.
    ok_ = ok_ && posix_spawnattr_setsigmask(&attr_, &none) == 0 && posix_spawnattr_setsigdefault(&attr_, &all) == 0 &&
          posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attr_);
  }
  bool ok() const { return ok_; }
  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attr() const { return &attr_; }

 private:
  posix_spawn_file_actions_t actions_{};
  posix_spawnattr_t attr_{};
  bool ok_ = false;
};

bool Launch(const std::string& url) {
  std::string program;
  {
    auto& s = Opener();
    // Copied under the lock so that the spawn runs without it.
    std::lock_guard lock(s.mutex);
    program = s.program;
  }
  SpawnSetup setup;
  if (!setup.ok()) {
    Debug::LogError("cannot open the address: the process set-up failed");
    return false;
  }
  // posix_spawnp takes argv as non-const char pointers, hence the writable, null-terminated
  // copies. The address is one argument and begins with an accepted scheme, so the opener does not
  // take it for a dash option.
  std::vector<char> programArg(program.begin(), program.end());
  programArg.push_back('\0');
  std::vector<char> urlArg(url.begin(), url.end());
  urlArg.push_back('\0');
  char* argv[] = {programArg.data(), urlArg.data(), nullptr};

  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, program.c_str(), setup.actions(), setup.attr(), argv, environ);
  // posix_spawnp returns the error number itself and need not set errno.
  if (rc != 0) {
    Debug::LogError("cannot open the address: " + program + ": " + std::strerror(rc));
    return false;
  }
  // Reaped in the background: the opener may stay as long as the browser does.
  std::thread([pid] {
    // Without this wait the ended opener would stay a zombie until the game exits.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace

std::string OS::DeviceModel() {
  static const std::string model = [] {
    auto text = ReadFile("/sys/devices/virtual/dmi/id/product_name");
    std::string name = text ? Trim(*text) : std::string();
    if (name.empty() || IsPlaceholderModel(name)) return std::string("Linux PC");
    return name;
  }();
  return model;
}

std::string OS::PlatformName() { return "Linux"; }

bool OS::IsNetworkReachable() {
  if (const char* env = std::getenv("KELVARD_OFFLINE"); env != nullptr && *env != '\0') {
    // "0" says online whatever the interfaces show (a test machine without a network).
    if (std::string_view(env) == "0") return true;
    // Other values, such as "no", fall through to the setting and the interface check.
    if (IsTrue(env)) return false;
  }
  if (IsTrue(Config::Current().Get("offline"))) return false;

  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return false;
  bool reachable = false;
  for (const ifaddrs* ifa = list; ifa != nullptr && !reachable; ifa = ifa->ifa_next) {
    // Entries can come without an address. Those of other families, such as link-layer ones, do
    // not count either, so a linked interface with no IP address is not enough.
    if (ifa->ifa_addr == nullptr) continue;
    const int family = ifa->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    const unsigned flags = ifa->ifa_flags;
    reachable = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
  }
  ::freeifaddrs(list);
  return reachable;
}

bool OS::OpenUrl(std::string url) {
  if (auto reason = RefusalReason(url)) {
    Debug::LogError("refused to open " + *reason);
    return false;
  }
  return Launch(url);
}

std::string OS::MailUrl(std::string_view address, std::string_view subject, std::string_view body) {
  // Only "@", "+" and "!" stay plain among the reserved characters, so "a@b?cc=c" becomes
  // "a@b%3Fcc%3Dc" and starts no field. The platform:: prefix is needed because the member
  // PercentEncode hides the two-argument function.
  std::string url = "mailto:" + platform::PercentEncode(address, "@+!");
  // The first field present follows "?", a later one "&"; with no subject the body takes the "?".
  char separator = '?';
  if (!subject.empty()) {
    url += separator + std::string("subject=") + platform::PercentEncode(subject, "");
    separator = '&';
  }
  if (!body.empty()) {
    // A mail link's body breaks its lines as CR LF (RFC 6068).
    std::string crlf;
    for (char c : body) {
      if (c == '\n') crlf += '\r';
      crlf += c;
    }
    url += separator + std::string("body=") + platform::PercentEncode(crlf, "");
  }
  return url;
}

bool OS::IsMailAddress(std::string_view address) {
  const auto at = address.find('@');
  // The tests on at demand a character on each side: "a@b" passes with at 1 and size 3, "a@" fails
  // since 2 < 2 is false.
  return at != std::string_view::npos && at > 0 && at + 1 < address.size() &&
         address.find('@', at + 1) == std::string_view::npos && !HasUnsafeCharacter(address);
}

std::string OS::PercentEncode(std::string_view text) { return platform::PercentEncode(text, ""); }

bool OS::OpenMail(std::string_view address, std::string_view subject, std::string_view body) {
  if (!IsMailAddress(address)) {
    Debug::LogError("refused to open a mail link without a valid address");
    return false;
  }
  return OpenUrl(MailUrl(address, subject, body));
}

void OS::SetUrlOpener(std::string program) {
  auto& s = Opener();
  std::lock_guard lock(s.mutex);
  s.program = program.empty() ? kDefaultOpener : std::move(program);
}

}  // namespace platform
