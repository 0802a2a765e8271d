#include "platform/os/Config.h"

#include "platform/crypto/Crypto.h"
#include "platform/engine/Log.h"
#include "platform/os/Paths.h"
#include "platform/storage/AtomicFile.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

constexpr std::string_view kStoreKeys[] = {"storeKey", "storeVerifyKey"};

// A config is a dozen short texts. Anything near these limits is not one and
// is refused before it costs memory (a file of gigabytes, /dev/zero) or stack
// (thousands of nested brackets, which saving the generated keys would walk).
constexpr std::size_t kMaxFileBytes = 1024 * 1024;
constexpr int kMaxDepth = 16;

bool IsStoreKey(std::string_view key) {
  for (auto k : kStoreKeys)
    if (k == key) return true;
  return false;
}

std::string Quoted(std::string_view key) { return "\"" + std::string(key) + "\""; }

std::string FileError(const std::filesystem::path& file, std::string_view what) {
  return file.string() + ": " + std::string(what);
}

std::string EnvValue(std::string_view key) {
  const char* value = std::getenv(Config::EnvironmentName(key).c_str());
  return value != nullptr ? std::string(value) : std::string();
}

std::string ScalarText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  if (value.is_number()) return value.dump();
  return {};
}

// A config written by hand may be readable by others; it holds secrets.
// A link is refused: changing its mode would change the file it points to.
void TightenPermissions(const std::filesystem::path& file) {
  struct stat info {};
  if (::lstat(file.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    throw ConfigError(FileError(file, "is a symbolic link; give the settings file itself"));
  }
  if (::stat(file.c_str(), &info) != 0 || (info.st_mode & 077) == 0) return;
  if (::chmod(file.c_str(), 0600) == 0) {
    Debug::LogWarning(file.string() + " was readable by other users; its mode is now 0600");
  } else {
    Debug::LogWarning(file.string() + " is readable by other users and cannot be changed: " + std::strerror(errno));
  }
}

struct CurrentConfig {
  std::mutex mutex;
  std::optional<Config> config;
};

CurrentConfig& CurrentState() {
  static CurrentConfig state;
  return state;
}

}  // namespace

const std::vector<std::pair<std::string, std::string>>& Config::Defaults() {
  // The defaults point the services at nothing, so a fresh install runs
  // offline and every web call fails cleanly.
  static const std::vector<std::pair<std::string, std::string>> defaults = {
      // The maker's accounts and game APIs (the development server's address
      // here points the game at it). ".invalid" never resolves.
      {"accountsApiBase", "https://accounts.kelvard.invalid/"},
      {"gameApiBase", "https://api.kelvard.invalid/"},
      // Sent in the game API's "x-api-key" header, and only there.
      {"gameApiKey", ""},
      // The social network's login-provider name for the cloud identity pool (its graph API's host).
      {"socialProviderName", "graph.social.invalid"},
      {"cloudIdentityPoolId", ""},
      {"cloudRegion", "eu-west-1"},
      // Where the embedded cloud client keeps its "remote"; empty: inside the user data folder.
      {"cloudRemoteFolder", ""},
      {"storeKey", ""},
      {"storeVerifyKey", ""},
      // The public half of the purchase service's receipt key; the sandbox store fills it when empty.
      {"billingPublicKey", ""},
      {"legacySaveChecksumSalt", "kelvard-slot"},
      {"supportMail", "support@kelvard.invalid"},
      {"privacyPage", ""},
      {"chatInvite", ""},
      {"storePage", ""},
      // The maker's web site behind the title's link; empty: the link does nothing.
      {"webSite", ""},
      // Where developer screenshots go; empty: "Screenshots" in the user data folder.
      {"screenshotFolder", ""},
  };
  return defaults;
}

Config::Config() : values_(Json::object()) {}

Config::Config(const Config& other) {
  std::lock_guard lock(other.mutex_);
  file_ = other.file_;
  values_ = other.values_;
}

Config::Config(Config&& other) noexcept {
  std::lock_guard lock(other.mutex_);
  file_ = std::move(other.file_);
  values_ = std::move(other.values_);
}

Config& Config::operator=(const Config& other) {
  if (this == &other) return *this;
  std::scoped_lock lock(mutex_, other.mutex_);
  file_ = other.file_;
  values_ = other.values_;
  return *this;
}

Config& Config::operator=(Config&& other) noexcept {
  if (this == &other) return *this;
  std::scoped_lock lock(mutex_, other.mutex_);
  file_ = std::move(other.file_);
  values_ = std::move(other.values_);
  return *this;
}

std::string Config::EnvironmentName(std::string_view key) {
  std::string name = "KELVARD_";
  for (size_t i = 0; i < key.size(); ++i) {
    const auto c = static_cast<unsigned char>(key[i]);
    if (std::isupper(c) && i > 0 && !std::isupper(static_cast<unsigned char>(key[i - 1]))) name += '_';
    name += std::isalnum(c) ? static_cast<char>(std::toupper(c)) : '_';
  }
  return name;
}

