/*
 * Checks how a data folder chooses the keys for its encrypted store and keeps them in a key file.
 * Keys come from the environment, the settings or the folder's own file, and a fresh folder gets
 * new ones. Each test adopts keys, writes a save, then restarts and adopts again to see whether
 * the save still reads. When the chosen keys cannot read an existing save, adoption returns a
 * reason and leaves both files as they were. The open database and the keys in use are shared by
 * the process, so the fixture releases them after each test.
 */
#include "platform/storage/StoreKeys.h"

#include "PlatformTestSupport.h"
#include "platform/crypto/Crypto.h"
#include "platform/json/Json.h"
#include "platform/os/Config.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/EncryptedSettings.h"
#include "platform/storage/PlayerSettings.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

using testsupport::ModeOf;
using testsupport::ScopedEnv;
using testsupport::TempFolder;

// The saves are written under this name, and Adopt gets the same name in its list, so a refusal
// can rest on an entry that really exists.
constexpr std::string_view kSave = "GameStateLocal";

// A data folder and the settings file of one machine; keys in the file only when given.
class StoreKeysTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(PlayerSettings::Open(store())); }
  void TearDown() override {
    // Drop the keys this test adopted before the database closes, or the next test would start
    // with them.
    EncryptedSettings::UseConfigKeys();
    PlayerSettings::Close();
  }

  std::filesystem::path store() const { return dir_ / "settings.db"; }
  std::filesystem::path keyFile() const { return dir_ / StoreKeys::kFileName; }
  // An empty argument leaves that key unset, so Settings() stands for a machine whose settings
  // hold no keys and Settings(wrong) replaces the store key alone.
  Config Settings(const std::string& storeKey = "", const std::string& verifyKey = "") const {
    Config config = Config::Load(dir_ / "config.json");
    if (!storeKey.empty()) config.Set("storeKey", storeKey);
    if (!verifyKey.empty()) config.Set("storeVerifyKey", verifyKey);
    return config;
  }
  // No value means the keys were adopted; otherwise the string is the reason for the refusal.
  std::optional<std::string> Adopt(const Config& config) const { return StoreKeys::Adopt(dir_.path(), config, {kSave}); }
  // The next start: the database opened again, the keys chosen again.
  std::optional<std::string> Restart(const Config& config) {
    // Forget the keys in memory first, so that a save which reads afterwards proves the keys were
    // found again and not just left over.
    EncryptedSettings::UseConfigKeys();
    PlayerSettings::Close();
    EXPECT_TRUE(PlayerSettings::Open(store()));
    return Adopt(config);
  }
  // A key file that is missing or does not parse gives a null Json here, so the first test checks
  // is_object() before it reads fields.
  Json KeptKeys() const { return json::TryParse(ReadFile(keyFile()).value_or("")).value_or(Json()); }

  TempFolder dir_;
};

TEST_F(StoreKeysTest, AFreshFolderGetsItsOwnKeysInAPrivateFileThatOutlivesTheSettings) {
  ASSERT_EQ(Adopt(Settings()), std::nullopt);
  ASSERT_TRUE(std::filesystem::exists(keyFile()));
  EXPECT_EQ(ModeOf(keyFile()), 0600u);
  const Json kept = KeptKeys();
  ASSERT_TRUE(kept.is_object());
  EXPECT_TRUE(AesKeyFromHex(kept.value("storeKey", "")).has_value());
  EXPECT_TRUE(AesKeyFromHex(kept.value("storeVerifyKey", "")).has_value());
  // The two keys must be separate draws, not one key used twice.
  EXPECT_NE(kept["storeKey"], kept["storeVerifyKey"]);
  ASSERT_TRUE(EncryptedSettings::SetString(kSave, "Ragna's save"));

  // The settings file lost: the folder's own keys still read the save.
  std::filesystem::remove(dir_ / "config.json");
  ASSERT_EQ(Restart(Settings()), std::nullopt);
  EXPECT_EQ(EncryptedSettings::GetString(kSave), "Ragna's save");
  // The second start must reuse the file as it is; fresh keys would make the save unreadable.
  EXPECT_EQ(KeptKeys(), kept);
}

