/*
 * Settles which two keys open a data folder's encrypted store. Adopt picks each key from the
 * config, the folder's key file or a new random one, puts the pair in force and has
 * EncryptedSettings test it against the stored values. Only a pair that is not refused is written
 * to the folder, followed by the store's key check. A refused pair ends with the database closed
 * untouched and a reason for the caller.
 */
#include "platform/storage/StoreKeys.h"

#include <array>
#include <cstdlib>

#include "platform/crypto/Crypto.h"
#include "platform/engine/Log.h"
#include "platform/json/Json.h"
#include "platform/os/Config.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/EncryptedSettings.h"
#include "platform/storage/SettingsDatabase.h"

namespace platform {
namespace {

// The order matters: index 0 is the cipher key and index 1 the naming key in PutInForce. The names
// serve both as config keys and as fields of the key file.
constexpr std::array<const char*, 2> kKeyNames = {"storeKey", "storeVerifyKey"};

// Hex texts, wiped when dropped: they are the store's secrets.
struct KeyTexts {
  std::array<std::string, 2> hex;
  KeyTexts() = default;
  // Declaring the copies leaves the type without move operations, so a move copies and each
  // instance wipes its own text.
  KeyTexts(const KeyTexts&) = default;
  KeyTexts& operator=(const KeyTexts&) = default;
  ~KeyTexts() {
    for (auto& h : hex) SecureWipe(h.data(), h.size());
  }
  // Compares text, not key bytes: the same key in another letter case counts as different, and
  // Adopt then rewrites the file.
  bool operator==(const KeyTexts& other) const { return hex == other.hex; }
};

// An empty variable counts as unset. The answer only decides which source the reason names.
bool EnvironmentSets(const char* key) {
  const char* value = std::getenv(Config::EnvironmentName(key).c_str());
  return value != nullptr && value[0] != '\0';
}

// The keys kept in the folder; nullopt when there is no file or it does not
// hold two keys (logged, naming the file only).
std::optional<KeyTexts> ReadFolderKeys(const std::filesystem::path& file) {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link counts as present and is refused and
  // logged by the read below, not taken for a missing file.
  if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return std::nullopt;
  std::string error;
  auto text = ReadFile(file, &error, Links::Refuse);
  if (!text) {
    Debug::LogError("store keys: " + error);
    return std::nullopt;
  }
  const auto object = json::TryParse(*text);
  SecureWipe(text->data(), text->size());
  const auto unusable = [&] {
    Debug::LogError("store keys: " + file.string() + " does not hold two keys and is not used");
    return std::nullopt;
  };
  if (!object || !object->is_object()) return unusable();
  KeyTexts keys;
  for (size_t n = 0; n < kKeyNames.size(); ++n) {
    const auto it = object->find(kKeyNames[n]);
    // One bad key rejects the whole file, so a result always holds two texts that parse.
    if (it == object->end() || !it->is_string() || !AesKeyFromHex(it->get<std::string>())) return unusable();
    keys.hex[n] = it->get<std::string>();
  }
  return keys;
}

// Returns the problem, so nullopt means success here, the opposite of ReadFolderKeys.
std::optional<std::string> WriteFolderKeys(const std::filesystem::path& file, const KeyTexts& keys) {
  Json object = Json::object();
  for (size_t n = 0; n < kKeyNames.size(); ++n) object[kKeyNames[n]] = keys.hex[n];
  std::string text = object.dump(2) + "\n";
  std::string error;
  const bool written = WriteFileAtomic(file, text, &error);
  SecureWipe(text.data(), text.size());
  if (!written) return "cannot keep the store keys: " + error;
  return std::nullopt;
}

// Both texts must already parse as keys, since the results are dereferenced without a test.
void PutInForce(const KeyTexts& keys) {
  auto cipher = AesKeyFromHex(keys.hex[0]);
  auto naming = AesKeyFromHex(keys.hex[1]);
  EncryptedSettings::SetKeys(*cipher, *naming);
  SecureWipe(cipher->data(), cipher->size());
  SecureWipe(naming->data(), naming->size());
}

}  // namespace

std::optional<std::string> StoreKeys::Adopt(const std::filesystem::path& dir, const Config& config,
                                            const std::vector<std::string_view>& knownKeys) {
  const std::filesystem::path file = dir / kFileName;
  const auto kept = ReadFolderKeys(file);
  KeyTexts keys;
  std::string from;  // where the keys that decide came from, for the reason
  // Each key is chosen by itself: with only "storeKey" set in the config, "storeVerifyKey" still
  // comes from the folder, or is made new.
  for (size_t n = 0; n < kKeyNames.size(); ++n) {
    std::string set = config.Get(kKeyNames[n]);
    if (!set.empty()) {
      keys.hex[n] = std::move(set);
      if (from.empty()) {
        from = EnvironmentSets(kKeyNames[n]) ? Config::EnvironmentName(kKeyNames[n]) : config.file().string();
      }
    } else if (kept) {
      keys.hex[n] = kept->hex[n];
    } else {
      AesKey fresh{};
      try {
        fresh = NewAesKey();
      } catch (const CryptoError& e) {
        // Nothing has been put in force or written yet, so the store is as it was.
        return std::string("cannot make the store keys: ") + e.what();
      }
      keys.hex[n] = HexEncode(fresh);
      SecureWipe(fresh.data(), fresh.size());
    }
  }
  if (from.empty()) {
    from = kept ? "the store keys kept in " + file.string()
                : "new store keys, as " + file.string() + " is missing or unreadable";
  } else {
    from = "the store keys from " + from;
  }

  // Has to come before CheckKeys, which tests the keys in force.
  PutInForce(keys);
  if (EncryptedSettings::CheckKeys(knownKeys) == EncryptedSettings::KeyCheck::Unverified) {
    const std::string settings = config.file().empty() ? "" : " (settings " + config.file().string() + ")";
    std::string reason =
        "the saved game in " + dir.string() + " cannot be read with " + from + settings + "; it is left untouched";
    if (kept && !(*kept == keys)) {
      // Tries the folder's own pair only to make the reason more helpful; even if it verifies, the
      // call still fails.
      PutInForce(*kept);
      if (EncryptedSettings::CheckKeys(knownKeys) == EncryptedSettings::KeyCheck::Verified) {
        reason += "; the keys kept in " + file.string() + " read it";
      }
    }
    EncryptedSettings::UseConfigKeys();
    SettingsDatabase::Instance().CloseUntouched();
    return reason;
  }
  // Written before the key check goes into the store, so a failure here cannot leave a store bound
  // to keys that were kept nowhere.
  if (!kept || !(*kept == keys)) {
    if (auto problem = WriteFolderKeys(file, keys)) return problem;
  }
  if (!EncryptedSettings::WriteKeyCheck()) return "cannot write the saved game in " + dir.string();
  return std::nullopt;
}

}  // namespace platform
