#include "platform/storage/PlayerSettings.h"

#include "platform/storage/SettingsDatabase.h"

#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

// Stored in the kind column; the numbers are on disk.
enum class Kind : int64_t { Int = 0, Float = 1, String = 2 };

using ValueType = SettingsDatabase::ValueType;

constexpr const char* kUpsert = "INSERT OR REPLACE INTO player_settings (key, kind, value) VALUES (?1, ?2, ?3)";
constexpr const char* kSelect = "SELECT kind, value FROM player_settings WHERE key = ?1";

SettingsDatabase& Db() { return SettingsDatabase::Instance(); }

// A plain write waits for the background writes: one of them could hold an
// older value for the same key.
template <class BindValue>
void Store(std::string_view key, Kind kind, BindValue&& bindValue) {
  PlayerSettings::Flush();
  Db().Run(kUpsert, [&](SettingsDatabase::Statement& s) {
    s.BindText(1, key);
    s.Bind(2, static_cast<int64_t>(kind));
    bindValue(s);
  });
}

// The value when the key holds the wanted kind and read accepts it.
template <class T, class Read>
std::optional<T> Load(std::string_view key, Kind wanted, Read&& read) {
  std::optional<T> result;
  Db().Run(
      kSelect, [&](SettingsDatabase::Statement& s) { s.BindText(1, key); },
      [&](const SettingsDatabase::Statement& s) {
        if (s.Type(0) == ValueType::Integer && s.Int(0) == static_cast<int64_t>(wanted)) result = read(s);
      });
  return result;
}

// Commits the values handed to it on a thread of its own, which lives only
// while there is something to write. Until a value is on disk it is kept
// here, where reads find it first; a newer value for the same key replaces
// it, so the disk never ends up holding the older one.
class BackgroundWriter {
 public:
  static BackgroundWriter& Instance() {
    static BackgroundWriter writer;
    return writer;
  }

  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;
  ~BackgroundWriter() { Flush(); }

  void Set(std::span<const PlayerSettings::IntSetting> values) {
    if (values.empty()) return;
    std::lock_guard lock(mutex_);
    ++generation_;
    for (const auto& v : values) pending_.insert_or_assign(std::string(v.key), Pending{v.value, generation_});
    if (running_) return;  // it takes these up after its current commit
    // A thread that ran before has let go of the lock for good: joining it is quick.
    if (thread_.joinable()) thread_.join();
    running_ = true;
    thread_ = std::thread([this] { Run(); });
  }

  std::optional<int> PendingInt(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const auto it = pending_.find(key);
    return it != pending_.end() ? std::optional<int>(it->second.value) : std::nullopt;
  }

  // Returns with everything on disk and no thread left behind.
  void Flush() {
    std::unique_lock lock(mutex_);
    written_.wait(lock, [&] { return !running_; });
    if (thread_.joinable()) thread_.join();
  }

 private:
  struct Pending {
    int value;
    uint64_t generation;
  };

  BackgroundWriter() {
    // Made first, so the database outlives the writer's last commit at exit.
    SettingsDatabase::Instance();
  }

  void Run() {
    std::unique_lock lock(mutex_);
    while (!pending_.empty()) {
      const auto batch = pending_;
      lock.unlock();
      Commit(batch);
      lock.lock();
      // A value set again meanwhile stays for the next commit.
      for (const auto& [key, written] : batch) {
        const auto it = pending_.find(key);
        if (it != pending_.end() && it->second.generation == written.generation) pending_.erase(it);
      }
    }
    running_ = false;
    written_.notify_all();
  }

  static void Commit(const std::map<std::string, Pending, std::less<>>& batch) {
    std::vector<SettingsDatabase::Binder> binds;
    binds.reserve(batch.size());
    for (const auto& entry : batch) {
      // The batch outlives the commit, so its keys are bound by reference.
      binds.emplace_back([&key = entry.first, value = entry.second.value](SettingsDatabase::Statement& s) {
        s.BindText(1, key);
        s.Bind(2, static_cast<int64_t>(Kind::Int));
        s.Bind(3, static_cast<int64_t>(value));
      });
    }
    Db().RunInOneCommit(kUpsert, binds);
  }