TEST_F(StoreKeysTest, AFolderFromBeforeKeepsTheKeysOfItsSettingsFile) {
  const std::string storeKey = HexEncode(NewAesKey());
  const std::string verifyKey = HexEncode(NewAesKey());
  // Written as earlier versions did: the keys only in the settings file.
  EncryptedSettings::SetKeys(*AesKeyFromHex(storeKey), *AesKeyFromHex(verifyKey));
  ASSERT_TRUE(EncryptedSettings::SetString(kSave, "an old save"));
  ASSERT_FALSE(std::filesystem::exists(keyFile()));

  // The settings hold the keys that wrote the save, so adoption succeeds and also copies them into
  // the folder's key file.
  ASSERT_EQ(Restart(Settings(storeKey, verifyKey)), std::nullopt);
  EXPECT_EQ(EncryptedSettings::GetString(kSave), "an old save");
  EXPECT_EQ(KeptKeys().value("storeKey", ""), storeKey);
  EXPECT_EQ(KeptKeys().value("storeVerifyKey", ""), verifyKey);

  std::filesystem::remove(dir_ / "config.json");
  // Now the key file is the only source left, which shows that the copy alone is enough.
  ASSERT_EQ(Restart(Settings()), std::nullopt);
  EXPECT_EQ(EncryptedSettings::GetString(kSave), "an old save");
}

TEST_F(StoreKeysTest, KeysSetInTheSettingsOrTheEnvironmentWin) {
  // A fresh folder takes the keys that are set, and keeps them.
  const std::string storeKey = HexEncode(NewAesKey());
  const std::string verifyKey = HexEncode(NewAesKey());
  ASSERT_EQ(Adopt(Settings(storeKey, verifyKey)), std::nullopt);
  EXPECT_EQ(KeptKeys().value("storeKey", ""), storeKey);
  EXPECT_EQ(KeptKeys().value("storeVerifyKey", ""), verifyKey);
  ASSERT_TRUE(EncryptedSettings::SetString(kSave, "set keys"));

  // The same keys from the environment, over a folder file that says otherwise.
  const std::string other = R"({"storeKey": ")" + HexEncode(NewAesKey()) + R"(", "storeVerifyKey": ")" +
                            HexEncode(NewAesKey()) + "\"}";
  // These keys are well formed but did not write the save, so the restart can read it only if the
  // environment outranks the folder's file. Afterwards the file holds the environment's store key
  // again.
  ASSERT_TRUE(WriteFileAtomic(keyFile(), other));
  ScopedEnv envStore("KELVARD_STORE_KEY", storeKey);
  ScopedEnv envVerify("KELVARD_STORE_VERIFY_KEY", verifyKey);
  ASSERT_EQ(Restart(Settings()), std::nullopt);
  EXPECT_EQ(EncryptedSettings::GetString(kSave), "set keys");
  EXPECT_EQ(KeptKeys().value("storeKey", ""), storeKey) << "the folder keeps the keys that read its store";
}

