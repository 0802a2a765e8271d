#pragma once

#include <cstdint>
#include <optional>
#include <span>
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

  static void SetKeys(std::span<const uint8_t, 32> storeKey, std::span<const uint8_t, 32> verifyKey);
  // Back to the keys from the settings.
  static void UseConfigKeys();
};

}  // namespace platform
