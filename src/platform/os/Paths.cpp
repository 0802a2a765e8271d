/*
 * Works out the two root folders and makes the user data folder. An explicit setting wins in each
 * case, then environment variables, then fallbacks, and the choice is worked out afresh on every
 * call. The settings sit behind one mutex, with an empty path meaning unset. DataDir creates its
 * folder through CreatePrivateFolder, while DataRoot creates nothing; EnsureUsable adds a real
 * write to that creation.
 */
#include "platform/os/Paths.h"

#include "platform/engine/Log.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace platform {
namespace {

struct PathState {
  std::mutex mutex;
  std::filesystem::path dataDir;
  std::filesystem::path dataRoot;
};

PathState& State() {
  static PathState state;
  return state;
}

std::optional<std::filesystem::path> AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  // Relative values are invalid for the XDG variables and ignored.
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return std::filesystem::path(value);
}

std::filesystem::path MakeAbsolute(std::filesystem::path p) {
  // Empty stays empty, since the setters store that as "use the default". A failed lookup of the
  // working folder gives the path back unchanged.
  if (p.empty() || p.is_absolute()) return p;
  std::error_code ec;
  auto absolute = std::filesystem::absolute(p, ec);
  return ec ? p : absolute;
}

std::string Reason(std::string_view what, const std::filesystem::path& path, int err) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(err);
}

std::filesystem::path ExecutableFolder() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::current_path(ec);
  return exe.parent_path();
}

}  // namespace

std::optional<std::filesystem::path> Paths::HomeDir() {
  if (auto home = AbsoluteEnv("HOME")) return home;
  const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system names no limit, and the buffer then gets 16384 bytes.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* result = nullptr;
  // A return of 0 with a null result means the user has no entry. pw_dir points into buffer, so it
  // is copied into a path before returning.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr &&
      result->pw_dir != nullptr && result->pw_dir[0] == '/') {
    return std::filesystem::path(result->pw_dir);
  }
  return std::nullopt;
}

std::filesystem::path Paths::DefaultDataDir() {
  if (auto xdg = AbsoluteEnv("XDG_DATA_HOME")) return *xdg / "kelvard";
  if (auto home = HomeDir()) return *home / ".local" / "share" / "kelvard";
  // No home at all (a service account): the working folder is all there is.
  return MakeAbsolute(".kelvard");
}

std::filesystem::path Paths::DataDir() {
  auto& s = State();
  std::filesystem::path dir;
  {
    std::lock_guard lock(s.mutex);
    // DefaultDataDir must not take this mutex, which is not recursive.
    dir = s.dataDir.empty() ? DefaultDataDir() : s.dataDir;
  }
  // Made on demand; a folder that cannot be made is reported once, by the
  // start-up's EnsureUsable (which refuses it), not here as well.
  (void)CreatePrivateFolder(dir);
  return dir;
}

void Paths::SetDataDir(std::filesystem::path dir) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  // Resolved now, so a later change of working folder does not move the data.
  s.dataDir = MakeAbsolute(std::move(dir));
}

std::optional<std::string> Paths::CreatePrivateFolder(const std::filesystem::path& dir) {
  if (dir.empty()) return "no folder given";
  const std::filesystem::path target = MakeAbsolute(dir).lexically_normal();
  std::filesystem::path current;
  for (const auto& part : target) {
    current /= part;
    // The root needs no mkdir, and a trailing slash yields an empty last part: "/a/b/" makes "/a"
    // and "/a/b" only.
    if (part.empty() || current == current.root_path()) continue;
    // An existing folder is accepted and keeps its mode. EEXIST is also what a plain file gives,
    // so the stat below checks the final target.
    if (::mkdir(current.c_str(), 0700) == 0 || errno == EEXIST) continue;
    return Reason("cannot create", current, errno);
  }
  struct stat info {};
  if (::stat(target.c_str(), &info) != 0) return Reason("cannot create", target, errno);
  if (!S_ISDIR(info.st_mode)) return target.string() + " is not a folder";
  return std::nullopt;
}

std::optional<std::string> Paths::EnsureUsable(const std::filesystem::path& dir) {
  if (auto problem = CreatePrivateFolder(dir)) return problem;
  std::string pattern = (dir / ".kelvard-write-test-XXXXXX").string();
  std::vector<char> name(pattern.begin(), pattern.end());
  // mkostemp writes the chosen name over the XXXXXX, so it needs a writable buffer.
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return Reason("cannot write in", dir, errno);
  const bool wrote = ::write(fd, "k", 1) == 1;
  // Saved before close and unlink can change errno.
  const int err = errno;
  ::close(fd);
  ::unlink(name.data());
  if (!wrote) return Reason("cannot write in", dir, err);
  return std::nullopt;
}

std::filesystem::path Paths::DataRoot() {
  auto& s = State();
  {
    std::lock_guard lock(s.mutex);
    if (!s.dataRoot.empty()) return s.dataRoot;
  }
  if (const char* env = std::getenv("KELVARD_DATA_ROOT"); env != nullptr && env[0] != '\0') {
    return MakeAbsolute(env);
  }
#ifdef KELVARD_SOURCE_DATA_DIR
  {
    std::error_code ec;
    const std::filesystem::path source(KELVARD_SOURCE_DATA_DIR);
    if (std::filesystem::is_directory(source, ec)) return source;
  }
#endif
  // An executable at /opt/k/bin/game gives /opt/k/bin, then /opt/k, then /opt/k/data.
  return ExecutableFolder().parent_path() / "data";
}

void Paths::SetDataRoot(std::filesystem::path root) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.dataRoot = MakeAbsolute(std::move(root));
}

}  // namespace platform
