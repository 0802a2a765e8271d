/*
 * Exercises the settings object against real files in temporary folders: loading, defaults,
 * environment overrides, saving and the process-wide instance. A test either writes a file first
 * or lets Config::Load create it, then compares what Get returns with the bytes and mode bits on
 * disk. Environment variables are changed through scoped objects, so the lifetime of a ScopedEnv
 * decides which reads see the override. Bad input is expected to surface as ConfigError, with a
 * reason in its message.
 */
#include "platform/os/Config.h"

#include "PlatformTestSupport.h"
#include "platform/crypto/Crypto.h"
#include "platform/storage/AtomicFile.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

using testsupport::LogRecord;
using testsupport::ModeOf;
using testsupport::ScopedEnv;
using testsupport::TempFolder;

Json ReadJson(const std::filesystem::path& file) { return Json::parse(ReadFile(file).value()); }


TEST(ConfigTest, EnvironmentNamesAreUpperSnakeCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"accountsApiBase", "KELVARD_ACCOUNTS_API_BASE"},
      {"cloudIdentityPoolId", "KELVARD_CLOUD_IDENTITY_POOL_ID"},
      {"storeVerifyKey", "KELVARD_STORE_VERIFY_KEY"},
      {"legacySaveChecksumSalt", "KELVARD_LEGACY_SAVE_CHECKSUM_SALT"},
      {"offline", "KELVARD_OFFLINE"},
  };
  // Each capital letter in the key starts a new word: cloudIdentityPoolId gives
  // CLOUD_IDENTITY_POOL_ID after the prefix, while offline has no capital and so no inner
  // underscore.
  for (const auto& [key, env] : cases) EXPECT_EQ(Config::EnvironmentName(key), env);
}

TEST(ConfigTest, FirstStartCreatesPrivateFileWithDefaultsAndNoStoreKeys) {
  TempFolder dir;
  // Neither conf nor conf/kelvard exists yet, so Load has to create the parent folders as well as
  // the file.
  const auto file = dir / "conf" / "kelvard" / "config.json";
  const Config config = Config::Load(file);

  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(ModeOf(file), 0600u);
  EXPECT_EQ(ModeOf(file.parent_path()), 0700u);
  EXPECT_EQ(config.file(), file);

  EXPECT_EQ(config.Get("cloudRegion"), "eu-west-1");
  EXPECT_EQ(config.Get("legacySaveChecksumSalt"), "kelvard-slot");
  EXPECT_EQ(config.Get("supportMail"), "support@kelvard.invalid");
  EXPECT_EQ(config.Get("gameApiBase"), "https://api.kelvard.invalid/");
  // An unknown key reads as an empty string instead of throwing, so Get alone cannot tell it from
  // a key that is stored empty.
  EXPECT_EQ(config.Get("noSuchKey"), "");
  // The keys belong to the data folder whose store they wrote, not to this file.
  EXPECT_EQ(config.Get("storeKey"), "");
  EXPECT_EQ(config.Get("storeVerifyKey"), "");

  const Json saved = ReadJson(file);
  // Looks in the parsed file rather than calling Get, which could return a default for a key that
  // was never written.
  for (const auto& [key, fallback] : Config::Defaults()) EXPECT_TRUE(saved.contains(key)) << key;
  EXPECT_EQ(saved["storeKey"], "");
}

TEST(ConfigTest, KeysSetInTheFileAreKeptAndNoneAreAdded) {
  TempFolder dir;
  const auto file = dir / "config.json";
  const std::string key = HexEncode(NewAesKey());
  // A real key is spliced in because Load refuses a storeKey that is not 64 hexadecimal digits.
  const std::string text = R"({"gameApiBase": "https://api.example.test", "storeKey": ")" + key +
                           R"(", "storeVerifyKey": "", "custom": 5})";
  ASSERT_TRUE(WriteFileAtomic(file, text));
  const Config config = Config::Load(file);
  EXPECT_EQ(config.Get("gameApiBase"), "https://api.example.test");
  EXPECT_EQ(config.Get("storeKey"), key);
  EXPECT_EQ(config.Get("storeVerifyKey"), "");
  // A number is accepted under a key that has no default and is read back as text.
  EXPECT_EQ(config.Get("custom"), "5");
  // Compares the whole text, so an added default or mere reformatting would fail as well.
  EXPECT_EQ(ReadFile(file), text) << "loading never rewrites the file";
}

