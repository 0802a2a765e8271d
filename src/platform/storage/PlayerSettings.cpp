#include "platform/storage/PlayerSettings.h"

#include "platform/storage/SettingsDatabase.h"

#include <cmath>
#include <limits>
#include <optional>

namespace platform {
namespace {

// Stored in the kind column; the numbers are on disk.
enum class Kind : int64_t { Int = 0, Float = 1, String = 2 };

using ValueType = SettingsDatabase::ValueType;

constexpr const char* kUpsert = "INSERT OR REPLACE INTO player_settings (key, kind, value) VALUES (?1, ?2, ?3)";
constexpr const char* kSelect = "SELECT kind, value FROM player_settings WHERE key = ?1";

SettingsDatabase& Db() { return SettingsDatabase::Instance(); }

template <class BindValue>
void Store(std::string_view key, Kind kind, BindValue&& bindValue) {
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

}  // namespace

bool PlayerSettings::Open(const std::filesystem::path& dbFile) { return Db().Open(dbFile); }

void PlayerSettings::Close() { Db().Close(); }

std::optional<std::filesystem::path> PlayerSettings::TakeDamagedCopy() { return Db().TakeDamagedCopy(); }

void PlayerSettings::SetInt(std::string_view key, int value) {
  Store(key, Kind::Int, [&](SettingsDatabase::Statement& s) { s.Bind(3, static_cast<int64_t>(value)); });
}

int PlayerSettings::GetInt(std::string_view key, int defaultValue) {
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
  auto value = Load<std::string>(
      key, Kind::String, [](const SettingsDatabase::Statement& s) -> std::optional<std::string> {
        if (s.Type(1) != ValueType::Text) return std::nullopt;
        return s.Text(1);
      });
  return value ? std::move(*value) : std::string(defaultValue);
}

bool PlayerSettings::HasKey(std::string_view key) {
  bool found = false;
  Db().Run(
      "SELECT 1 FROM player_settings WHERE key = ?1", [&](SettingsDatabase::Statement& s) { s.BindText(1, key); },
      [&](const SettingsDatabase::Statement&) { found = true; });
  return found;
}

void PlayerSettings::DeleteKey(std::string_view key) {
  Db().Run("DELETE FROM player_settings WHERE key = ?1", [&](SettingsDatabase::Statement& s) { s.BindText(1, key); });
}

void PlayerSettings::DeleteAll() { Db().Run("DELETE FROM player_settings"); }

void PlayerSettings::Save() { Db().Checkpoint(); }

}  // namespace platform
