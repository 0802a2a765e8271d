/*
 * Checks the encrypted settings that share a SQLite file with PlayerSettings, from two sides:
 * through EncryptedSettings itself and by reading or changing the table rows directly. A row's
 * name is the hex HMAC-SHA256 of the setting's name under the verify key, and its value is an
 * AES-GCM blob under the store key, so a wrong verify key finds no row while a wrong store key
 * finds one that fails to verify. Both keys are process-wide state: the fixture opens the database
 * and sets them, then returns to the configured keys and closes it.
 */
#include "platform/storage/EncryptedSettings.h"

#include "PlatformTestSupport.h"
#include "platform/crypto/Crypto.h"
#include "platform/os/Config.h"
#include "platform/storage/PlayerSettings.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace platform {
namespace {

using testsupport::LogRecord;
using testsupport::TempFolder;

// Reads and alters the table directly, as someone editing the file would.
class RawTable {
 public:
  explicit RawTable(const std::filesystem::path& file) {
    // SQLite usually provides a handle even when opening fails, and closing a null one does
    // nothing, so the destructor can close in either case.
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) ADD_FAILURE() << "cannot open " << file;
  }
  ~RawTable() { sqlite3_close(db_); }
  // The destructor closes the handle, so a copy would close it twice.
  RawTable(const RawTable&) = delete;
  RawTable& operator=(const RawTable&) = delete;

  std::vector<std::pair<std::string, std::string>> Rows() {
    std::vector<std::pair<std::string, std::string>> rows;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db_, "SELECT name, value FROM encrypted_settings ORDER BY name", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      // The blob may contain zero bytes, so its length comes from sqlite3_column_bytes. SQLite's
      // pointers last only until the next step or finalize, which is why both columns are copied
      // into strings.
      const auto* blob = static_cast<const char*>(sqlite3_column_blob(stmt, 1));
      rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                        std::string(blob, static_cast<size_t>(sqlite3_column_bytes(stmt, 1))));
    }
    sqlite3_finalize(stmt);
    return rows;
  }
  void SetValue(const std::string& name, const std::string& value) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db_, "UPDATE encrypted_settings SET value = ?1 WHERE name = ?2", -1, &stmt, nullptr);
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the argument need not outlive the bind
    // call.
    sqlite3_bind_blob(stmt, 1, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    // An UPDATE that matches no row also ends in SQLITE_DONE, so a wrong name goes unnoticed here.
    // Callers pass a name they have read from the table.
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
    sqlite3_finalize(stmt);
  }

 private:
  sqlite3* db_ = nullptr;
};

class EncryptedSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PlayerSettings::Open(file_));
    EncryptedSettings::SetKeys(storeKey_, verifyKey_);
  }
  void TearDown() override {
    // Gives up the test's own keys so that they do not stay in force for later tests in the
    // process.
    EncryptedSettings::UseConfigKeys();
    PlayerSettings::Close();
  }
  // The single stored row; the test sets one key before calling it.
  std::string OnlyRowName() {
    RawTable table(file_);
    auto rows = table.Rows();
    EXPECT_EQ(rows.size(), 1u);
    // EXPECT_EQ does not stop the function, so the empty case is handled before rows[0] is
    // touched.
    return rows.empty() ? std::string() : rows[0].first;
  }

  TempFolder dir_;
  // Built from dir_, so it has to be declared after it.
  std::filesystem::path file_ = dir_ / "settings.db";
  AesKey storeKey_ = NewAesKey();
  AesKey verifyKey_ = NewAesKey();
};

TEST_F(EncryptedSettingsTest, StoresAndReadsValues) {
  EXPECT_EQ(EncryptedSettings::GetString("gold", "none"), "none");
  EXPECT_FALSE(EncryptedSettings::HasKey("gold"));
  EXPECT_FALSE(EncryptedSettings::Verify("gold"));
  EXPECT_FALSE(EncryptedSettings::GetRaw("gold").has_value());

  ASSERT_TRUE(EncryptedSettings::SetString("gold", "1200"));
  EXPECT_EQ(EncryptedSettings::GetString("gold"), "1200");
  EXPECT_TRUE(EncryptedSettings::HasKey("gold"));
  EXPECT_TRUE(EncryptedSettings::Verify("gold"));

  // An empty value is stored like any other: the fallback is not used and the key counts as
  // present.
  ASSERT_TRUE(EncryptedSettings::SetString("gold", ""));
  EXPECT_EQ(EncryptedSettings::GetString("gold", "none"), "");
  EXPECT_TRUE(EncryptedSettings::HasKey("gold"));
}