TEST(ConfigTest, ASettingsFileReachedThroughALinkIsRefusedAndLeftAlone) {
  TempFolder dir;
  const auto target = dir / "elsewhere.json";
  ASSERT_TRUE(WriteFileAtomic(target, R"({"supportMail": "a@example.test"})"));
  ::chmod(target.c_str(), 0644);
  const auto link = dir / "config.json";
  std::filesystem::create_symlink(target, link);
  try {
    Config::Load(link);
    // Reached only if Load returns. The try block stands in for EXPECT_THROW because the message
    // is examined too.
    ADD_FAILURE() << "loaded through a link";
  } catch (const ConfigError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("symbolic link"), std::string::npos) << what;
    EXPECT_NE(what.find("config.json"), std::string::npos) << what;
  }
  // chmod follows links, and Load tightens an ordinary 0644 file to 0600, so an unchanged 0644
  // shows that the refusal comes before any such step.
  EXPECT_EQ(ModeOf(target), 0644u) << "the mode of what the link points to is not changed";
}

TEST(ConfigTest, FileReadableByOthersIsTightened) {
  TempFolder dir;
  const auto file = dir / "config.json";
  // The first load creates the file; the mode is then widened so that the second load meets an
  // existing file with loose permissions.
  Config::Load(file);
  ::chmod(file.c_str(), 0644);
  LogRecord log;
  Config::Load(file);
  EXPECT_EQ(ModeOf(file), 0600u);
  EXPECT_TRUE(log.AnyContains("0600"));
}

TEST(ConfigTest, EnvironmentOverridesFileButIsNotSaved) {
  TempFolder dir;
  const auto file = dir / "config.json";
  // Loaded before the variables are set, yet the reads in the block see them: Get consults the
  // environment at the time of the call.
  Config config = Config::Load(file);
  {
    ScopedEnv env("KELVARD_SUPPORT_MAIL", "help@example.test");
    ScopedEnv empty("KELVARD_CLOUD_REGION", "");
    EXPECT_EQ(config.Get("supportMail"), "help@example.test");
    EXPECT_EQ(config.Get("cloudRegion"), "eu-west-1");  // empty means not set
    config.Set("privacyPage", "https://example.test/privacy");
    config.Save();
  }
  EXPECT_EQ(config.Get("supportMail"), "support@kelvard.invalid");
  const Json saved = ReadJson(file);
  EXPECT_EQ(saved["supportMail"], "support@kelvard.invalid");
  EXPECT_EQ(Config::Load(file).Get("privacyPage"), "https://example.test/privacy");
}

TEST(ConfigTest, StoreKeysFromEnvironmentMustBeKeys) {
  TempFolder dir;
  const auto file = dir / "config.json";
  Config::Load(file);
  const std::string key = HexEncode(NewAesKey());
  {
    ScopedEnv env("KELVARD_STORE_KEY", key);
    EXPECT_EQ(Config::Load(file).Get("storeKey"), key);
  }
  // The file is still valid here, so the exception comes from the variable alone: Load checks keys
  // from the environment too.
  ScopedEnv env("KELVARD_STORE_KEY", "short");
  EXPECT_THROW(Config::Load(file), ConfigError);
}

