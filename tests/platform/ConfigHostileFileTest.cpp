// Config files a hostile or broken machine leaves: each is refused with one
// line that names the file, and the file is left as it was.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlatformTestSupport.h"
#include "platform/os/Config.h"
#include "platform/storage/AtomicFile.h"

namespace platform {
namespace {

using testsupport::TempFolder;

// Builds an object holding depth nested empty arrays. The object is a level too, so Deep(15)
// reaches 16 levels.
std::string Deep(int depth) {
  return "{\"custom\": " + std::string(static_cast<std::size_t>(depth), '[') +
         std::string(static_cast<std::size_t>(depth), ']') + "}";
}

// Returns an empty string when the file loads. Only ConfigError is caught, so an exception of
// another type escapes and fails the test.
std::string LoadError(const std::filesystem::path& file) {
  try {
    Config::Load(file);
  } catch (const ConfigError& e) {
    return e.what();
  }
  return "";
}

TEST(ConfigHostileFileTest, DeepOverflowingOrOversizedFilesAreOneLineReasonsAndKept) {
  struct Case {
    const char* name;
    std::string text;
    const char* expected;
  };
  // Byte positions count from 0. In Deep the brackets start at byte 11 and the 16th, at 11 + 15 =
  // 26, opens level 17. Each {"a": is 5 bytes long, so the 17th brace is at 16 * 5 = 80. Both are
  // refused at the first level too many, however much text follows.
  const std::vector<Case> cases{
      // Without store keys the game would write them back, walking every level.
      {"nested 20,000 deep", Deep(20000), "nested deeper than 16 levels at byte 26"},
      {"nested 200,000 deep, cut off", [] {
         std::string t;
         for (int i = 0; i < 200000; ++i) t += "{\"a\":";
         return t;
       }(), "nested deeper than 16 levels at byte 80"},
      {"number beyond a double", R"({"x": 1e999})", "number out of range at byte 6"},
      {"a bad byte", R"({"gameApiKey": "k",, "x": 1})", "syntax error at byte 19"},
      {"larger than a config", "{\"pad\": \"" + std::string(2 * 1024 * 1024, 'x') + "\"}", "larger than 1048576 bytes"},
  };
  for (const auto& c : cases) {
    TempFolder dir;
    const auto file = dir / "config.json";
    ASSERT_TRUE(WriteFileAtomic(file, c.text));
    const std::string error = LoadError(file);
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
    EXPECT_NE(error.find("config.json"), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.name;
    EXPECT_EQ(ReadFile(file), c.text) << c.name << ": a refused file is kept as it was";
  }
}

// Uses exactly the 16 levels allowed, to show that the limit itself is still accepted and that
// saving keeps the nested value of an unknown key.
TEST(ConfigHostileFileTest, NestingWithinTheLimitIsKeptAndWrittenBack) {
  TempFolder dir;
  const auto file = dir / "config.json";
  ASSERT_TRUE(WriteFileAtomic(file, Deep(15)));
  const Config config = Config::Load(file);
  config.Save();
  const Json saved = json::Parse(ReadFile(file).value());
  EXPECT_EQ(saved["custom"], json::Parse(std::string(15, '[') + std::string(15, ']')));
}

// Reading /dev/zero would never reach an end, and opening a FIFO for reading normally blocks until
// a writer appears. The file type therefore has to be checked without waiting on either, or this
// test would hang instead of failing.
TEST(ConfigHostileFileTest, DevicesAndFifosAreRefusedWithoutReadingOrWaiting) {
  EXPECT_NE(LoadError("/dev/zero").find("not a regular file"), std::string::npos);
  TempFolder dir;
  const auto fifo = dir / "config.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string error = LoadError(fifo);
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
  EXPECT_NE(error.find("config.json"), std::string::npos) << error;
}

}  // namespace
}  // namespace platform
