// The real executable against what a hostile or careless machine gives it:
// configs nested, endless or overflowing, bad options, a closed output and
// the signals that ask a run to end. Each bad input is one line on standard
// error and leaves the saved game as it was; each ending saves.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/KelvardProcess.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/PlayerSettings.h"
#include "support/TestEngine.h"

namespace kelvard::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A kelvard process the test talks to while it runs: its standard output is
// a pipe read line by line, its standard error a file.
class RunningKelvard {
 public:
  RunningKelvard(const std::vector<std::string>& args, bool quietLog) {
    std::vector<std::string> argStore{KelvardBinary().string()};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
      if (std::string(*e).rfind("KELVARD_QUIET_LOG=", 0) != 0) envStore.emplace_back(*e);
    }
    if (quietLog) envStore.emplace_back("KELVARD_QUIET_LOG=1");
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2];
    if (::pipe(out) != 0) return;
    errFile_ = errDir_.path() / "stderr";
    const int errFd = ::open(errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (posix_spawn(&pid_, argStore[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(errFd);
    out_ = out[0];
  }
  RunningKelvard(const RunningKelvard&) = delete;
  RunningKelvard& operator=(const RunningKelvard&) = delete;
  ~RunningKelvard() {
    if (pid_ > 0 && !exitCode_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    CloseOutput();
  }

  bool started() const { return pid_ > 0; }

  // Reads standard output until a line that starts with prefix (true), the
  // end of the output or the time-out (false).
  bool WaitForLine(const std::string& prefix, std::chrono::seconds timeout = 120s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
        const std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        if (line.rfind(prefix, 0) == 0) return true;
      }
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, 200) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(out_, buffer, sizeof buffer);
      if (n <= 0) return false;
      pending_.append(buffer, static_cast<std::size_t>(n));
    }
    return false;
  }

  // Nobody reads the output any more, as when `| head -1` has had its line.
  void CloseOutput() {
    if (out_ >= 0) ::close(out_);
    out_ = -1;
  }

  void Signal(int signal) const { ::kill(pid_, signal); }

  // The exit status (128 + signal when killed); nullopt when the run did not
  // end in time, after which it is killed.
  std::optional<int> Wait(std::chrono::seconds timeout = 120s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      // Drained, so a run that writes on does not block on a full pipe.
      if (out_ >= 0) {
        pollfd p{out_, POLLIN, 0};
        char buffer[4096];
        if (::poll(&p, 1, 0) > 0 && ::read(out_, buffer, sizeof buffer) <= 0) CloseOutput();
      }
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return exitCode_;
      }
      std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
  }

  std::string Err() const { return platform::ReadFile(errFile_).value_or(""); }

 private:
  TempDir errDir_;
  fs::path errFile_;
  pid_t pid_ = -1;
  int out_ = -1;
  std::string pending_;
  std::optional<int> exitCode_;
};

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// A player's machine with a saved game in its data folder.
class HostileRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config_ = dir_.path() / "config.json";
    data_ = dir_.path() / "data";
    const auto first = RunKelvard({"--headless", "--data-dir", data_.string(), "--config", config_.string(), "--frames",
                                   "200"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
  }

  std::vector<std::string> Args(const fs::path& config, std::vector<std::string> more = {}) const {
    std::vector<std::string> args{"--headless", "--data-dir", data_.string(), "--config", config.string()};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  std::string Store() const { return platform::ReadFile(data_ / "settings.db").value_or(""); }

  // As a run that was killed leaves it; only an ending through the pause notice marks it clean again.
  void MarkUnclean() const {
    ASSERT_TRUE(platform::PlayerSettings::Open(data_ / "settings.db"));
    platform::PlayerSettings::SetInt("ExitGracefully", 0);
    platform::PlayerSettings::Save();
    platform::PlayerSettings::Close();
  }

  // Whether the last run ended through the pause notice, which marks the
  // ending clean as it saves.
  int ExitGracefully() const {
    EXPECT_TRUE(platform::PlayerSettings::Open(data_ / "settings.db"));
    const int clean = platform::PlayerSettings::GetInt("ExitGracefully", -1);
    platform::PlayerSettings::Close();
    return clean;
  }

  TempDir dir_;
  fs::path config_;
  fs::path data_;
};

TEST_F(HostileRunTest, NestedEndlessAndOverflowingConfigsAreOneLineAndTheSaveIsKept) {
  struct Case {
    const char* name;
    std::string text;  // empty: the path is used as it is
    fs::path path;
    const char* reason;
  };
  std::string cutOff;
  for (int i = 0; i < 200000; ++i) cutOff += "{\"a\":";
  const fs::path fifo = dir_.path() / "fifo.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::vector<Case> cases{
      {"nested 200,000 deep", cutOff, dir_.path() / "deep.json", "nested deeper than 16 levels"},
      {"nested and closed, no store keys", "{\"a\":" + std::string(20000, '[') + std::string(20000, ']') + "}",
       dir_.path() / "closed.json", "nested deeper than 16 levels"},
      {"a number past a double", R"({"x": 1e999})", dir_.path() / "number.json", "number out of range at byte 6"},
      {"endless", "", "/dev/zero", "not a regular file"},
      {"a FIFO nobody writes", "", fifo, "not a regular file"},
  };
  const std::string before = Store();
  ASSERT_FALSE(before.empty());
  for (const auto& c : cases) {
    if (!c.text.empty()) std::ofstream(c.path) << c.text;
    const auto run = RunKelvard(Args(c.path, {"--frames", "50"}));
    EXPECT_EQ(run.exitCode, 2) << c.name << ": " << run.err.substr(0, 300);
    const auto lines = LinesOf(run.err);
    ASSERT_EQ(lines.size(), 1u) << c.name << ": " << run.err.substr(0, 300);
    EXPECT_NE(lines[0].find(c.reason), std::string::npos) << c.name << ": " << lines[0];
    EXPECT_NE(lines[0].find(c.path.filename().string()), std::string::npos) << c.name << ": " << lines[0];
    EXPECT_EQ(Store(), before) << c.name << ": the saved game is left as it was";
    if (!c.text.empty()) {
      EXPECT_EQ(platform::ReadFile(c.path), c.text) << c.name << ": the config is left as it was";
    }
  }
}