TEST(ConfigTest, BadFilesThrowOneLineReasonsWithoutValues) {
  // Planted in three of the four texts, so a message that quotes its input is caught. At 20
  // characters it also fails as a store key.
  const std::string secret = "s3cr3t-api-key-value";
  struct Case {
    const char* name;
    std::string text;
    const char* expected;
  };
  const Case cases[] = {
      {"not json", "{\"gameApiKey\": \"" + secret + "\", oops", "not valid JSON"},
      {"not an object", "[\"" + secret + "\"]", "expected a JSON object"},
      {"number for a string", "{\"gameApiKey\": 12}", "\"gameApiKey\" must be a string"},
      {"short store key", "{\"storeKey\": \"" + secret + "\"}", "\"storeKey\" must be 64 hexadecimal"},
  };
  for (const auto& c : cases) {
    TempFolder dir;
    const auto file = dir / "config.json";
    ASSERT_TRUE(WriteFileAtomic(file, c.text));
    try {
      Config::Load(file);
      ADD_FAILURE() << c.name << ": loaded";
    } catch (const ConfigError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.expected), std::string::npos) << c.name << ": " << what;
      EXPECT_NE(what.find("config.json"), std::string::npos) << what;
      EXPECT_EQ(what.find(secret), std::string::npos) << c.name << ": " << what;
      EXPECT_EQ(what.find('\n'), std::string::npos);
    }
    EXPECT_EQ(ReadFile(file), c.text) << c.name << ": a bad file must not be overwritten";
  }
}

TEST(ConfigTest, UnreadableFileThrows) {
  TempFolder dir;
  const auto file = dir / "config.json";
  // A directory in place of the file fails to read for every user, whereas removed permission bits
  // would not stop root.
  std::filesystem::create_directory(file);
  EXPECT_THROW(Config::Load(file), ConfigError);

  TempFolder blocked;
  // Here a regular file stands where a folder is needed, so config.json can be neither opened nor
  // created below it.
  ASSERT_TRUE(WriteFileAtomic(blocked / "file", "x"));
  EXPECT_THROW(Config::Load(blocked / "file" / "config.json"), ConfigError);
}

TEST(ConfigTest, SetRejectsBadStoreKeysAndSaveNeedsAFile) {
  // A default-constructed Config has no file behind it; values can be set and read, but Save has
  // nowhere to write and throws.
  Config config;
  EXPECT_THROW(config.Set("storeKey", "abc"), ConfigError);
  // Set refuses an empty store key, although Load accepts an empty one found in the file.
  EXPECT_THROW(config.Set("storeVerifyKey", ""), ConfigError);
  config.Set("chatInvite", "https://chat.example.test/x");
  EXPECT_EQ(config.Get("chatInvite"), "https://chat.example.test/x");
  // A refused Set leaves the earlier value in place.
  EXPECT_EQ(config.Get("storeKey"), "");
  EXPECT_THROW(config.Save(), ConfigError);
}

TEST(ConfigTest, DefaultFileFollowsXdgConfigHome) {
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", "/srv/conf");
    EXPECT_EQ(Config::DefaultFile(), std::filesystem::path("/srv/conf/kelvard/config.json"));
  }
  // The XDG convention requires absolute paths, so a relative value is ignored and HOME/.config is
  // used.
  ScopedEnv relative("XDG_CONFIG_HOME", "relative/conf");
  ScopedEnv home("HOME", "/home/ragna");
  EXPECT_EQ(Config::DefaultFile(), std::filesystem::path("/home/ragna/.config/kelvard/config.json"));
}

TEST(ConfigTest, CurrentIsReplacedInPlace) {
  TempFolder dir;
  // Should nothing have set the process-wide settings yet, the default file
  // lands in the temporary folder.
  ScopedEnv xdg("XDG_CONFIG_HOME", dir.path().string());
  Config& current = Config::Current();
  Config mine = Config::Load(dir / "config.json");
  mine.Set("storePage", "https://store.example.test");
  Config::SetCurrent(mine);
  // Equal addresses show that SetCurrent assigns into the existing object, so references taken
  // earlier stay valid and see the new values.
  EXPECT_EQ(&Config::Current(), &current);
  EXPECT_EQ(current.Get("storePage"), "https://store.example.test");
  EXPECT_EQ(current.Get("storeKey"), mine.Get("storeKey"));
}

}  // namespace
}  // namespace platform
