#pragma once

// Runs the real kelvard executable as a player's machine would, on a
// temporary data folder, and collects what it prints.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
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

// extraEnv entries are "NAME=value".
inline ProcessResult RunKelvard(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {}) {
  ProcessResult result;
  const std::string binary = KelvardBinary().string();
  std::vector<std::string> argStore{binary};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
  envStore.emplace_back("KELVARD_QUIET_LOG=1");
  envStore.insert(envStore.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  int outPipe[2];
  if (::pipe(outPipe) != 0) return result;
  // Standard error goes to a file so a chatty run can never block on a full pipe.
  char errPath[] = "/tmp/kelvard-e2e-err-XXXXXX";
  const int errFd = ::mkstemp(errPath);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  if (errFd >= 0) posix_spawn_file_actions_adddup2(&actions, errFd, 2);
  posix_spawn_file_actions_addclose(&actions, outPipe[0]);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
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

}  // namespace kelvard::test
