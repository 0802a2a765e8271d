/*
 * Exercises the settings store through its static calls and, where those can't show enough, looks
 * at the SQLite file and its folder directly. The store is shared by the whole process, so the
 * fixture opens it in a fresh folder before each test and closes it afterwards. Reopening within a
 * test shows what reached the file. The crash tests fork a child that writes and then kills
 * itself, after which the parent opens the same file. The damage tests close the store, alter the
 * file and open it again while a LogRecord listens.
 */
#include "platform/storage/PlayerSettings.h"

#include "PlatformTestSupport.h"
#include "platform/os/Paths.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/SettingsDatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace platform {
namespace {

using testsupport::LogRecord;
using testsupport::ModeOf;
using testsupport::TempFolder;

class PlayerSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(PlayerSettings::Open(file_)); }
  // Runs before the fixture's members are destroyed, so the database is closed by the time its
  // folder is removed. Resetting the data folder keeps one test's choice from reaching the next.
  void TearDown() override {
    PlayerSettings::Close();
    Paths::SetDataDir({});
  }
  void Reopen() {
    PlayerSettings::Close();
    ASSERT_TRUE(PlayerSettings::Open(file_));
  }
  // Matches on the prefix alone, so tests depend on how many copies exist and not on their exact
  // names.
  std::vector<std::filesystem::path> CorruptCopies() const {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
      if (e.path().filename().string().starts_with("settings.db.corrupt-")) out.push_back(e.path());
    }
    return out;
  }

  TempFolder dir_;
  // Must stay below dir_: members are initialised in declaration order, and this one is built from
  // dir_.
  std::filesystem::path file_ = dir_ / "settings.db";
};

TEST_F(PlayerSettingsTest, MissingKeysGiveTheDefault) {
  EXPECT_EQ(PlayerSettings::GetInt("absent"), 0);
  EXPECT_EQ(PlayerSettings::GetInt("absent", 7), 7);
  EXPECT_EQ(PlayerSettings::GetFloat("absent", 1.5f), 1.5f);
  EXPECT_EQ(PlayerSettings::GetString("absent", "none"), "none");
  EXPECT_FALSE(PlayerSettings::HasKey("absent"));
}

