/*
 * Keeps one SQLite connection and a cache of prepared statements behind a mutex, and runs the SQL
 * that callers hand in with their bound values. Run and RunInOneCommit take the lock and go
 * through WithRetryOnDamageLocked, which opens the default file if nothing is open; Execute then
 * steps a statement obtained from Prepared. A result code that means damage closes the connection,
 * renames the file aside and repeats the work on a fresh one. When a file cannot be used, an
 * in-memory database takes its place. The private helpers do not lock for themselves: mutex_ is
 * not recursive, so their callers must hold it.
 */
#include "platform/storage/SettingsDatabase.h"

#include "platform/engine/Log.h"
#include "platform/os/Paths.h"
#include "platform/storage/AtomicFile.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <utility>

namespace platform {
namespace {

constexpr const char* kInMemory = ":memory:";
constexpr int kBusyTimeoutMs = 5000;

// The value column of player_settings has no declared type, so each value keeps the storage class
// it was bound with and Type can report it later. IF NOT EXISTS lets TryOpen run this on every
// open.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS player_settings ("
    "  key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS encrypted_settings ("
    "  name TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL) WITHOUT ROWID;";

// A file that holds other tables under our names is not ours to write into.
constexpr const char* kSchemaChecks[] = {
    "SELECT key, kind, value FROM player_settings LIMIT 0",
    "SELECT name, value FROM encrypted_settings LIMIT 0",
};

// Extended result codes carry the primary code in their low byte: SQLITE_CORRUPT_INDEX is 779, and
// 779 & 0xFF is 11, SQLITE_CORRUPT.
bool IsDamage(int rc) {
  const int primary = rc & 0xFF;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}


// Files made while it lives are private from their first byte: the database
// and, through it, its write-ahead log and shared-memory index, which SQLite
// creates with the database's own mode.
class PrivateFileMode {
 public:
  // The mask clears the group and other bits of whatever mode is asked for, so 0644 becomes 0600.
  PrivateFileMode() : previous_(::umask(077)) {}
  PrivateFileMode(const PrivateFileMode&) = delete;
  PrivateFileMode& operator=(const PrivateFileMode&) = delete;
  ~PrivateFileMode() { ::umask(previous_); }

 private:
  mode_t previous_;
};

// Appends to the whole name instead of replacing the extension, because SQLite names its
// companions that way: "settings.db" gives "settings.db-wal".
std::filesystem::path WithSuffix(const std::filesystem::path& file, std::string_view suffix) {
  return std::filesystem::path(file.string() + std::string(suffix));
}

}  // namespace

// ---- Statement ---------------------------------------------------------------

void SettingsDatabase::Statement::Bind(int index, int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
// SQLite counts parameters from 1, while the result columns read below count from 0.
void SettingsDatabase::Statement::Bind(int index, double value) { sqlite3_bind_double(stmt_, index, value); }
void SettingsDatabase::Statement::BindText(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes now. The view may point at a temporary of the
  // binder, which is gone by the time Execute steps the statement.
  sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}
void SettingsDatabase::Statement::BindBlob(int index, std::string_view bytes) {
  sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
}
void SettingsDatabase::Statement::BindNull(int index) { sqlite3_bind_null(stmt_, index); }

// Ask for the type before reading the column: a read that converts the value leaves SQLite's
// answer undefined.
SettingsDatabase::ValueType SettingsDatabase::Statement::Type(int column) const {
  switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER: return ValueType::Integer;
    case SQLITE_FLOAT: return ValueType::Real;
    case SQLITE_TEXT: return ValueType::Text;
    case SQLITE_BLOB: return ValueType::Blob;
    default: return ValueType::Null;
  }
}

int64_t SettingsDatabase::Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }
double SettingsDatabase::Statement::Real(int column) const { return sqlite3_column_double(stmt_, column); }

std::string SettingsDatabase::Statement::Text(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  // The size is asked for after the text, so that it counts the bytes of the UTF-8 form. Using it
  // instead of the terminator keeps embedded zero bytes.
  const int size = sqlite3_column_bytes(stmt_, column);
  return text != nullptr ? std::string(text, static_cast<size_t>(size)) : std::string();
}