std::filesystem::path Config::DefaultFile() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
    return std::filesystem::path(xdg) / "kelvard" / "config.json";
  }
  if (auto home = Paths::HomeDir()) return *home / ".config" / "kelvard" / "config.json";
  throw ConfigError("no home folder to keep the settings in (set HOME or XDG_CONFIG_HOME, or pass --config)");
}

void Config::Validate(std::string_view key, const std::string& value, const std::filesystem::path& file) {
  if (IsStoreKey(key) && !AesKeyFromHex(value)) {
    const std::string what = Quoted(key) + " must be 64 hexadecimal characters";
    throw ConfigError(file.empty() ? what : FileError(file, what));
  }
}

Config Config::Load(std::optional<std::filesystem::path> file) {
  Config config;
  config.file_ = file ? *file : DefaultFile();
  const std::filesystem::path& path = config.file_;

  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (status.type() == std::filesystem::file_type::not_found) {
    if (path.has_parent_path()) {
      if (auto problem = Paths::CreatePrivateFolder(path.parent_path())) throw ConfigError(*problem);
    }
    // No store keys here: a data folder keeps the keys its store was written
    // with, so losing this file never loses a saved game.
    for (const auto& [key, value] : Defaults()) config.values_[key] = value;
    config.Save();
  } else {
    std::string error;
    auto text = ReadFileAtMost(path, kMaxFileBytes, &error);
    if (!text) throw ConfigError(error);
    // Any fault the parser finds (bad syntax, too deep, a number out of range)
    // is named by its byte, never by the text there, which may be a secret.
    auto parsed = json::TryParse(*text, &error, {kMaxFileBytes, kMaxDepth});
    SecureWipe(text->data(), text->size());
    if (!parsed) throw ConfigError(FileError(path, "not valid JSON: " + error));
    config.values_ = std::move(*parsed);
    if (!config.values_.is_object()) throw ConfigError(FileError(path, "expected a JSON object"));

    for (const auto& [key, fallback] : Defaults()) {
      auto it = config.values_.find(key);
      if (it == config.values_.end() || it->is_null()) continue;
      if (!it->is_string()) throw ConfigError(FileError(path, Quoted(key) + " must be a string"));
      if (IsStoreKey(key) && !it->get<std::string>().empty()) Validate(key, it->get<std::string>(), path);
    }
    TightenPermissions(path);
  }

  for (auto key : kStoreKeys) {
    const std::string env = EnvValue(key);
    if (!env.empty() && !AesKeyFromHex(env)) {
      throw ConfigError(EnvironmentName(key) + " must be 64 hexadecimal characters");
    }
  }
  return config;
}

std::string Config::Get(std::string_view key) const {
  if (std::string env = EnvValue(key); !env.empty()) return env;
  {
    std::lock_guard lock(mutex_);
    auto it = values_.find(std::string(key));
    if (it != values_.end() && !it->is_null()) return ScalarText(*it);
  }
  for (const auto& [name, fallback] : Defaults())
    if (name == key) return fallback;
  return {};
}

void Config::Set(std::string_view key, std::string value) {
  Validate(key, value, {});
  std::lock_guard lock(mutex_);
  values_[std::string(key)] = std::move(value);
}

void Config::Save() const {
  std::lock_guard lock(mutex_);
  if (file_.empty()) throw ConfigError("these settings have no file to be saved to");
  Json out = Json::object();
  for (const auto& [key, fallback] : Defaults()) {
    auto it = values_.find(key);
    out[key] = it != values_.end() && !it->is_null() ? *it : Json(fallback);
  }
  for (const auto& [key, value] : values_.items()) {
    if (!out.contains(key)) out[key] = value;
  }
  std::string text = out.dump(2) + "\n";
  std::string error;
  const bool written = WriteFileAtomic(file_, text, &error);
  SecureWipe(text.data(), text.size());
  if (!written) throw ConfigError(error);
}

std::filesystem::path Config::file() const {
  std::lock_guard lock(mutex_);
  return file_;
}

Config& Config::Current() {
  auto& s = CurrentState();
  std::optional<std::string> problem;
  Config* current = nullptr;
  {
    std::lock_guard lock(s.mutex);
    if (!s.config) {
      try {
        s.config.emplace(Load());
      } catch (const ConfigError& e) {
        problem = e.what();
        s.config.emplace();
      }
    }
    current = &*s.config;
  }
  if (problem) Debug::LogError("settings not loaded, using the defaults: " + *problem);
  return *current;
}

void Config::SetCurrent(Config config) {
  auto& s = CurrentState();
  std::lock_guard lock(s.mutex);
  // Assigned in place, so references handed out by Current() stay valid.
  if (s.config) {
    *s.config = std::move(config);
  } else {
    s.config.emplace(std::move(config));
  }
}

}  // namespace platform