TEST_F(EncryptedSettingsTest, NeitherValuesNorKeyNamesAreStoredInClear) {
  ASSERT_TRUE(EncryptedSettings::SetString("purchasedHorse", "golden-mane-7731"));
  RawTable table(file_);
  const auto rows = table.Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].first.find("purchasedHorse"), std::string::npos);
  EXPECT_EQ(rows[0].second.find("golden-mane"), std::string::npos);
  // Encryption adds only nonce and tag: 12 + 16 + 16 = 44 bytes for this 16-character value.
  EXPECT_EQ(rows[0].second.size(), kAesGcmNonceSize + std::string("golden-mane-7731").size() + kAesGcmTagSize);
  EXPECT_EQ(EncryptedSettings::GetRaw("purchasedHorse"), Base64Encode(rows[0].second));
}

TEST_F(EncryptedSettingsTest, TamperedValueReadsAsAbsentAndIsLoggedOnce) {
  ASSERT_TRUE(EncryptedSettings::SetString("gold", "1200"));
  const std::string name = OnlyRowName();
  std::string blob;
  {
    // The block closes this second connection before the store is read again.
    RawTable table(file_);
    blob = table.Rows()[0].second;
    std::string altered = blob;
    // The first byte after the nonce is the first byte of ciphertext; flipping a single bit is
    // enough to fail authentication.
    altered[kAesGcmNonceSize] = static_cast<char>(altered[kAesGcmNonceSize] ^ 0x01);
    table.SetValue(name, altered);
  }
  LogRecord log;
  EXPECT_EQ(EncryptedSettings::GetString("gold", "lost"), "lost");
  EXPECT_FALSE(EncryptedSettings::HasKey("gold"));
  EXPECT_FALSE(EncryptedSettings::Verify("gold"));
  EXPECT_EQ(EncryptedSettings::GetString("gold", "lost"), "lost");

  const auto errors = log.Errors();
  // Four reads met the same damaged value, yet only one error was logged.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("\"gold\""), std::string::npos) << errors[0];
  // The message names the setting but must not reveal its value, the store key or the row name.
  EXPECT_EQ(errors[0].find("1200"), std::string::npos);
  EXPECT_EQ(errors[0].find(HexEncode(storeKey_)), std::string::npos);
  EXPECT_EQ(errors[0].find(name), std::string::npos);

  // The stored bytes stay available for a backup, and a new value replaces them.
  const auto raw = EncryptedSettings::GetRaw("gold");
  ASSERT_TRUE(raw.has_value());
  // GetRaw returns the bytes as they now stand, without verifying them, so they differ from the
  // original blob.
  EXPECT_NE(Base64Decode(*raw), blob);
  ASSERT_TRUE(EncryptedSettings::SetString("gold", "50"));
  EXPECT_EQ(EncryptedSettings::GetString("gold"), "50");
}

TEST_F(EncryptedSettingsTest, EveryAlteredByteFailsVerification) {
  ASSERT_TRUE(EncryptedSettings::SetString("k", "v"));
  const std::string name = OnlyRowName();
  RawTable table(file_);
  const std::string blob = table.Rows()[0].second;
  LogRecord log;
  // A one-character value makes 12 + 1 + 16 = 29 bytes, so the loop reaches nonce, ciphertext and
  // tag.
  for (size_t i = 0; i < blob.size(); ++i) {
    std::string altered = blob;
    altered[i] = static_cast<char>(altered[i] ^ 0x80);
    table.SetValue(name, altered);
    EXPECT_FALSE(EncryptedSettings::Verify("k")) << "byte " << i;
  }
  // Five bytes are fewer than a nonce alone, so this must be refused on length.
  table.SetValue(name, blob.substr(0, 5));
  EXPECT_FALSE(EncryptedSettings::Verify("k"));
  // Putting the original bytes back verifies again: earlier failures are not remembered against
  // the setting.
  table.SetValue(name, blob);
  EXPECT_TRUE(EncryptedSettings::Verify("k"));
}