std::string SettingsDatabase::Statement::Blob(int column) const {
  const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
  const int size = sqlite3_column_bytes(stmt_, column);
  // SQLite gives a null pointer for a zero-length blob as well as for NULL; both come back empty,
  // and only Type tells them apart.
  return data != nullptr ? std::string(data, static_cast<size_t>(size)) : std::string();
}

// ---- SettingsDatabase --------------------------------------------------------

void SettingsDatabase::ConnectionCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }
void SettingsDatabase::StatementFinalizer::operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }

SettingsDatabase& SettingsDatabase::Instance() {
  static SettingsDatabase database;
  return database;
}

SettingsDatabase::SettingsDatabase() = default;

// Takes no lock, so no other thread may still be using the object.
SettingsDatabase::~SettingsDatabase() { CloseLocked(); }

bool SettingsDatabase::Open(const std::filesystem::path& file) {
  std::lock_guard lock(mutex_);
  if (OpenLocked(file)) return true;
  // Quietly falling back to another file would split the player's settings.
  Debug::LogError("settings will not be kept after this session");
  // With a database in place, later calls work in memory and EnsureOpenLocked does not turn to the
  // default file.
  OpenInMemory();
  return false;
}

void SettingsDatabase::Close() {
  std::lock_guard lock(mutex_);
  CloseLocked();
}

void SettingsDatabase::CloseUntouched() {
  std::lock_guard lock(mutex_);
  // Has to be set before the close: the last connection to leave a database in write-ahead mode
  // otherwise folds the log into the file and deletes it.
  if (db_) sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  CloseLocked();
}

std::filesystem::path SettingsDatabase::file() const {
  std::lock_guard lock(mutex_);
  return file_;
}

void SettingsDatabase::CloseLocked() {
  // Statements go before their connection. sqlite3_close_v2 keeps a connection alive while
  // statements remain, and the file would stay open during a later rename.
  statements_.clear();
  db_.reset();
  file_.clear();
}

bool SettingsDatabase::OpenLocked(const std::filesystem::path& file) {
  CloseLocked();
  if (file.empty()) {
    Debug::LogError("settings database: no file given");
    return false;
  }
  if (file.has_parent_path()) {
    if (auto problem = Paths::CreatePrivateFolder(file.parent_path())) {
      Debug::LogError("settings database: " + *problem);
      return false;
    }
  }
  // A second round happens only after a damaged file was moved aside, and then starts with no
  // file. Damage found again in that round is reported as a failure, so this cannot loop.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string problem;
    const OpenResult result = TryOpen(file, problem);
    if (result == OpenResult::Ok) {
      file_ = file;
      return true;
    }
    CloseLocked();
    if (result == OpenResult::Damaged && attempt == 0 && MoveAside(file)) continue;
    Debug::LogError("settings database " + file.string() + ": " + problem);
    return false;
  }
  return false;
}

