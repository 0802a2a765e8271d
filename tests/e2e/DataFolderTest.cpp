// The data folder through the real executable: its keys travel with it, one
// copy of the game at a time, a store that cannot be written or is a link, a
// damaged store the player hears of, and kills at random moments.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>

#include "e2e/KelvardProcess.h"
#include "platform/crypto/Crypto.h"
#include "platform/json/Json.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/EncryptedSettings.h"
#include "platform/storage/PlayerSettings.h"
#include "support/TestEngine.h"

namespace kelvard::test {
namespace {

constexpr const char* kWrongKey = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// Any program, with the game's log left on so its lines can be read.
ProcessResult RunLogged(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {}) {
  return RunProgram(args, extraEnv, /*quietLog=*/false);
}

std::vector<std::string> ErrLines(const ProcessResult& r) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : r.err) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

unsigned ModeOf(const std::filesystem::path& file) {
  struct stat info {};
  return ::stat(file.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0u;
}

std::string Bytes(const std::filesystem::path& file) { return platform::ReadFile(file).value_or("<none>"); }

// A player's machine: a data folder and the settings file beside it.
class Folder {
 public:
  Folder() : data_(dir_.path() / "data"), config_(dir_.path() / "config.json") {}

  std::vector<std::string> Args(int frames, std::vector<std::string> more = {}) const {
    std::vector<std::string> args{KelvardBinary().string(), "--headless", "--data-dir", data_.string(),
                                  "--config", config_.string(), "--frames", std::to_string(frames), "--trace"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  ProcessResult Run(int frames, std::vector<std::string> env = {}) const { return RunLogged(Args(frames), env); }

  const std::filesystem::path& root() const { return dir_.path(); }
  const std::filesystem::path& data() const { return data_; }
  const std::filesystem::path& config() const { return config_; }
  std::filesystem::path store() const { return data_ / "settings.db"; }

 private:
  TempDir dir_;
  std::filesystem::path data_;
  std::filesystem::path config_;
};

// Lines of stderr, to check that a refusal is one line naming what it must.
void ExpectOneLineRefusal(const ProcessResult& r, const std::string& names) {
  EXPECT_NE(r.exitCode, 0);
  const auto lines = ErrLines(r);
  std::vector<std::string> game;
  for (const auto& l : lines) {
    if (l.rfind("kelvard: ", 0) == 0) game.push_back(l);
  }
  ASSERT_EQ(game.size(), 1u) << r.err;
  EXPECT_NE(game[0].find(names), std::string::npos) << game[0];
}

}  // namespace

TEST(DataFolder, ASaveResumesAfterItsSettingsFileIsLostAndAWrongKeyChangesNothing) {
  Folder folder;
  ASSERT_EQ(folder.Run(40).exitCode, 0);
  // The save of a life at home, under the keys the folder made for itself.
  {
    platform::PlayerSettings::Close();
    ASSERT_TRUE(platform::PlayerSettings::Open(folder.store()));
    const auto kept = platform::json::Parse(Bytes(folder.data() / "store-keys.json"));
    platform::EncryptedSettings::SetKeys(*platform::AesKeyFromHex(kept["storeKey"].get<std::string>()),
                                         *platform::AesKeyFromHex(kept["storeVerifyKey"].get<std::string>()));
    ASSERT_TRUE(platform::EncryptedSettings::SetString(
        "GameStateLocal",
        R"({"guid":"","careerData":{"money":80,"lastRegion":1},"playerData":{"playerState":1},)"
        R"("totalStats":{"gamesStarted":1},"characterData":{"id":1,"name":"Ulf","level":2,"isAlive":true}})"));
    platform::PlayerSettings::SetInt("ExitGracefully", 1);
    platform::PlayerSettings::Save();
    platform::PlayerSettings::Close();
    platform::EncryptedSettings::UseConfigKeys();
  }
  ASSERT_EQ(folder.Run(200).LinesWith("scene: ").back(), "scene: Home");

  std::filesystem::remove(folder.config());
  const auto resumed = folder.Run(200);
  ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
  EXPECT_EQ(resumed.LinesWith("scene: ").back(), "scene: Home") << "the same save, not a fresh one";

  const std::string before = Bytes(folder.store());
  for (const char* variable : {"KELVARD_STORE_KEY", "KELVARD_STORE_VERIFY_KEY"}) {
    const auto refused = folder.Run(40, {std::string(variable) + "=" + kWrongKey});
    ExpectOneLineRefusal(refused, folder.data().string());
    EXPECT_NE(refused.err.find(folder.config().string()), std::string::npos) << refused.err;
    EXPECT_EQ(refused.err.find(kWrongKey), std::string::npos) << "no key is ever shown";
    EXPECT_TRUE(refused.LinesWith("scene: ").empty()) << "the game never starts";
    EXPECT_EQ(Bytes(folder.store()), before) << variable;
  }
  EXPECT_EQ(folder.Run(200).LinesWith("scene: ").back(), "scene: Home") << "the right keys still read it";
}

TEST(DataFolder, ASecondCopyOnTheSameFolderIsRefused) {
  Folder folder;
  // The first copy (the folder's first session) runs on until it is killed;
  // its trace says when it holds the folder.
  auto args = folder.Args(10000000);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int outPipe[2];
  ASSERT_EQ(::pipe(outPipe), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_addclose(&actions, outPipe[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t first = 0;
  ASSERT_EQ(posix_spawn(&first, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(outPipe[1]);
  std::string seen;
  char c = 0;
  while (seen.find("scene: Splash") == std::string::npos && ::read(outPipe[0], &c, 1) == 1) seen += c;

  const auto second = folder.Run(40);
  // While it runs, the store's log and index are there, private from this first session on.
  const std::vector<unsigned> modes = {ModeOf(folder.data() / "settings.db-wal"),
                                       ModeOf(folder.data() / "settings.db-shm")};
  ::kill(first, SIGKILL);
  ::waitpid(first, nullptr, 0);
  ::close(outPipe[0]);
  ASSERT_NE(seen.find("scene: Splash"), std::string::npos);
  ExpectOneLineRefusal(second, "another Kelvard is using " + folder.data().string());
  EXPECT_EQ(modes, (std::vector<unsigned>{0600u, 0600u}));
  EXPECT_TRUE(second.LinesWith("scene: ").empty());

  // Once the first is gone, the folder is free again.
  EXPECT_EQ(folder.Run(40).exitCode, 0);
}

TEST(DataFolder, AStoreThatCannotBeWrittenIsAnUnusableFolder) {
  // Root may write any file, so a player without that right is played by an
  // unprivileged user (nobody) where the tests run as root.
  const bool root = ::geteuid() == 0;
  if (root && !std::filesystem::exists("/usr/bin/setpriv")) GTEST_SKIP() << "needs setpriv to run as another user";
  Folder folder;
  const uid_t nobody = 65534;
  auto asPlayer = [&](std::vector<std::string> args) {
    if (root) {
      args.insert(args.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
    }
    return RunLogged(args);
  };
  if (root) {
    // The build and the game's data must be reachable for that user; a checkout
    // under a private home folder is not, and then this case cannot be played.
    const auto reach = RunLogged({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--",
                                  "/usr/bin/test", "-x", KelvardBinary().string(), "-a", "-r",
                                  (ShippedDataRoot() / "Scenes" / "Splash.json").string()});
    if (reach.exitCode != 0) GTEST_SKIP() << "the build or the data folder is out of an unprivileged user's reach";
    ::chmod(folder.root().c_str(), 0755);
    std::filesystem::create_directories(folder.data());
    ASSERT_EQ(::chown(folder.root().c_str(), nobody, nobody), 0);
    ASSERT_EQ(::chown(folder.data().c_str(), nobody, nobody), 0);
  }
  const auto first = asPlayer(folder.Args(40));
  ASSERT_EQ(first.exitCode, 0) << first.err;

  struct Case {
    const char* name;
    mode_t mode;
    bool otherOwner;
  };
  const Case cases[] = {{"read-only", 0444, false}, {"another owner's", 0644, true}};
  for (const auto& c : cases) {
    if (c.otherOwner && !root) continue;  // only root can give a file away
    if (c.otherOwner) {
      ASSERT_EQ(::chown(folder.store().c_str(), 0, 0), 0);
    }
    ASSERT_EQ(::chmod(folder.store().c_str(), c.mode), 0);
    const std::string before = Bytes(folder.store());
    const auto refused = asPlayer(folder.Args(40));
    EXPECT_EQ(refused.exitCode, 2) << c.name << ": " << refused.err;
    ExpectOneLineRefusal(refused, folder.store().string());
    EXPECT_TRUE(refused.LinesWith("scene: ").empty()) << c.name;
    EXPECT_EQ(Bytes(folder.store()), before) << c.name;
    if (c.otherOwner) {
      ASSERT_EQ(::chown(folder.store().c_str(), nobody, nobody), 0);
    }
    ASSERT_EQ(::chmod(folder.store().c_str(), 0600), 0);
  }
}

TEST(DataFolder, FilesOfTheFolderAreNeverReachedThroughLinks) {
  Folder folder;
  ASSERT_EQ(folder.Run(40).exitCode, 0);
  // A store that is a link: refused, and what it points to is left alone.
  const auto elsewhere = folder.root() / "elsewhere.db";
  std::filesystem::rename(folder.store(), elsewhere);
  std::filesystem::create_symlink(elsewhere, folder.store());
  const std::string before = Bytes(elsewhere);
  const auto store = folder.Run(40);
  EXPECT_EQ(store.exitCode, 2);
  ExpectOneLineRefusal(store, "symbolic link");
  EXPECT_EQ(Bytes(elsewhere), before);
  std::filesystem::remove(folder.store());
  std::filesystem::rename(elsewhere, folder.store());

  // A settings file that is a link: refused, and its target's mode is not changed.
  const auto realConfig = folder.root() / "real-config.json";
  std::filesystem::rename(folder.config(), realConfig);
  ::chmod(realConfig.c_str(), 0644);
  std::filesystem::create_symlink(realConfig, folder.config());
  const auto config = folder.Run(40);
  ExpectOneLineRefusal(config, "symbolic link");
  struct stat info {};
  ASSERT_EQ(::stat(realConfig.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  std::filesystem::remove(folder.config());
  std::filesystem::rename(realConfig, folder.config());

}

TEST(DataFolder, ADamagedStoreIsKeptAndThePlayerIsTold) {
  Folder folder;
  ASSERT_EQ(folder.Run(40).exitCode, 0);
  ASSERT_TRUE(platform::WriteFileAtomic(folder.store(), std::string(8192, 'Z')));
  const auto told = folder.Run(200);
  ASSERT_EQ(told.exitCode, 0) << told.err;
  EXPECT_EQ(told.LinesWith("dialog: "), (std::vector<std::string>{"dialog: Your saved game could not be read"}));
  std::optional<std::string> kept;
  for (const auto& item : std::filesystem::directory_iterator(folder.data())) {
    const auto name = item.path().filename().string();
    if (name.rfind("settings.db.corrupt-", 0) == 0) kept = name;
  }
  ASSERT_TRUE(kept.has_value());
  EXPECT_NE(told.err.find(*kept), std::string::npos) << "the log names the kept file: " << told.err;
  EXPECT_EQ(Bytes(folder.data() / *kept), std::string(8192, 'Z'));
}

TEST(DataFolder, KillsAtRandomMomentsLoseNothing) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "the duels need the developer options";
  const auto script = std::filesystem::path(KELVARD_SOURCE_DATA_DIR).parent_path() / "scripts" / "kill-test";
  const auto result = RunLogged({"/usr/bin/env", "python3", script.string(), "--build", KELVARD_TEST_BINARY_DIR,
                                  "--startups", "3", "--duels", "1", "--seeds", "3"});
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_NE(result.out.find("kill-test: passed"), std::string::npos) << result.out;
}

}  // namespace kelvard::test
