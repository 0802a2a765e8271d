// A headless run without a frame count: it says once how to stop it.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "e2e/KelvardProcess.h"
#include "support/TestEngine.h"

namespace kelvard::test {
namespace {

// Counts how often a text occurs, which lets the tests tell a notice given once from one that is
// repeated or absent. The first test starts a run that has no frame count, sends its output to
// files, polls the error file until the notice appears and then ends the process itself. It spawns
// the process directly because it needs the pid to signal a run that is still going. The second
// test uses RunKelvard, as a counted run ends by itself.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(HeadlessRun, WithoutAFrameCountItSaysOnceThatItHasNoWindowAndHowToStopIt) {
  TempDir dir;
  const std::string binary = KelvardBinary().string();
  const ExecStrings argv({binary, "--headless", "--data-dir", (dir.path() / "data").string(), "--config",
                         (dir.path() / "config.json").string()});
  const ExecStrings envp(ChildEnvironment({}));

  const std::string errPath = (dir.path() / "stderr.txt").string();
  const std::string outPath = (dir.path() / "stdout.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptors 1 and 2 of the child go to files, so it cannot block on a full pipe while the test
  // sleeps.
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.get(), envp.get()), 0);
  posix_spawn_file_actions_destroy(&actions);

  // Wait for the notice (the run goes on by itself), then stop the run.
  std::string err;
  // At 50 ms a try, 200 tries give the notice about 10 seconds. If it never comes, the loop still
  // ends, the run is stopped and the counts below fail.
  for (int tries = 0; tries < 200 && err.find("Ctrl+C") == std::string::npos; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int fd = ::open(errPath.c_str(), O_RDONLY);
    if (fd >= 0) {
      // Each try opens the file anew and replaces err, so the text is never added twice.
      err = ReadAll(fd);
      ::close(fd);
    }
  }
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Read once more after waitpid, when the process can write nothing further, so a second notice
  // printed after the polling stopped is counted too.
  const int fd = ::open(errPath.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  err = ReadAll(fd);
  ::close(fd);
  EXPECT_EQ(Count(err, "without a window"), 1u) << err;
  EXPECT_EQ(Count(err, "Ctrl+C"), 1u) << err;
}

TEST(HeadlessRun, ACountedRunSaysNothingAboutStopping) {
  TempDir dir;
  const auto run = RunKelvard({"--headless", "--data-dir", (dir.path() / "data").string(), "--config",
                               (dir.path() / "config.json").string(), "--frames", "5"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err.find("Ctrl+C"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace kelvard::test