TEST_F(StoreKeysTest, KeysThatReadNothingLeaveTheStoreUntouchedAndSayWhere) {
  ASSERT_EQ(Adopt(Settings()), std::nullopt);
  ASSERT_TRUE(EncryptedSettings::SetString(kSave, "a long career"));
  // Write the save out now, so the file comparisons below start from a store that holds it.
  PlayerSettings::Save();
  const std::string keysBefore = ReadFile(keyFile()).value();
  // A valid key in form, so the refusal comes from its failing to read the save and not from a
  // parse error.
  const std::string wrong = HexEncode(NewAesKey());

  struct Case {
    const char* name;
    const char* env;    // the variable set to a wrong key, or none
    bool inSettings;    // a wrong key in the settings file
    const char* names;  // what the reason names as the keys' source
  };
  const Case cases[] = {
      {"wrong key in the environment", "KELVARD_STORE_KEY", false, "KELVARD_STORE_KEY"},
      {"wrong verify key in the environment", "KELVARD_STORE_VERIFY_KEY", false, "KELVARD_STORE_VERIFY_KEY"},
      {"wrong key in the settings", nullptr, true, "config.json"},
  };
  for (const auto& c : cases) {
    PlayerSettings::Close();
    // Read the bytes while the database is closed, so that nothing pending can change the file
    // between the two snapshots.
    const std::string storeBefore = ReadFile(store()).value();
    ASSERT_TRUE(PlayerSettings::Open(store()));
    // Lives for one round only: the variable is restored before the next case and before the final
    // restart with the right keys.
    std::optional<ScopedEnv> env;
    if (c.env) env.emplace(c.env, wrong);
    // The environment cases pass settings without keys, so the wrong key has a single source and
    // the reason can be checked for naming it.
    const auto reason = Adopt(c.inSettings ? Settings(wrong) : Settings());
    ASSERT_TRUE(reason.has_value()) << c.name;
    EXPECT_NE(reason->find(dir_.path().string()), std::string::npos) << *reason;
    EXPECT_NE(reason->find("config.json"), std::string::npos) << *reason;
    EXPECT_NE(reason->find(c.names), std::string::npos) << *reason;
    EXPECT_NE(reason->find(StoreKeys::kFileName), std::string::npos) << "the kept keys read it: " << *reason;
    EXPECT_EQ(reason->find('\n'), std::string::npos);
    EXPECT_EQ(reason->find(wrong), std::string::npos) << "no key is ever shown";
    PlayerSettings::Close();
    EXPECT_EQ(ReadFile(store()).value(), storeBefore) << c.name;
    EXPECT_EQ(ReadFile(keyFile()).value(), keysBefore) << c.name;
    // Leave the database open, as the next round begins by closing it and the final restart does
    // the same.
    ASSERT_TRUE(PlayerSettings::Open(store()));
  }
  // The right keys still read the save.
  ASSERT_EQ(Restart(Settings()), std::nullopt);
  EXPECT_EQ(EncryptedSettings::GetString(kSave), "a long career");
}

TEST_F(StoreKeysTest, AKeyFileThatDoesNotHoldKeysIsNeverTakenForThem) {
  // Four kinds of damage: an empty file, text that is not JSON, an object with a key too short and
  // the other absent, and JSON that is not an object.
  for (const std::string text : {"", "not json", R"({"storeKey": "abc"})", "[1]"}) {
    // An empty store: new keys, kept in place of the damaged file.
    ASSERT_TRUE(WriteFileAtomic(keyFile(), text));
    // Nothing is saved yet, so no data depends on the lost keys and new ones may replace the
    // damaged file.
    ASSERT_EQ(Adopt(Settings()), std::nullopt) << text;
    EXPECT_TRUE(AesKeyFromHex(KeptKeys().value("storeKey", "")).has_value()) << text;
    ASSERT_TRUE(EncryptedSettings::SetString(kSave, "kept"));

    // A store with a save: refused, and the save stays for the right keys.
    const std::string good = ReadFile(keyFile()).value();
    ASSERT_TRUE(WriteFileAtomic(keyFile(), text));
    // The same damage now meets a store with a save. New keys would lock that save away for good,
    // so adoption must refuse; putting the good file back makes it readable again.
    const auto reason = Restart(Settings());
    ASSERT_TRUE(reason.has_value()) << text;
    EXPECT_NE(reason->find("missing or unreadable"), std::string::npos) << *reason;
    ASSERT_TRUE(WriteFileAtomic(keyFile(), good));
    ASSERT_EQ(Restart(Settings()), std::nullopt);
    EXPECT_EQ(EncryptedSettings::GetString(kSave), "kept");
    // Empty the store for the next text; a save left behind would turn its first Adopt into a
    // refusal.
    EncryptedSettings::DeleteAll();
  }
}

}  // namespace
}  // namespace platform