TEST_F(PlayerSettingsTest, ValuesRoundTripAtTheirLimits) {
  const int ints[] = {0, 1, -1, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
  for (int v : ints) {
    PlayerSettings::SetInt("i", v);
    // The default 42 is not among the values, so a lost write can't pass for a stored one.
    EXPECT_EQ(PlayerSettings::GetInt("i", 42), v);
  }
  // The comparison is exact, so 0.1f has to come back as the same float. 1e-40f lies below the
  // smallest normal float, about 1.18e-38, and would become 0 if subnormals were flushed.
  const float floats[] = {0.0f, 0.1f, -3.75f, 1e-40f, std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
  for (float v : floats) {
    PlayerSettings::SetFloat("f", v);
    EXPECT_EQ(PlayerSettings::GetFloat("f", 42.0f), v);
  }
  PlayerSettings::SetFloat("f", -0.0f);
  // -0.0f equals 0.0f, so EXPECT_EQ would miss a lost sign.
  EXPECT_TRUE(std::signbit(PlayerSettings::GetFloat("f", 1.0f)));
  PlayerSettings::SetFloat("f", std::numeric_limits<float>::quiet_NaN());
  // NaN is unequal even to itself, hence isnan. SQLite turns a NaN bound as a double into NULL,
  // which makes this value easy to lose.
  EXPECT_TRUE(std::isnan(PlayerSettings::GetFloat("f", 1.0f)));
  EXPECT_TRUE(PlayerSettings::HasKey("f"));

  // The length 10 counts the embedded null (3 + 1 + 6); without it the string would end at "nul".
  // The empty string is read with a non-empty default, so it can be told from a missing key.
  const std::string strings[] = {"", "Ragnhild", "ÆØÅ þorn ᚠᚢᚦ", std::string("nul\0inside", 10), std::string(100000, 'x')};
  for (const auto& v : strings) {
    PlayerSettings::SetString("s", v);
    EXPECT_EQ(PlayerSettings::GetString("s", "default"), v);
  }
}

// A write replaces the kind along with the value, and a read of another kind gets the default
// without conversion: the string "12" is not read as the int 12, nor the int 5 as 5.0f.
TEST_F(PlayerSettingsTest, AKeyHoldsOneKind) {
  PlayerSettings::SetInt("k", 5);
  EXPECT_EQ(PlayerSettings::GetFloat("k", -1.0f), -1.0f);
  EXPECT_EQ(PlayerSettings::GetString("k", "d"), "d");
  PlayerSettings::SetString("k", "12");
  EXPECT_EQ(PlayerSettings::GetInt("k", -1), -1);
  EXPECT_EQ(PlayerSettings::GetString("k"), "12");
  PlayerSettings::SetFloat("k", 2.5f);
  EXPECT_EQ(PlayerSettings::GetInt("k", -1), -1);
  EXPECT_EQ(PlayerSettings::GetString("k", "d"), "d");
  EXPECT_EQ(PlayerSettings::GetFloat("k"), 2.5f);
}

TEST_F(PlayerSettingsTest, ValuesSurviveReopen) {
  PlayerSettings::SetInt("money", 1200);
  PlayerSettings::SetFloat("volume", 0.75f);
  PlayerSettings::SetString("name", "Eyvind");
  Reopen();
  EXPECT_EQ(PlayerSettings::GetInt("money"), 1200);
  EXPECT_EQ(PlayerSettings::GetFloat("volume"), 0.75f);
  EXPECT_EQ(PlayerSettings::GetString("name"), "Eyvind");
  // Save is first called here, so the reopen above has already shown that values persist without
  // it.
  PlayerSettings::Save();
  Reopen();
  EXPECT_EQ(PlayerSettings::GetInt("money"), 1200);
}

TEST_F(PlayerSettingsTest, ACommittedWriteSurvivesACrash) {
  PlayerSettings::SetInt("before", 1);
  // An SQLite connection must not be carried across fork, so the store is closed first and each
  // process opens its own.
  PlayerSettings::Close();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // SIGKILL can't be caught, so no destructor, exit handler or Close runs in the child. Whatever
  // the parent finds must have left the process during the setters themselves.
  if (child == 0) {
    PlayerSettings::Open(file_);
    PlayerSettings::SetInt("written", 99);
    PlayerSettings::SetString("last", "words");
    ::raise(SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_TRUE(PlayerSettings::Open(file_));
  EXPECT_EQ(PlayerSettings::GetInt("before"), 1);
  EXPECT_EQ(PlayerSettings::GetInt("written"), 99);
  EXPECT_EQ(PlayerSettings::GetString("last"), "words");
}

TEST_F(PlayerSettingsTest, BackgroundWritesAreReadAtOnceAndOnDiskOnceSaved) {
  const PlayerSettings::IntSetting values[] = {{"deaths", 3}, {"best", 120}};
  PlayerSettings::Close();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PlayerSettings::Open(file_);
    PlayerSettings::SetIntsInBackground(values);
    // Read before Save, while the values may still be waiting to be written. A waiting int keeps
    // its kind too: "best" read as a string or a float gives the default.
    const bool seen = PlayerSettings::GetInt("deaths") == 3 && PlayerSettings::HasKey("best") &&
                      PlayerSettings::GetString("best", "none") == "none" && PlayerSettings::GetFloat("best", 2.f) == 2.f;
    PlayerSettings::Save();
    // A failed expectation in the child would not reach the parent's test result, so the outcome
    // travels in the way the child ends: exit code 2 makes WIFSIGNALED false, and success goes on
    // to the SIGKILL.
    if (!seen) ::_exit(2);
    ::raise(SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the values were not readable before their commit";
  ASSERT_TRUE(PlayerSettings::Open(file_));
  EXPECT_EQ(PlayerSettings::GetInt("deaths"), 3);
  EXPECT_EQ(PlayerSettings::GetInt("best"), 120);
}

TEST_F(PlayerSettingsTest, TheLastWriteOfAKeyWinsWhicheverWayItWent) {
  using Step = std::function<void()>;
  // Builds a step without running it. The int is captured by value because the step outlives this
  // call.
  const auto later = [](int v) {
    return [v] {
      const PlayerSettings::IntSetting value{"k", v};
      PlayerSettings::SetIntsInBackground({&value, 1});
    };
  };
  const auto now = [](int v) { return [v] { PlayerSettings::SetInt("k", v); }; };
  const struct {
    const char* name;
    std::vector<Step> steps;
    // Empty when the key must be gone. value_or(-1) then equals the default passed to GetInt, so
    // the same two checks serve both outcomes.
    std::optional<int> kept;
  } cases[] = {
      {"background, then plain", {later(1), now(2)}, 2},
      {"plain, then background", {now(1), later(2)}, 2},
      {"background twice", {later(1), later(2)}, 2},
      {"background, then deleted", {later(1), [] { PlayerSettings::DeleteKey("k"); }}, std::nullopt},
      {"background, then all deleted", {later(1), [] { PlayerSettings::DeleteAll(); }}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share the key "k", so what the previous one left must go first.
    PlayerSettings::DeleteAll();
    for (const auto& step : c.steps) step();
    EXPECT_EQ(PlayerSettings::HasKey("k"), c.kept.has_value());
    EXPECT_EQ(PlayerSettings::GetInt("k", -1), c.kept.value_or(-1));
    // Catches a background write that reaches the file too late: in the first case a delayed 1
    // would replace the 2 and show up only now.
    Reopen();
    EXPECT_EQ(PlayerSettings::HasKey("k"), c.kept.has_value()) << "after reopening";
    EXPECT_EQ(PlayerSettings::GetInt("k", -1), c.kept.value_or(-1)) << "after reopening";
  }
}

TEST_F(PlayerSettingsTest, ABackgroundBatchIsStoredWholeOrNotAtAll) {
  PlayerSettings::SetInt("fine", 1);
  {
    // A second connection plants a trigger that aborts the insert of one chosen key, which makes a
    // batch fail on demand.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER refuse BEFORE INSERT ON player_settings WHEN NEW.key = 'refused' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  LogRecord log;
  // "fine" already holds 1 and comes before the refused key, so reading 1 afterwards, not 2, shows
  // that its update was not kept on its own.
  const PlayerSettings::IntSetting batch[] = {{"fine", 2}, {"refused", 3}};
  PlayerSettings::SetIntsInBackground(batch);
  // The checks below are about the outcome of the batch, so it must be carried out before they
  // read.
  PlayerSettings::Flush();
  EXPECT_TRUE(log.AnyContains("refused"));
  EXPECT_EQ(PlayerSettings::GetInt("fine"), 1) << "the whole batch failed";
  EXPECT_FALSE(PlayerSettings::HasKey("refused"));
  PlayerSettings::SetInt("later", 4);
  Reopen();
  EXPECT_EQ(PlayerSettings::GetInt("later"), 4) << "the failed batch left no transaction open";
}

TEST_F(PlayerSettingsTest, DeleteKeyAndDeleteAll) {
  PlayerSettings::SetInt("a", 1);
  PlayerSettings::SetString("b", "2");
  PlayerSettings::DeleteKey("a");
  // Deleting a key that was never set must do nothing, which the later check of "b" confirms.
  PlayerSettings::DeleteKey("never-set");
  EXPECT_FALSE(PlayerSettings::HasKey("a"));
  EXPECT_EQ(PlayerSettings::GetInt("a", -1), -1);
  EXPECT_TRUE(PlayerSettings::HasKey("b"));
  PlayerSettings::SetFloat("c", 3.0f);
  PlayerSettings::DeleteAll();
  EXPECT_FALSE(PlayerSettings::HasKey("b"));
  EXPECT_FALSE(PlayerSettings::HasKey("c"));
  Reopen();
  EXPECT_FALSE(PlayerSettings::HasKey("b"));
  PlayerSettings::SetInt("after", 1);
  EXPECT_EQ(PlayerSettings::GetInt("after"), 1);
}

TEST_F(PlayerSettingsTest, KeysAndValuesAreDataNotSql) {
  // Covers quotes, a parameter marker, an empty key and an embedded null. They are all written
  // before the first is read, so two keys that collided would show as a wrong value.
  const std::string keys[] = {"'; DROP TABLE player_settings; --", "a\"b", "?1", "", "名前", std::string("k\0z", 3)};
  for (const auto& key : keys) PlayerSettings::SetString(key, "v:" + key);
  for (const auto& key : keys) {
    EXPECT_TRUE(PlayerSettings::HasKey(key)) << key;
    EXPECT_EQ(PlayerSettings::GetString(key), "v:" + key);
  }
  // The last key is three bytes long. Had it been cut at its null, it would have been stored as
  // "k".
  EXPECT_FALSE(PlayerSettings::HasKey("k"));
  PlayerSettings::SetString("x", "'); DELETE FROM player_settings; --");
  EXPECT_EQ(PlayerSettings::GetString("x"), "'); DELETE FROM player_settings; --");
  EXPECT_TRUE(PlayerSettings::HasKey("a\"b"));
}

TEST_F(PlayerSettingsTest, FileIsPrivateAndLogged) {
  PlayerSettings::SetInt("x", 1);
  EXPECT_EQ(ModeOf(file_), 0600u);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  std::string mode;
  sqlite3_exec(
      db, "PRAGMA journal_mode",
      [](void* out, int, char** values, char**) {
        *static_cast<std::string*>(out) = values[0] ? values[0] : "";
        return 0;
      },
      &mode, nullptr);
  sqlite3_close(db);
  EXPECT_EQ(mode, "wal");
}

TEST_F(PlayerSettingsTest, TheStoreAndItsLogArePrivateFromTheFirstSession) {
  PlayerSettings::Close();
  // Under 022 a file created with 0666 ends up as 0644, so a result of 0600 has to come from the
  // store and not from a strict umask inherited by the test run.
  const mode_t previous = ::umask(022);
  TempFolder fresh;
  const auto file = fresh / "settings.db";
  ASSERT_TRUE(PlayerSettings::Open(file));
  PlayerSettings::SetInt("x", 1);
  // Checked while the store is open, since SQLite normally deletes the -wal and -shm files when
  // the last connection closes.
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const auto part = std::filesystem::path(file.string() + suffix);
    ASSERT_TRUE(std::filesystem::exists(part)) << part;
    EXPECT_EQ(ModeOf(part), 0600u) << part;
  }
  PlayerSettings::Close();
  // The umask can only be read by setting it, so this one call restores the earlier value and
  // returns the one in force after Open and Close.
  EXPECT_EQ(::umask(previous), 022u) << "the umask of the process is given back";
  ASSERT_TRUE(PlayerSettings::Open(file_));
}

TEST_F(PlayerSettingsTest, ADatabaseThatIsALinkIsNotFollowed) {
  PlayerSettings::SetInt("kept", 1);
  PlayerSettings::Close();
  const auto real = dir_ / "real.db";
  std::filesystem::rename(file_, real);
  // The whole content is kept for comparison, to show that the refused Open wrote nothing through
  // the link.
  const std::string before = ReadFile(real).value();
  std::filesystem::create_symlink(real, file_);
  LogRecord log;
  EXPECT_FALSE(PlayerSettings::Open(file_));
  EXPECT_TRUE(log.AnyContains("symbolic link"));
  EXPECT_EQ(ReadFile(real).value(), before);
  EXPECT_TRUE(std::filesystem::is_symlink(file_)) << "not moved aside as if damaged";
  EXPECT_TRUE(CorruptCopies().empty());
  // Removes the link and not its target, so the next Open finds no file at this path and starts a
  // new one.
  std::filesystem::remove(file_);
  ASSERT_TRUE(PlayerSettings::Open(file_));
}

TEST_F(PlayerSettingsTest, DamagedFileIsKeptAsideAndReplaced) {
  PlayerSettings::Close();
  // Lacks the SQLite header from the first byte, so this is not a database at all.
  const std::string garbage(8192, 'Z');
  ASSERT_TRUE(WriteFileAtomic(file_, garbage));
  LogRecord log;
  ASSERT_TRUE(PlayerSettings::Open(file_));
  ASSERT_FALSE(log.Errors().empty());
  EXPECT_TRUE(log.AnyContains("damaged"));

  const auto copies = CorruptCopies();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(ReadFile(copies[0]), garbage);
  // Handed out once, for the game to tell the player.
  EXPECT_EQ(PlayerSettings::TakeDamagedCopy(), copies[0]);
  EXPECT_EQ(PlayerSettings::TakeDamagedCopy(), std::nullopt);

  PlayerSettings::SetInt("fresh", 3);
  Reopen();
  EXPECT_EQ(PlayerSettings::GetInt("fresh"), 3);
}

TEST_F(PlayerSettingsTest, ForeignDatabaseIsKeptAsideAndReplaced) {
  PlayerSettings::Close();
  std::filesystem::remove(file_);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
  // A sound SQLite file whose table has the expected name but other columns. SQLite opens it
  // without complaint, so the mismatch shows only when the table's columns are used or inspected.
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE player_settings (id INTEGER); INSERT INTO player_settings VALUES (1);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  LogRecord log;
  ASSERT_TRUE(PlayerSettings::Open(file_));
  EXPECT_FALSE(log.Errors().empty());
  EXPECT_EQ(CorruptCopies().size(), 1u);
  PlayerSettings::SetString("k", "v");
  EXPECT_EQ(PlayerSettings::GetString("k"), "v");
}

TEST_F(PlayerSettingsTest, DamagedPagesAreKeptAsideAndReplaced) {
  PlayerSettings::SetInt("old", 1);
  PlayerSettings::Close();
  // Damage the b-tree pages behind a valid header.
  std::string bytes = ReadFile(file_).value();
  ASSERT_GE(bytes.size(), 4096u);
  // The header takes up bytes 0 to 99, so starting at 100 leaves it intact. Unlike the file of 'Z'
  // bytes, this one still looks like a database until its pages are read.
  for (size_t i = 100; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5);
  ASSERT_TRUE(WriteFileAtomic(file_, bytes));

  LogRecord log;
  ASSERT_TRUE(PlayerSettings::Open(file_));
  EXPECT_FALSE(log.Errors().empty());
  EXPECT_EQ(CorruptCopies().size(), 1u);
  EXPECT_EQ(PlayerSettings::GetInt("old", -1), -1);
  PlayerSettings::SetInt("new", 2);
  EXPECT_EQ(PlayerSettings::GetInt("new"), 2);
}

TEST_F(PlayerSettingsTest, UnopenableFileKeepsSettingsInMemory) {
  // A regular file can't have children, so the path below it can't be created whatever rights the
  // test runs with, even as root.
  ASSERT_TRUE(WriteFileAtomic(dir_ / "blocker", "x"));
  LogRecord log;
  // Called while file_ is still open. The failure doesn't fall back to that database: the store
  // goes on in memory and file() reports so.
  EXPECT_FALSE(PlayerSettings::Open(dir_ / "blocker" / "settings.db"));
  EXPECT_FALSE(log.Errors().empty());
  PlayerSettings::SetInt("session", 4);
  EXPECT_EQ(PlayerSettings::GetInt("session"), 4);
  EXPECT_EQ(SettingsDatabase::Instance().file(), ":memory:");
}

TEST_F(PlayerSettingsTest, OpensTheUserDataFolderOnFirstUse) {
  PlayerSettings::Close();
  Paths::SetDataDir(dir_ / "user");
  // No Open comes before this write; the write itself opens the store in the folder just set.
  PlayerSettings::SetInt("lazy", 8);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "user" / "settings.db"));
  EXPECT_EQ(SettingsDatabase::Instance().file(), dir_ / "user" / "settings.db");
  PlayerSettings::Close();
  // The store was closed again, so this read has to open it by itself and fetch the 8 from the
  // file.
  EXPECT_EQ(PlayerSettings::GetInt("lazy"), 8);
}

}  // namespace
}  // namespace platform
