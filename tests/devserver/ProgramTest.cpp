// The kelvard-dev-server program: its options, its start line, the admin
// endpoint it is steered through, and a clean stop on SIGTERM.

#include "DevServerFixture.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>
#include <vector>

// Handed to posix_spawn so that the program inherits the test's environment.
extern char** environ;

namespace kelvard::devserver::testing {
namespace {

const std::filesystem::path kProgram = std::filesystem::path(KELVARD_TEST_BINARY_DIR) / "tools" / "dev-server" /
                                       "kelvard-dev-server";

// The program with its standard output and error in files.
class Program {
 public:
  Program(const std::vector<std::string>& args, const std::filesystem::path& folder)
      : out_(folder / "out.txt"), err_(folder / "err.txt") {
    // Holds bare pointers into args and program, which both outlive the spawn call. The list has
    // to end with a null pointer.
    std::vector<char*> argv;
    std::string program = kProgram.string();
    argv.push_back(program.data());
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Sends descriptor 1 to a file, and the next line does so for 2. O_TRUNC empties them at each
    // start, so a later Program in the same folder does not show an earlier one's output.
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int spawned = posix_spawn(&pid_, kProgram.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number, and pid_ is not to be relied on after a failure; -1 is
    // what Started() and the destructor test for.
    if (spawned != 0) pid_ = -1;
  }
  ~Program() {
    // Covers a test that left early with the program still running: it is killed, then reaped so
    // that no zombie stays behind.
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // The exit status, waiting at most 20 s; -1 when it did not end.
  int Wait() {
    // 2000 tries 10 ms apart make the 20 s. WNOHANG lets waitpid return at once while the program
    // runs.
    for (int i = 0; i < 2000 && pid_ > 0; ++i) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        // Once reaped, the id may go to another process, so it is forgotten before the destructor
        // could signal it.
        pid_ = -1;
        // A death by signal is reported as a shell does: SIGKILL, 9, gives 137.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }
  // The address of the start line, waiting at most 20 s for it.
  std::string BaseUrl() const {
    for (int i = 0; i < 2000; ++i) {
      const std::string out = ReadText(out_);
      const auto at = out.find("listening on ");
      const auto end = out.find('\n', at);
      // Waits for the newline as well, because the file may be read while the line is half
      // written. 13 is the length of "listening on ".
      if (at != std::string::npos && end != std::string::npos) return out.substr(at + 13, end - at - 13);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
  }
  // Call only while the program runs: with pid_ at -1, kill would signal every process it is
  // permitted to.
  void Terminate() const { ::kill(pid_, SIGTERM); }
  bool Started() const { return pid_ > 0; }
  std::string Err() const { return ReadText(err_); }

 private:
  std::filesystem::path out_, err_;
  pid_t pid_ = -1;
};

class DevServerProgramTest : public DevServerTest {};

TEST_F(DevServerProgramTest, ItServesOnAFreePortIsSteeredByItsAdminEndpointAndStopsOnSigterm) {
  // The fixture's own server is not needed here; the program under test brings its own.
  server_.reset();
  const auto state = folder_ / "not-yet-made" / "program-state.json";  // the folder is made
  Program program({"--port", "0", "--state", state.string(), "--content", ShippedContent().string()}, folder_);
  ASSERT_TRUE(program.Started());
  const std::string base = program.BaseUrl();
  ASSERT_EQ(base.rfind("http://127.0.0.1:", 0), 0u) << program.Err();
  const int port = std::stoi(base.substr(17));

  httplib::Client client("127.0.0.1", port);
  const std::string key = Json::parse(ReadText(ShippedContent()))["apiKey"];
  const Reply created = From(client.Post("/accounts/prod/createAccount",
                                         Json{{"email", "leif@fjord.example"}, {"password", "Vinland-1000"}}.dump(),
                                         "application/json"));
  ASSERT_EQ(created.status, 200);
  EXPECT_TRUE(created.json().value("created", false));
  // The outbox is a file beside the state file, with ".outbox" added to its full name.
  EXPECT_NE(ReadText(state.string() + ".outbox").find("/accounts/prod/verify?"), std::string::npos);

  EXPECT_EQ(From(client.Post("/admin/fault?endpoint=promocodes&status=500", {{"x-api-key", key}}, "", "text/plain"))
                .status,
            200);
  EXPECT_EQ(From(client.Get("/game/prod/promocodes/HALLOFGOLD", {{"x-api-key", key}})).status, 500);

  program.Terminate();
  // Zero shows that the program handled the signal; dying of SIGTERM, 15, would give 143.
  EXPECT_EQ(program.Wait(), 0);
  const std::string log = program.Err();
  EXPECT_NE(log.find("POST prod/createAccount 200"), std::string::npos) << log;
  // The log names the request and its status but must not hold the password or the token.
  EXPECT_EQ(log.find("Vinland-1000"), std::string::npos);
  EXPECT_EQ(log.find(created.json().value("accessToken", "-")), std::string::npos);
}

TEST_F(DevServerProgramTest, BadStartsExitWithTheReason) {
  server_.reset();
  const std::string state = (folder_ / "s.json").string();
  const auto broken = folder_ / "broken-content.json";
  WriteText(broken, R"({"apiKey":"too-short"})");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string says;
  };
  // Status 2 stands for a bad command line and 1 for content that is refused. The first case
  // leaves out --port, and 70000 is above the highest port, 65535.
  const Case cases[] = {
      {{"--state", state, "--content", ShippedContent().string()}, 2, "usage"},
      {{"--port", "70000", "--state", state, "--content", ShippedContent().string()}, 2, "--port"},
      {{"--port", "0", "--state", state, "--content", ShippedContent().string(), "--what"}, 2, "--what"},
      {{"--port", "0", "--state", state, "--content", broken.string()}, 1, "apiKey"},
  };
  for (const Case& c : cases) {
    Program program(c.args, folder_);
    ASSERT_TRUE(program.Started());
    EXPECT_EQ(program.Wait(), c.status) << c.says;
    EXPECT_NE(program.Err().find(c.says), std::string::npos) << program.Err();
  }
}

}  // namespace
}  // namespace kelvard::devserver::testing
