#pragma once

// The self-playing road through the real executable, for the tests that
// follow a whole life: its options, and a run that is ended once the trace
// has told what the test waits for.

#include <csignal>
#include <string>
#include <vector>

#include "e2e/KelvardProcess.h"

namespace kelvard::test {

// The whole road played by the game itself from the title: creation, the
// regions, stories, fights, the funeral, and the next life until `lives` have
// ended (the run then ends); after a kill the title's "Continue" takes it back.
// seed chooses the lives.
inline std::vector<std::string> LifeRoad(int seed, int lives = 1) {
  return {"--auto-choose", "--ai-both", "--lives", std::to_string(lives), "--seed", std::to_string(seed)};
}

struct UntilLine {
  ProcessResult run;
  bool seen = false;  // the line came (and the run was ended there)
};

// Runs kelvard with extraEnv ("NAME=value") until a line beginning with prefix
// has been printed, then kills it; the run's own end when the line never
// comes (the exit status is then the run's own). Standard error is dropped.
inline UntilLine RunUntilLine(const std::vector<std::string>& args, const std::string& prefix,
                              const std::vector<std::string>& extraEnv = {}) {
  std::vector<std::string> argv{KelvardBinary().string()};
  argv.insert(argv.end(), args.begin(), args.end());
  const ExecStrings argStrings(argv);
  const ExecStrings envStrings(ChildEnvironment(extraEnv));
  UntilLine until;
  int outPipe[2];
  if (::pipe2(outPipe, O_CLOEXEC) != 0) return until;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv.front().c_str(), &actions, nullptr, argStrings.get(), envStrings.get());
  posix_spawn_file_actions_destroy(&actions);
  ::close(outPipe[1]);
  if (rc != 0) {
    ::close(outPipe[0]);
    return until;
  }
  std::string& out = until.run.out;
  char buffer[4096];
  std::size_t lineStart = 0;
  for (ssize_t n; !until.seen && (n = ::read(outPipe[0], buffer, sizeof buffer)) > 0;) {
    out.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t end; !until.seen && (end = out.find('\n', lineStart)) != std::string::npos; lineStart = end + 1) {
      until.seen = out.compare(lineStart, prefix.size(), prefix) == 0;
    }
  }
  if (until.seen) ::kill(pid, SIGKILL);
  ::close(outPipe[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  until.run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return until;
}

}  // namespace kelvard::test
