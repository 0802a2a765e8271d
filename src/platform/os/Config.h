#pragma once

// The settings of the installation: service addresses, the game API key, the
// encrypted store's keys, contact addresses. They live in a private JSON file
// (mode 0600) and each can be overridden by an environment variable
// KELVARD_<UPPER_SNAKE_KEY>. Values are never logged, and error messages name
// only keys and paths.

#include "platform/json/Json.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ConfigError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Config {
 public:
  // The built-in defaults, held in memory only (no file, no store keys).
  Config();
  Config(const Config& other);
  Config(Config&& other) noexcept;
  Config& operator=(const Config& other);
  Config& operator=(Config&& other) noexcept;
  ~Config() = default;

  // Reads the file (the default location when none is given). A missing file
  // is created with the defaults; store keys are not made here (a data folder
  // keeps its own, see StoreKeys). Throws ConfigError with a one-line reason
  // when the file cannot be read or written, is a symbolic link, is not a
  // JSON object, or holds a bad value.
  static Config Load(std::optional<std::filesystem::path> file = std::nullopt);
  // $XDG_CONFIG_HOME/kelvard/config.json, else ~/.config/kelvard/config.json.
  static std::filesystem::path DefaultFile();
  // "storeVerifyKey" -> "KELVARD_STORE_VERIFY_KEY".
  static std::string EnvironmentName(std::string_view key);
  // The keys the game knows, with their defaults, in file order.
  static const std::vector<std::pair<std::string, std::string>>& Defaults();

  // The environment variable when set and not empty, else the file's value,
  // else the default ("" for a key the game does not know).
  std::string Get(std::string_view key) const;
  // Changes the file's value (the environment still wins on Get). Throws
  // ConfigError for a store key that is not 64 hex characters.
  void Set(std::string_view key, std::string value);
  // Writes the file (atomically, mode 0600). Throws ConfigError when there is
  // no file or it cannot be written.
  void Save() const;
  std::filesystem::path file() const;

  // The process-wide settings. Until SetCurrent is called the default file is
  // loaded on first use; if that fails the error is logged and the in-memory
  // defaults are used (no store keys, so nothing is encrypted with a key that
  // would be lost).
  static Config& Current();
  static void SetCurrent(Config config);

 private:
  static void Validate(std::string_view key, const std::string& value, const std::filesystem::path& file);

  mutable std::mutex mutex_;
  std::filesystem::path file_;
  Json values_;  // the file's contents, unknown keys kept as they were
};

}  // namespace platform