SettingsDatabase::OpenResult SettingsDatabase::TryOpen(const std::filesystem::path& file, std::string& problem) {
  if (file != kInMemory) {
    struct stat info {};
    // lstat looks at the link itself, not its target. A missing file passes, since the open below
    // creates it.
    if (::lstat(file.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
      problem = "is a symbolic link; it is not followed";
      return OpenResult::Failed;
    }
  }
  const PrivateFileMode privateFiles;
  sqlite3* raw = nullptr;
  // NOMUTEX turns off SQLite's own locking of the connection, which is why every use of db_ has to
  // happen under mutex_.
  int rc = sqlite3_open_v2(file.c_str(), &raw,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                           nullptr);
  // Owned before rc is looked at, because a failed open usually still returns a handle that must
  // be closed. It is null when SQLite could not allocate one, hence sqlite3_errstr below.
  db_.reset(raw);
  if (rc != SQLITE_OK) {
    problem = raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    return IsDamage(rc) ? OpenResult::Damaged : OpenResult::Failed;
  }
  // SQLite quietly opens a file it may not write read-only; every save would then fail.
  if (sqlite3_db_readonly(raw, "main") == 1) {
    problem = "cannot be written";
    return OpenResult::Failed;
  }
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);

  // Leaves its result in rc, so the IsDamage tests after a failed call judge the statement that
  // failed.
  auto exec = [&](const char* sql) {
    rc = sqlite3_exec(raw, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) problem = sqlite3_errmsg(raw);
    return rc == SQLITE_OK;
  };
  // With the write-ahead log and a full sync on every commit, a write that
  // returned survives a crash or a power cut.
  if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=FULL")) {
    return IsDamage(rc) ? OpenResult::Damaged : OpenResult::Failed;
  }

  std::string verdict;
  rc = sqlite3_exec(
      raw, "PRAGMA quick_check",
      [](void* out, int columns, char** values, char**) {
        // The check gives one row "ok", or a row for each problem found; the first is kept.
        // Problems arrive as rows with SQLITE_OK, so the verdict is tested apart from rc.
        if (columns > 0 && values[0] != nullptr && static_cast<std::string*>(out)->empty()) {
          *static_cast<std::string*>(out) = values[0];
        }
        return 0;
      },
      &verdict, nullptr);
  if (rc != SQLITE_OK) {
    problem = sqlite3_errmsg(raw);
    return IsDamage(rc) ? OpenResult::Damaged : OpenResult::Failed;
  }
  if (verdict != "ok") {
    problem = "damaged (" + verdict + ")";
    return OpenResult::Damaged;
  }

  if (!exec(kSchema)) return IsDamage(rc) ? OpenResult::Damaged : OpenResult::Failed;
  for (const char* check : kSchemaChecks) {
    // LIMIT 0 reads no rows, but preparing the query still fails when a column is missing. A
    // foreign player_settings table without "kind" gets past CREATE TABLE IF NOT EXISTS and is
    // caught here, then moved aside as damaged.
    if (!exec(check)) {
      problem = "not a settings database (" + problem + ")";
      return OpenResult::Damaged;
    }
  }
  // The umask affects new files only; one that already existed may have a wider mode.
  if (file != kInMemory) ::chmod(file.c_str(), 0600);
  return OpenResult::Ok;
}

void SettingsDatabase::OpenInMemory() {
  std::string problem;
  if (TryOpen(kInMemory, problem) == OpenResult::Ok) {
    file_ = kInMemory;
  } else {
    CloseLocked();
    Debug::LogError("settings database: cannot open even in memory: " + problem);
  }
}

bool SettingsDatabase::EnsureOpenLocked() {
  // The in-memory fallback counts as open too, so the default file is not tried again until Close
  // or Open.
  if (db_) return true;
  if (OpenLocked(Paths::DataDir() / "settings.db")) return true;
  Debug::LogError("settings will not be kept after this session");
  OpenInMemory();
  return db_ != nullptr;
}

bool SettingsDatabase::MoveAside(const std::filesystem::path& file) {
  const std::string stamp = UtcFileStamp();
  std::filesystem::path aside = WithSuffix(file, ".corrupt-" + stamp);
  std::error_code ec;
  // rename would replace an existing file, so a free name is sought first: the plain stamp, then
  // the stamp with "-2", "-3" and so on.
  for (int n = 2; std::filesystem::exists(aside, ec); ++n) {
    aside = WithSuffix(file, ".corrupt-" + stamp + "-" + std::to_string(n));
  }
  if (::rename(file.c_str(), aside.c_str()) != 0) {
    Debug::LogError("settings database " + file.string() + " is damaged and cannot be moved aside: " +
                    std::strerror(errno));
    return false;
  }
  // The log and index of the damaged file must not be applied to the new one.
  for (const char* companion : {"-wal", "-journal"}) {
    const auto from = WithSuffix(file, companion);
    // The log follows the copy under its new name, so SQLite can still find it beside the copy.
    // The "-shm" index is only deleted, as SQLite rebuilds it from the log.
    if (std::filesystem::exists(from, ec)) ::rename(from.c_str(), WithSuffix(aside, companion).c_str());
  }
  std::filesystem::remove(WithSuffix(file, "-shm"), ec);
  Debug::LogError("settings database " + file.string() + " was damaged; kept as " + aside.filename().string() +
                  " and started afresh");
  damagedCopy_ = aside;
  return true;
}