  mutable std::mutex mutex_;
  std::condition_variable written_;
  std::map<std::string, Pending, std::less<>> pending_;
  uint64_t generation_ = 0;
  bool running_ = false;
  std::thread thread_;
};

BackgroundWriter& Writer() { return BackgroundWriter::Instance(); }

}  // namespace

// Background writes belong to the file they were made for.
bool PlayerSettings::Open(const std::filesystem::path& dbFile) {
  Flush();
  return Db().Open(dbFile);
}

void PlayerSettings::Close() {
  Flush();
  Db().Close();
}

std::optional<std::filesystem::path> PlayerSettings::TakeDamagedCopy() { return Db().TakeDamagedCopy(); }

void PlayerSettings::SetIntsInBackground(std::span<const IntSetting> values) { Writer().Set(values); }

void PlayerSettings::Flush() { Writer().Flush(); }

void PlayerSettings::SetInt(std::string_view key, int value) {
  Store(key, Kind::Int, [&](SettingsDatabase::Statement& s) { s.Bind(3, static_cast<int64_t>(value)); });
}

int PlayerSettings::GetInt(std::string_view key, int defaultValue) {
  if (const auto pending = Writer().PendingInt(key)) return *pending;
  auto value = Load<int>(key, Kind::Int, [](const SettingsDatabase::Statement& s) -> std::optional<int> {
    if (s.Type(1) != ValueType::Integer) return std::nullopt;
    const int64_t v = s.Int(1);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(v);
  });
  return value ? *value : defaultValue;
}

void PlayerSettings::SetFloat(std::string_view key, float value) {
  Store(key, Kind::Float, [&](SettingsDatabase::Statement& s) {
    // SQLite has no NaN: it would store NULL, so NULL is how a NaN is kept.
    if (std::isnan(value)) {
      s.BindNull(3);
    } else {
      s.Bind(3, static_cast<double>(value));
    }
  });
}

float PlayerSettings::GetFloat(std::string_view key, float defaultValue) {
  if (Writer().PendingInt(key)) return defaultValue;
  auto value = Load<float>(key, Kind::Float, [](const SettingsDatabase::Statement& s) -> std::optional<float> {
    switch (s.Type(1)) {
      case ValueType::Null: return std::numeric_limits<float>::quiet_NaN();
      case ValueType::Real:
      case ValueType::Integer: return static_cast<float>(s.Real(1));
      default: return std::nullopt;
    }
  });
  return value ? *value : defaultValue;
}

void PlayerSettings::SetString(std::string_view key, std::string_view value) {
  Store(key, Kind::String, [&](SettingsDatabase::Statement& s) { s.BindText(3, value); });
}

std::string PlayerSettings::GetString(std::string_view key, std::string_view defaultValue) {
  if (Writer().PendingInt(key)) return std::string(defaultValue);
  auto value = Load<std::string>(
      key, Kind::String, [](const SettingsDatabase::Statement& s) -> std::optional<std::string> {
        if (s.Type(1) != ValueType::Text) return std::nullopt;
        return s.Text(1);
      });
  return value ? std::move(*value) : std::string(defaultValue);
}

bool PlayerSettings::HasKey(std::string_view key) {
  if (Writer().PendingInt(key)) return true;
  bool found = false;
  Db().Run(
      "SELECT 1 FROM player_settings WHERE key = ?1", [&](SettingsDatabase::Statement& s) { s.BindText(1, key); },
      [&](const SettingsDatabase::Statement&) { found = true; });
  return found;
}

void PlayerSettings::DeleteKey(std::string_view key) {
  Flush();
  Db().Run("DELETE FROM player_settings WHERE key = ?1", [&](SettingsDatabase::Statement& s) { s.BindText(1, key); });
}

void PlayerSettings::DeleteAll() {
  Flush();
  Db().Run("DELETE FROM player_settings");
}

void PlayerSettings::Save() {
  Flush();
  Db().Checkpoint();
}

}  // namespace platform