TEST_F(HostileRunTest, BadOptionsAreOneLineWithoutLogsAndMakeNothing) {
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  };
  const fs::path longName = dir_.path() / std::string(300, 'a');
  const std::vector<Case> cases{
      {Args(config_, {"--frames", "0"}), "kelvard: --frames needs a whole number of frames, 1 or more (not 0)"},
      {Args(config_, {"--frames", "-1"}), "kelvard: --frames needs a whole number of frames, 1 or more (not -1)"},
      {Args(config_, {"--frames", "ten"}), "kelvard: --frames needs a whole number of frames, 1 or more (not ten)"},
      {{"--data-dir", "--headless", "--frames", "5"}, "kelvard: --data-dir needs a folder, not the option --headless"},
      {{"--headless", "--config", config_.string(), "--data-dir", longName.string(), "--frames", "5"},
       "File name too long"},
      {Args(config_, {"--scene", "Splash", "--frames", "5"}), "kelvard: --scene Splash: every run starts with Splash"},
      {Args(config_, {"--scene", "GameLoader", "--frames", "5"}), "kelvard: --scene GameLoader: every run starts"},
  };
  const std::string before = Store();
  for (const auto& c : cases) {
    RunningKelvard run(c.args, /*quietLog=*/false);
    ASSERT_TRUE(run.started());
    EXPECT_EQ(run.Wait(), 2) << c.reason;
    const auto lines = LinesOf(run.Err());
    ASSERT_EQ(lines.size(), 1u) << c.reason << ": " << run.Err();
    EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
  }
  EXPECT_FALSE(fs::exists("--headless")) << "no folder is named after an option";
  EXPECT_EQ(Store(), before);
}

TEST_F(HostileRunTest, AClosedOutputStopsTheTraceAndTheRunEndsWithItsSave) {
  MarkUnclean();
  RunningKelvard run(Args(config_, {"--frames", "300", "--trace"}), /*quietLog=*/true);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.WaitForLine("scene: Splash"));
  run.CloseOutput();  // `kelvard --trace | head -1`
  const auto exitCode = run.Wait();
  ASSERT_TRUE(exitCode.has_value());
  EXPECT_EQ(*exitCode, 0) << run.Err();
  EXPECT_EQ(ExitGracefully(), 1) << "the run went to the background and saved";
}

TEST_F(HostileRunTest, QuitSignalsEndAHeadlessRunAsAClosedWindowDoes) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    MarkUnclean();
    RunningKelvard run(Args(config_, {"--trace"}), /*quietLog=*/true);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.WaitForLine("scene: MainMenu")) << "signal " << signal;
    run.Signal(signal);
    const auto exitCode = run.Wait();
    ASSERT_TRUE(exitCode.has_value()) << "signal " << signal << ": the run did not end";
    EXPECT_EQ(*exitCode, 0) << "signal " << signal << ": " << run.Err();
    EXPECT_EQ(ExitGracefully(), 1) << "signal " << signal << ": the pause notice and the save";
  }
}

}  // namespace
}  // namespace kelvard::test
