#pragma once

// Runs the real kelvard executable as a player's machine would, on a
// temporary data folder, and collects what it prints.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

extern char** environ;

namespace kelvard::test {

struct ProcessResult {
  int exitCode = -1;
  std::string out;
  std::string err;
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < out.size()) {
      size_t end = out.find('\n', start);
      if (end == std::string::npos) end = out.size();
      lines.push_back(out.substr(start, end - start));
      start = end + 1;
    }
    return lines;
  }
  // Lines that begin with the prefix ("scene: ", "dialog: "...).
  std::vector<std::string> LinesWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (auto& l : Lines()) {
      if (l.rfind(prefix, 0) == 0) found.push_back(l);
    }
    return found;
  }
};

// The developer options (--scene, --ai-both) work in debug builds, like the tests' own build.
inline bool DeveloperOptionsBuilt() {
#ifdef NDEBUG
  return false;
#else
  return true;
#endif
}

inline std::filesystem::path KelvardBinary() { return std::filesystem::path(KELVARD_TEST_BINARY_DIR) / "kelvard"; }

inline std::string ReadAll(int fd) {
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  return text;
}

// Strings kept alive for an exec call, with the null-ended pointer array it takes.
class ExecStrings {
 public:
  explicit ExecStrings(std::vector<std::string> strings) : strings_(std::move(strings)) {
    for (auto& s : strings_) pointers_.push_back(s.data());
    pointers_.push_back(nullptr);
  }
  ExecStrings(const ExecStrings&) = delete;
  ExecStrings& operator=(const ExecStrings&) = delete;
  char* const* get() const { return pointers_.data(); }

 private:
  std::vector<std::string> strings_;
  std::vector<char*> pointers_;
};

// The test's own environment plus extraEnv ("NAME=value" entries); the game's
// log is quiet unless a test reads its lines.
inline std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extraEnv, bool quietLog = true) {
  // An extra entry replaces the inherited one of its name (the first of two is the one a program reads).
  const auto overridden = [&extraEnv](std::string_view entry) {
    for (const auto& extra : extraEnv) {
      const auto name = extra.substr(0, extra.find('=') + 1);
      if (!name.empty() && entry.rfind(name, 0) == 0) return true;
    }
    return false;
  };
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (std::string_view(*e).rfind("KELVARD_QUIET_LOG=", 0) != 0 && !overridden(*e)) env.emplace_back(*e);
  }
  if (quietLog) env.emplace_back("KELVARD_QUIET_LOG=1");
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  return env;
}

// Runs argv[0] to its end and collects what it printed.
inline ProcessResult RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {},
                                bool quietLog = true) {
  ProcessResult result;
  if (args.empty()) return result;
  const ExecStrings argv(args);
  const ExecStrings envp(ChildEnvironment(extraEnv, quietLog));

  // Close-on-exec, so a run spawned at the same time by another thread never holds this run's pipe open.
  int outPipe[2];
  if (::pipe2(outPipe, O_CLOEXEC) != 0) return result;
  // Standard error goes to a file so a chatty run can never block on a full pipe.
  char errPath[] = "/tmp/kelvard-e2e-err-XXXXXX";
  const int errFd = ::mkostemp(errPath, O_CLOEXEC);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  if (errFd >= 0) posix_spawn_file_actions_adddup2(&actions, errFd, 2);
  posix_spawn_file_actions_addclose(&actions, outPipe[0]);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, args.front().c_str(), &actions, nullptr, argv.get(), envp.get());
  posix_spawn_file_actions_destroy(&actions);
  ::close(outPipe[1]);
  if (rc != 0) {
    ::close(outPipe[0]);
    if (errFd >= 0) ::close(errFd);
    ::unlink(errPath);
    return result;
  }
  result.out = ReadAll(outPipe[0]);
  ::close(outPipe[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (errFd >= 0) {
    ::lseek(errFd, 0, SEEK_SET);
    result.err = ReadAll(errFd);
    ::close(errFd);
  }
  ::unlink(errPath);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// extraEnv entries are "NAME=value".
inline ProcessResult RunKelvard(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {}) {
  std::vector<std::string> argv{KelvardBinary().string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv, extraEnv);
}

}  // namespace kelvard::test