// The SQL text is the cache key. The statement returned belongs to statements_ and is valid until
// CloseLocked, so it must not be finalized by the caller.
sqlite3_stmt* SettingsDatabase::Prepared(std::string_view sql, int& rc) {
  const std::string key(sql);
  if (auto it = statements_.find(key); it != statements_.end()) {
    rc = SQLITE_OK;
    return it->second.get();
  }
  sqlite3_stmt* stmt = nullptr;
  rc = sqlite3_prepare_v3(db_.get(), key.c_str(), static_cast<int>(key.size() + 1), SQLITE_PREPARE_PERSISTENT, &stmt,
                          nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return nullptr;
  }
  statements_.emplace(key, std::unique_ptr<sqlite3_stmt, StatementFinalizer>(stmt));
  return stmt;
}

int SettingsDatabase::Execute(std::string_view sql, const Binder& bind, const RowReader& onRow) {
  int rc = SQLITE_OK;
  sqlite3_stmt* stmt = Prepared(sql, rc);
  if (stmt == nullptr) return rc;
  // Runs on every way out, including a throwing callback. A statement left unreset would keep its
  // transaction open and refuse new bindings; clearing makes a parameter that is not bound next
  // time NULL instead of its former value.
  struct ResetOnExit {
    sqlite3_stmt* stmt;
    ~ResetOnExit() {
      sqlite3_reset(stmt);
      sqlite3_clear_bindings(stmt);
    }
  } reset{stmt};

  Statement statement(stmt);
  if (bind) bind(statement);
  for (;;) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      if (onRow) onRow(statement);
      continue;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }
}

// Both callbacks run with mutex_ held, so they must not call back into this database. If damage
// shows up midway, the statement starts over and onRow may already have received rows from the
// first attempt.
bool SettingsDatabase::Run(std::string_view sql, const Binder& bind, const RowReader& onRow) {
  std::lock_guard lock(mutex_);
  return WithRetryOnDamageLocked([&] { return Execute(sql, bind, onRow); });
}

bool SettingsDatabase::RunInOneCommit(std::string_view sql, const std::vector<Binder>& binds) {
  // Returns before the lock, so an empty batch neither opens a database nor commits.
  if (binds.empty()) return true;
  std::lock_guard lock(mutex_);
  return WithRetryOnDamageLocked([&] {
    // IMMEDIATE takes the write lock up front, so waiting for another writer happens before any
    // row is written. If the second of three binders fails, the third and the COMMIT are skipped,
    // and WithRetryOnDamageLocked rolls back the first.
    int rc = Execute("BEGIN IMMEDIATE", {}, {});
    for (auto bind = binds.begin(); rc == SQLITE_OK && bind != binds.end(); ++bind) rc = Execute(sql, *bind, {});
    if (rc == SQLITE_OK) rc = Execute("COMMIT", {}, {});
    return rc;
  });
}

bool SettingsDatabase::WithRetryOnDamageLocked(const std::function<int()>& attempt) {
  if (!EnsureOpenLocked()) return false;
  for (int tries = 0; tries < 2; ++tries) {
    const int rc = attempt();
    if (rc == SQLITE_OK) return true;
    // Copied now, because the ROLLBACK below replaces the connection's message.
    const std::string problem = sqlite3_errmsg(db_.get());
    // A failed batch leaves nothing half written behind it.
    if (sqlite3_get_autocommit(db_.get()) == 0) sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    if (IsDamage(rc) && tries == 0 && file_ != kInMemory) {
      // A copy is needed because CloseLocked clears file_.
      const std::filesystem::path file = file_;
      CloseLocked();
      if (MoveAside(file) && OpenLocked(file)) continue;
      Debug::LogError("settings will not be kept after this session");
      OpenInMemory();
      if (db_) continue;
      return false;
    }
    Debug::LogError("settings database: " + problem);
    return false;
  }
  return false;
}

std::optional<std::filesystem::path> SettingsDatabase::TakeDamagedCopy() {
  std::lock_guard lock(mutex_);
  return std::exchange(damagedCopy_, std::nullopt);
}

void SettingsDatabase::Checkpoint() {
  std::lock_guard lock(mutex_);
  if (!db_) return;
  const int rc = sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  // Busy means another connection is using the database. The log then stays in place and remains
  // valid, so nothing is lost and nothing is logged.
  if (rc != SQLITE_OK && rc != SQLITE_BUSY) Debug::LogError(std::string("settings database: ") + sqlite3_errmsg(db_.get()));
}

}  // namespace platform
