#pragma once

// The one SQLite database behind PlayerSettings and EncryptedSettings. Every
// statement is prepared once and takes its values as bound parameters; each
// write is its own transaction (or one batch's), committed to disk before it
// returns. A file
// that is not a sound settings database is moved aside and replaced by a
// fresh one. Internal to platform/storage.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class SettingsDatabase {
 public:
  enum class ValueType { Integer, Real, Text, Blob, Null };

  class Statement {
   public:
    explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
    void Bind(int index, int64_t value);
    void Bind(int index, double value);
    void BindText(int index, std::string_view text);
    void BindBlob(int index, std::string_view bytes);
    void BindNull(int index);

    ValueType Type(int column) const;
    int64_t Int(int column) const;
    double Real(int column) const;
    std::string Text(int column) const;
    std::string Blob(int column) const;

   private:
    sqlite3_stmt* stmt_;
  };
  using Binder = std::function<void(Statement&)>;
  using RowReader = std::function<void(const Statement&)>;

  static SettingsDatabase& Instance();

  SettingsDatabase();
  SettingsDatabase(const SettingsDatabase&) = delete;
  SettingsDatabase& operator=(const SettingsDatabase&) = delete;
  ~SettingsDatabase();

  // Opens (creating when missing) the database file. False, logged, when it
  // cannot be opened; settings are then kept in memory until the next Open.
  bool Open(const std::filesystem::path& file);
  // The next use opens the default file (the user data folder's settings.db).
  void Close();
  // Closes without folding the write-ahead log into the file, so a store the
  // game will not use is left byte for byte as it was found.
  void CloseUntouched();
  // The file in use; empty when closed, ":memory:" when the default could not be opened.
  std::filesystem::path file() const;

  // Runs one statement, calling onRow for each result row. False on failure
  // (logged). Opens the default database on first use.
  bool Run(std::string_view sql, const Binder& bind = {}, const RowReader& onRow = {});
  // Runs one writing statement once per binder, all in one transaction: one
  // commit to disk for the lot, and none of them when one fails (logged).
  bool RunInOneCommit(std::string_view sql, const std::vector<Binder>& binds);
  // Folds the write-ahead log into the main file.
  void Checkpoint();
  // Where the last damaged file was moved aside to, once; nullopt after that.
  std::optional<std::filesystem::path> TakeDamagedCopy();

 private:
  enum class OpenResult { Ok, Damaged, Failed };
  struct ConnectionCloser {
    void operator()(sqlite3* db) const;
  };
  struct StatementFinalizer {
    void operator()(sqlite3_stmt* stmt) const;
  };

  bool OpenLocked(const std::filesystem::path& file);
  OpenResult TryOpen(const std::filesystem::path& file, std::string& problem);
  void OpenInMemory();
  void CloseLocked();
  bool EnsureOpenLocked();
  bool MoveAside(const std::filesystem::path& file);
  // Runs attempt, and once more on a fresh file when it found the file damaged.
  bool WithRetryOnDamageLocked(const std::function<int()>& attempt);
  int Execute(std::string_view sql, const Binder& bind, const RowReader& onRow);
  sqlite3_stmt* Prepared(std::string_view sql, int& rc);

  mutable std::mutex mutex_;
  std::filesystem::path file_;
  std::optional<std::filesystem::path> damagedCopy_;
  std::unique_ptr<sqlite3, ConnectionCloser> db_;
  std::unordered_map<std::string, std::unique_ptr<sqlite3_stmt, StatementFinalizer>> statements_;
};

}  // namespace platform
