/*
 * Encrypts values with AES-GCM and keeps them in the encrypted_settings table under row names
 * derived from their keys. A keyed access first gets the key pair from CurrentKeys, then finds its
 * row through RowName, and only then opens or writes the blob. GetString, HasKey and Verify share
 * ReadVerified, which turns a value that fails to decrypt into an absent one. The mutex guards the
 * explicit keys and the log-once marks, and is released before config, log or database calls.
 */
#include "platform/storage/EncryptedSettings.h"

#include "platform/crypto/Crypto.h"
#include "platform/engine/Log.h"
#include "platform/os/Config.h"
#include "platform/storage/SettingsDatabase.h"

#include <algorithm>
#include <mutex>
#include <set>

namespace platform {
namespace {

// The store's own value: it verifies exactly when the keys in force wrote the store.
constexpr std::string_view kKeyCheck = "EncryptedSettings.keyCheck";
// Only WriteKeyCheck compares this text; for CheckKeys it is enough that the row decrypts.
constexpr std::string_view kKeyCheckValue = "these keys wrote this store";

// Each copy wipes its own bytes when destroyed. No move is declared, so moving one copies it and
// the source still wipes itself.
struct StoreKeys {
  AesKey cipher{};
  AesKey naming{};

  StoreKeys() = default;
  StoreKeys(const StoreKeys&) = default;
  StoreKeys& operator=(const StoreKeys&) = default;
  ~StoreKeys() {
    SecureWipe(cipher.data(), cipher.size());
    SecureWipe(naming.data(), naming.size());
  }
};

struct EncryptedState {
  std::mutex mutex;
  std::optional<StoreKeys> explicitKeys;
  std::set<std::string, std::less<>> reported;  // keys whose failure was logged
  // Invalid config keys are logged once, until SetKeys or UseConfigKeys clears this.
  bool keyProblemReported = false;
};

EncryptedState& State() {
  static EncryptedState state;
  return state;
}

// Explicit keys win over the config, which is read again on each call without them. Both config
// keys must parse: one valid key alone gives nullopt.
std::optional<StoreKeys> CurrentKeys() {
  auto& s = State();
  {
    std::lock_guard lock(s.mutex);
    if (s.explicitKeys) return s.explicitKeys;
  }
  const Config& config = Config::Current();
  std::string cipherHex = config.Get("storeKey");
  std::string namingHex = config.Get("storeVerifyKey");
  auto cipher = AesKeyFromHex(cipherHex);
  auto naming = AesKeyFromHex(namingHex);
  SecureWipe(cipherHex.data(), cipherHex.size());
  SecureWipe(namingHex.data(), namingHex.size());
  if (!cipher || !naming) {
    bool first = false;
    {
      std::lock_guard lock(s.mutex);
      first = !s.keyProblemReported;
      s.keyProblemReported = true;
    }
    if (first) Debug::LogError("encrypted settings: the settings \"storeKey\" and \"storeVerifyKey\" are not valid keys");
    return std::nullopt;
  }
  StoreKeys keys;
  keys.cipher = *cipher;
  keys.naming = *naming;
  // These two copies lie outside StoreKeys, so its destructor does not cover them.
  SecureWipe(cipher->data(), cipher->size());
  SecureWipe(naming->data(), naming->size());
  return keys;
}

// The same key and naming key give the same name, which is how a row is found again. Under another
// naming key the lookup misses, so old values read as absent rather than as failed.
std::string RowName(const StoreKeys& keys, std::string_view key) { return HexEncode(HmacSha256(keys.naming, key)); }

std::optional<std::string> StoredBlob(const std::string& rowName) {
  std::optional<std::string> blob;
  SettingsDatabase::Instance().Run(
      "SELECT value FROM encrypted_settings WHERE name = ?1",
      [&](SettingsDatabase::Statement& s) { s.BindText(1, rowName); },
      [&](const SettingsDatabase::Statement& s) {
        // SetString binds a blob, but a value held as text is read too.
        blob = s.Type(0) == SettingsDatabase::ValueType::Text ? s.Text(0) : s.Blob(0);
      });
  return blob;
}

// Called after a store or delete, so a later failure of the same key is logged anew.
void ForgetReport(std::string_view key) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (auto it = s.reported.find(key); it != s.reported.end()) s.reported.erase(it);
}

void ReportFailure(std::string_view key) {
  auto& s = State();
  {
    std::lock_guard lock(s.mutex);
    // emplace reports false when the key is already in the set, meaning its failure was logged
    // before.
    if (!s.reported.emplace(key).second) return;
  }
  Debug::LogError("encrypted settings: the stored value of \"" + std::string(key) +
                  "\" failed verification and is ignored");
}

// The plain value, or nullopt when absent or not verified.
std::optional<std::string> ReadVerified(std::string_view key) {
  const auto keys = CurrentKeys();
  if (!keys) return std::nullopt;
  const auto blob = StoredBlob(RowName(*keys, key));
  if (!blob) return std::nullopt;
  auto value = AesGcmDecrypt(keys->cipher, *blob, key);
  // A missing row has already returned above, so only a stored value that fails is reported.
  if (!value) ReportFailure(key);
  return value;
}

}  // namespace

