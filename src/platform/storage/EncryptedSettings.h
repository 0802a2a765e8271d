#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>
#include <string>
#include <string_view>

namespace platform {

// Settings kept encrypted and authenticated (AES-256-GCM) in the settings
// database. A value is bound to its key, so one copied onto another key does
// not verify; rows are named by a keyed hash, so the file does not show which
// keys exist. A value that fails verification reads as absent and is logged
// once, naming the key only. The keys come from the settings "storeKey" and
// "storeVerifyKey" unless SetKeys gives others.
class EncryptedSettings {
 public:
  // False, logged, when the value cannot be stored.
  static bool SetString(std::string_view key, std::string_view value);
  static std::string GetString(std::string_view key, std::string_view defaultValue = "");
  // True when a value is stored and verifies.
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  // True when the stored value decrypts and verifies; false when absent.
  static bool Verify(std::string_view key);
  // The stored bytes as Base64, verified or not, to keep a copy of a value
  // that fails verification.
  static std::optional<std::string> GetRaw(std::string_view key);

  // How the stored values stand with the keys in force.
  enum class KeyCheck {
    Empty,       // nothing stored: any keys will do
    Verified,    // the check value or one of the known keys' values verifies
    Unverified,  // values are stored and none of them verifies: other keys wrote them
  };
  // The row names hide the keys, so the caller names the keys it stores
  // values under; the check value written by WriteKeyCheck counts too.
  static KeyCheck CheckKeys(const std::vector<std::string_view>& knownKeys);
  // Stores a value under a key of the store's own, so a later start can tell
  // keys that wrote the store from a single damaged value. False, logged, on failure.
  static bool WriteKeyCheck();

  static void SetKeys(std::span<const uint8_t, 32> storeKey, std::span<const uint8_t, 32> verifyKey);
  // Back to the keys from the settings.
  static void UseConfigKeys();
};

}  // namespace platform