TEST_F(EncryptedSettingsTest, ValueCopiedToAnotherKeyFails) {
  ASSERT_TRUE(EncryptedSettings::SetString("cheap", "1"));
  // Taken while there is only one row. Row names are hashes, so with two rows the other one can be
  // told apart only by not being this one.
  const std::string cheapRow = OnlyRowName();
  ASSERT_TRUE(EncryptedSettings::SetString("precious", "9999"));
  RawTable table(file_);
  std::string preciousRow;
  std::string preciousValue;
  for (const auto& [name, value] : table.Rows()) {
    if (name != cheapRow) {
      preciousRow = name;
      preciousValue = value;
    }
  }
  ASSERT_FALSE(preciousRow.empty());
  // The copied blob is genuine and was made with the current store key, so it can fail only
  // because a value is bound to the setting it was written for.
  table.SetValue(cheapRow, preciousValue);

  LogRecord log;
  EXPECT_FALSE(EncryptedSettings::Verify("cheap"));
  EXPECT_EQ(EncryptedSettings::GetString("cheap", "none"), "none");
  EXPECT_EQ(EncryptedSettings::GetString("precious"), "9999");
  // Two reads of the damaged setting give one error, and the intact one adds none.
  EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(EncryptedSettingsTest, OtherKeysSeeNothing) {
  ASSERT_TRUE(EncryptedSettings::SetString("gold", "1200"));
  // Another verify key names other rows: the value is simply not there.
  EncryptedSettings::SetKeys(storeKey_, NewAesKey());
  EXPECT_FALSE(EncryptedSettings::HasKey("gold"));
  // The same rows under another cipher key fail verification.
  EncryptedSettings::SetKeys(NewAesKey(), verifyKey_);
  LogRecord log;
  EXPECT_FALSE(EncryptedSettings::Verify("gold"));
  EXPECT_EQ(log.Errors().size(), 1u);
  // Using the wrong keys altered nothing in the store, so the right ones read the value again.
  EncryptedSettings::SetKeys(storeKey_, verifyKey_);
  EXPECT_EQ(EncryptedSettings::GetString("gold"), "1200");
}

TEST_F(EncryptedSettingsTest, PersistsAndDeletesApartFromPlainSettings) {
  ASSERT_TRUE(EncryptedSettings::SetString("a", "1"));
  ASSERT_TRUE(EncryptedSettings::SetString("b", "2"));
  // The same name in both stores must not collide.
  PlayerSettings::SetString("a", "plain");
  // Reopening makes the reads below come from the file. The keys are not tied to the open
  // database, so they need not be set again.
  PlayerSettings::Close();
  ASSERT_TRUE(PlayerSettings::Open(file_));
  EXPECT_EQ(EncryptedSettings::GetString("a"), "1");
  EXPECT_EQ(PlayerSettings::GetString("a"), "plain");

  // Clearing the plain settings must leave the encrypted rows alone, although both are in one
  // database file.
  PlayerSettings::DeleteAll();
  EXPECT_EQ(EncryptedSettings::GetString("a"), "1");
  EncryptedSettings::DeleteKey("a");
  EXPECT_FALSE(EncryptedSettings::HasKey("a"));
  EXPECT_TRUE(EncryptedSettings::HasKey("b"));
  EncryptedSettings::DeleteAll();
  EXPECT_FALSE(EncryptedSettings::HasKey("b"));
}

TEST_F(EncryptedSettingsTest, CheckKeysTellsTheKeysThatWroteTheStoreFromOthers) {
  // Empty is kept apart from Unverified: without rows there is nothing to try the keys on.
  EXPECT_EQ(EncryptedSettings::CheckKeys({"GameStateLocal"}), EncryptedSettings::KeyCheck::Empty);
  ASSERT_TRUE(EncryptedSettings::SetString("GameStateLocal", "{}"));
  // The caller has to supply candidate names because a row name is an HMAC and cannot be turned
  // back into the setting's name.
  EXPECT_EQ(EncryptedSettings::CheckKeys({"GameStateLocal"}), EncryptedSettings::KeyCheck::Verified);
  EXPECT_EQ(EncryptedSettings::CheckKeys({"another"}), EncryptedSettings::KeyCheck::Unverified)
      << "a value under a name the caller does not know is no proof";

  // Another cipher key or another naming key: nothing verifies.
  EncryptedSettings::SetKeys(NewAesKey(), verifyKey_);
  EXPECT_EQ(EncryptedSettings::CheckKeys({"GameStateLocal"}), EncryptedSettings::KeyCheck::Unverified);
  EncryptedSettings::SetKeys(storeKey_, NewAesKey());
  EXPECT_EQ(EncryptedSettings::CheckKeys({"GameStateLocal"}), EncryptedSettings::KeyCheck::Unverified);

  // With the check value, one damaged value is only that: the keys still verify.
  EncryptedSettings::SetKeys(storeKey_, verifyKey_);
  // Must be written while the right keys are set. It gives CheckKeys a value of its own to verify,
  // whatever state the settings are in.
  ASSERT_TRUE(EncryptedSettings::WriteKeyCheck());
  // The table now holds more than one row, so the wanted one is found by recomputing its HMAC
  // name. The lambda's connection is closed before the row is changed.
  const std::string saveRow = [&] {
    RawTable table(file_);
    for (const auto& [name, value] : table.Rows()) {
      if (name == HexEncode(HmacSha256(verifyKey_, "GameStateLocal"))) return name;
    }
    return std::string();
  }();
  ASSERT_FALSE(saveRow.empty());
  RawTable(file_).SetValue(saveRow, "tampered bytes that do not decrypt");
  EXPECT_FALSE(EncryptedSettings::Verify("GameStateLocal"));
  EXPECT_EQ(EncryptedSettings::CheckKeys({"GameStateLocal"}), EncryptedSettings::KeyCheck::Verified);
  // The check value does not make other keys pass: under a different store key it fails to verify
  // too.
  EncryptedSettings::SetKeys(NewAesKey(), verifyKey_);
  EXPECT_EQ(EncryptedSettings::CheckKeys({"GameStateLocal"}), EncryptedSettings::KeyCheck::Unverified);
}

TEST_F(EncryptedSettingsTest, KeysComeFromTheSettings) {
  // Drops the keys given in SetUp, which would otherwise be used instead of the configured ones.
  EncryptedSettings::UseConfigKeys();
  // Current may create the default file on first use, so that file is directed into the temporary
  // folder.
  testsupport::ScopedEnv xdg("XDG_CONFIG_HOME", dir_.path().string());
  // A copy, not a reference: SetCurrent assigns into the shared object, so a reference would
  // change with it and nothing would be left to restore.
  const Config saved = Config::Current();
  Config withKeys = Config::Load(dir_ / "config.json");
  // The keys are set in memory and not saved, so the store must take them from the current Config
  // and not from the file.
  withKeys.Set("storeKey", HexEncode(NewAesKey()));
  withKeys.Set("storeVerifyKey", HexEncode(NewAesKey()));
  Config::SetCurrent(withKeys);
  ASSERT_TRUE(EncryptedSettings::SetString("fromConfig", "yes"));
  EXPECT_EQ(EncryptedSettings::GetString("fromConfig"), "yes");

  // The same keys given directly read the same rows.
  EncryptedSettings::SetKeys(*AesKeyFromHex(Config::Current().Get("storeKey")),
                             *AesKeyFromHex(Config::Current().Get("storeVerifyKey")));
  EXPECT_EQ(EncryptedSettings::GetString("fromConfig"), "yes");

  EncryptedSettings::UseConfigKeys();
  LogRecord log;
  Config::SetCurrent(Config());  // no keys
  // Without keys a write reports failure and a read returns its fallback.
  EXPECT_FALSE(EncryptedSettings::SetString("fromConfig", "no"));
  EXPECT_EQ(EncryptedSettings::GetString("fromConfig", "absent"), "absent");
  EXPECT_FALSE(log.Errors().empty());
  // The errors about missing keys must not carry the stored value.
  for (const auto& line : log.Errors()) EXPECT_EQ(line.find("yes"), std::string::npos);
  Config::SetCurrent(saved);
}

}  // namespace
}  // namespace platform