bool EncryptedSettings::SetString(std::string_view key, std::string_view value) {
  const auto keys = CurrentKeys();
  if (!keys) {
    Debug::LogError("encrypted settings: cannot store \"" + std::string(key) + "\" without valid keys");
    return false;
  }
  std::string blob;
  try {
    blob = AesGcmEncrypt(keys->cipher, value, key);
  } catch (const CryptoError& e) {
    Debug::LogError("encrypted settings: cannot store \"" + std::string(key) + "\": " + e.what());
    return false;
  }
  const std::string rowName = RowName(*keys, key);
  const bool stored = SettingsDatabase::Instance().Run(
      "INSERT OR REPLACE INTO encrypted_settings (name, value) VALUES (?1, ?2)",
      [&](SettingsDatabase::Statement& s) {
        s.BindText(1, rowName);
        s.BindBlob(2, blob);
      });
  if (stored) ForgetReport(key);
  return stored;
}

std::string EncryptedSettings::GetString(std::string_view key, std::string_view defaultValue) {
  auto value = ReadVerified(key);
  return value ? std::move(*value) : std::string(defaultValue);
}

bool EncryptedSettings::HasKey(std::string_view key) { return ReadVerified(key).has_value(); }

bool EncryptedSettings::Verify(std::string_view key) {
  auto value = ReadVerified(key);
  // Wiping clears the characters but leaves the optional engaged, so has_value below still gives
  // the answer.
  if (value) SecureWipe(value->data(), value->size());
  return value.has_value();
}

void EncryptedSettings::DeleteKey(std::string_view key) {
  const auto keys = CurrentKeys();
  // Without the naming key the row name cannot be computed, so nothing is deleted.
  if (!keys) return;
  const std::string rowName = RowName(*keys, key);
  SettingsDatabase::Instance().Run("DELETE FROM encrypted_settings WHERE name = ?1",
                                   [&](SettingsDatabase::Statement& s) { s.BindText(1, rowName); });
  ForgetReport(key);
}

// Needs no keys, so it also removes rows written under other keys, and the check value with them.
void EncryptedSettings::DeleteAll() {
  SettingsDatabase::Instance().Run("DELETE FROM encrypted_settings");
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.reported.clear();
}

std::optional<std::string> EncryptedSettings::GetRaw(std::string_view key) {
  const auto keys = CurrentKeys();
  if (!keys) return std::nullopt;
  auto blob = StoredBlob(RowName(*keys, key));
  if (!blob) return std::nullopt;
  return Base64Encode(*blob);
}

// One value that decrypts settles it: with three known keys and the first one's value damaged, the
// second still gives Verified. It decrypts directly instead of through ReadVerified, so a mismatch
// here is not logged as a damaged value.
EncryptedSettings::KeyCheck EncryptedSettings::CheckKeys(const std::vector<std::string_view>& knownKeys) {
  int64_t rows = 0;
  SettingsDatabase::Instance().Run("SELECT count(*) FROM encrypted_settings", {},
                                   [&](const SettingsDatabase::Statement& s) { rows = s.Int(0); });
  // Decided before the keys are fetched, so an empty store is Empty even when the config keys are
  // invalid.
  if (rows == 0) return KeyCheck::Empty;
  const auto keys = CurrentKeys();
  if (!keys) return KeyCheck::Unverified;
  std::vector<std::string_view> names(knownKeys);
  names.push_back(kKeyCheck);
  for (const auto name : names) {
    const auto blob = StoredBlob(RowName(*keys, name));
    if (!blob) continue;
    if (auto value = AesGcmDecrypt(keys->cipher, *blob, name)) {
      SecureWipe(value->data(), value->size());
      return KeyCheck::Verified;
    }
  }
  return KeyCheck::Unverified;
}

// Writes only when the check value is absent, fails or differs; the upsert then replaces whatever
// the row held.
bool EncryptedSettings::WriteKeyCheck() {
  if (GetString(kKeyCheck) == kKeyCheckValue) return true;
  return SetString(kKeyCheck, kKeyCheckValue);
}

// Stored rows are not encrypted again, so values written under the previous keys stop being
// readable. The log marks are cleared because they described those keys.
void EncryptedSettings::SetKeys(std::span<const uint8_t, 32> storeKey, std::span<const uint8_t, 32> verifyKey) {
  StoreKeys keys;
  std::copy(storeKey.begin(), storeKey.end(), keys.cipher.begin());
  std::copy(verifyKey.begin(), verifyKey.end(), keys.naming.begin());
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.explicitKeys = keys;
  s.reported.clear();
  s.keyProblemReported = false;
}

void EncryptedSettings::UseConfigKeys() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  // Resetting destroys the StoreKeys, which wipes the explicit keys from the state.
  s.explicitKeys.reset();
  s.reported.clear();
  s.keyProblemReported = false;
}

}  // namespace platform
