// The game's JSON reader against the library's own parser: on every text both
// must give the same tree (same kinds, numbers, member order) or the same
// reason. The fast reader hands what it does not take to the library, so a
// fault here is the fast reader taking a text the library refuses or
// building something else from it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/json/Json.h"
#include "platform/json/JsonLibraryParser.h"

namespace platform {
namespace {

// Equal values of the same kind all the way down: the library's == takes
// 1, 1u and 1.0 for the same number, the game's readers do not.
::testing::AssertionResult SameTree(const Json& a, const Json& b, const std::string& where = "$") {
  if (a.type() != b.type()) {
    return ::testing::AssertionFailure() << where << ": kinds differ (" << a.type_name() << ", " << b.type_name() << ")";
  }
  if (a.is_object()) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << where << ": member counts differ";
    auto ia = a.items().begin();
    auto ib = b.items().begin();
    for (; ia != a.items().end(); ++ia, ++ib) {
      if (ia.key() != ib.key()) return ::testing::AssertionFailure() << where << ": member order differs";
      if (auto same = SameTree(ia.value(), ib.value(), where + "." + ia.key()); !same) return same;
    }
    return ::testing::AssertionSuccess();
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << where << ": lengths differ";
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (auto same = SameTree(a[i], b[i], where + "[" + std::to_string(i) + "]"); !same) return same;
    }
    return ::testing::AssertionSuccess();
  }
  if (a.is_number_float()) {
    // Bit for bit, so a sign of zero or a last digit counts.
    const double x = a.get<double>();
    const double y = b.get<double>();
    if (std::memcmp(&x, &y, sizeof x) != 0) return ::testing::AssertionFailure() << where << ": " << x << " vs " << y;
    return ::testing::AssertionSuccess();
  }
  if (a != b) return ::testing::AssertionFailure() << where << ": " << a.dump() << " vs " << b.dump();
  return ::testing::AssertionSuccess();
}

// Both readers on one text, with the default limits or the given ones.
::testing::AssertionResult ReadAlike(std::string_view text, const json::ParseLimits& limits = {}) {
  std::string gameError;
  std::string libraryError;
  const auto game = json::TryParse(text, &gameError, limits);
  const auto library = json::detail::ParseWithLibrary(text, limits, libraryError);
  if (game.has_value() != library.has_value()) {
    return ::testing::AssertionFailure() << (game ? "only the game's reader took it" : "only the library took it: ")
                                         << gameError;
  }
  if (!game) {
    if (gameError != libraryError) return ::testing::AssertionFailure() << gameError << " vs " << libraryError;
    return ::testing::AssertionSuccess();
  }
  return SameTree(*game, *library);
}

TEST(JsonReaderTest, ValidTextsGiveTheLibrarysTree) {
  const std::vector<std::string> texts{
      "0", "-0", "1", "-1", "  7  ", "\t\r\n[]\n", "{}", "[[], {}, [[]]]", "true", "false", "null", "\"\"",
      // Integers: unsigned unless negative, a double once past 64 bits.
      "18446744073709551615", "18446744073709551616", "9223372036854775807", "9223372036854775808",
      "-9223372036854775808", "-9223372036854775809", "88888888888888888888888888",
      // Doubles, correctly rounded both ways; the smallest ones left to the library.
      "1.0", "-0.0", "0.1", "3.141592653589793", "1e5", "1E+5", "1e-5", "2.5E-3", "-1.7976931348623157e308",
      "4.9e-324", "1e-400", "2.2250738585072011e-308", "0.30000000000000004", "123456789012345678901234567890.5",
      // Texts: escapes, pairs of halves, raw UTF-8 of every length.
      R"("a\"b\\c\/d\b\f\n\r\t")", R"("\u0000\u001f\u0041\u00e9\u20ac")", R"("\ud83d\ude00 \uD834\uDD1E")",
      "\"h\xc3\xa9llo \xe2\x82\xac \xf0\x9f\x98\x80 \xed\x9f\xbf \xef\xbf\xbf \xf4\x8f\xbf\xbf\"", "\"\x7f\"",
      std::string("\"") + std::string(1000, 'x') + "\\n" + std::string(17, 'y') + "\"",
      // A repeated key keeps its first place and its last value.
      R"({"a": 1, "b": 2, "a": {"c": [3]}})", R"({"a": [1, 2], "a": null})", R"({"": 0, "": 1})",
      R"({"nested": {"deeper": {"deepest": [1, {"x": "y"}, -2.5e-3]}}, "list": [true, false, null]})",
      // A byte order mark, which the library skips; a zero byte, at which it stops reading.
      "\xef\xbb\xbf{\"a\": 1}", std::string("[1]\0[2", 6),
  };
  for (const auto& text : texts) {
    EXPECT_TRUE(ReadAlike(text)) << text;
    EXPECT_TRUE(json::TryParse(text).has_value()) << text;
  }
}

TEST(JsonReaderTest, FaultyTextsGiveTheLibrarysReason) {
  const std::vector<std::string> texts{
      "", " ", "[", "]", "{", "{\"a\"}", "{\"a\":}", "{\"a\" 1}", "{1: 2}", "[1,]", "{\"a\": 1,}", "[1 2]", "[1] [2]",
      "01", "-", "-a", "1.", ".5", "1e", "1e+", "+1", "0x10", "NaN", "Infinity", "1e999", "-1e400", "tru", "nul",
      "falsey", "True", "\"abc", "\"a\nb\"", "\"\t\"", std::string("\"a\0b\"", 5), R"("\x")", R"("\u12")",
      R"("\u12g4")", R"("\ud800")", R"("\ud800x")", R"("\ud800\u0041")", R"("\udc00")", "\"\x80\"", "\"\xc0\xaf\"",
      "\"\xc3\"", "\"\xe0\x80\xaf\"", "\"\xed\xa0\x80\"", "\"\xf0\x8f\xbf\xbf\"", "\"\xf4\x90\x80\x80\"", "\"\xf5\"",
      "\"\xff\"", "\xef\xbb", "\xef\xbb\xbe{}", std::string("[1\0]", 4), "/* no */ 1", "{\"a\": 1} x",
  };
  for (const auto& text : texts) {
    EXPECT_TRUE(ReadAlike(text)) << text;
    EXPECT_FALSE(json::TryParse(text).has_value()) << text;
  }
}

TEST(JsonReaderTest, NestingLimitsAreTheLibrarys) {
  const auto nested = [](int depth) { return std::string(depth, '[') + "1" + std::string(depth, ']'); };
  for (const int depth : {1, 63, 64, 65, 300}) {
    EXPECT_TRUE(ReadAlike(nested(depth))) << depth;
    EXPECT_TRUE(ReadAlike(nested(depth), {json::kMaxTextBytes, 2})) << depth;
    // Limits past what the fast reader recurses to stay the library's.
    EXPECT_TRUE(ReadAlike(nested(depth), {json::kMaxTextBytes, 1000})) << depth;
  }
  EXPECT_TRUE(ReadAlike("[[[]]]", {json::kMaxTextBytes, 0}));
}

// The game's own files, every one of them, read alike.
TEST(JsonReaderTest, EveryShippedFileReadsAlike) {
  const char* root = std::getenv("KELVARD_DATA_ROOT");
  if (root == nullptr) GTEST_SKIP() << "KELVARD_DATA_ROOT is not set";
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_TRUE(ReadAlike(text)) << entry.path();
    ++files;
  }
  EXPECT_GT(files, 0);
}

// Texts a byte or a few away from valid ones: where the fast reader and the
// library could part ways if either took a shortcut.
TEST(JsonReaderTest, DamagedTextsReadAlike) {
  const std::vector<std::string> seeds{
      R"({"messages": [{"id": "kv-1", "title": "Beacons \u00e9", "priority": 2, "hideRead": true, "n": -1.5e3},
                       {"id": "kv-2", "actionData": "https://kelvard.example/x", "list": [0, 18446744073709551616]}]})",
      "[\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\", \"\\ud83d\\ude00\", {\"a\": {\"a\": null}}, 12345678901234567890]",
  };
  const std::string alphabet = "{}[]\":,\\/ -+.0123456789eEtrufalsn\x80\xbf\xc3\xed\xf0\xf4";
  std::mt19937 random(20261228);
  for (const auto& seed : seeds) {
    ASSERT_TRUE(ReadAlike(seed));
    for (int round = 0; round < 3000; ++round) {
      std::string text = seed;
      const int edits = 1 + static_cast<int>(random() % 3);
      for (int e = 0; e < edits && !text.empty(); ++e) {
        const std::size_t at = random() % text.size();
        switch (random() % 3) {
          case 0:
            text[at] = alphabet[random() % alphabet.size()];
            break;
          case 1:
            text.erase(at, 1);
            break;
          default:
            text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), alphabet[random() % alphabet.size()]);
            break;
        }
      }
      ASSERT_TRUE(ReadAlike(text)) << text;
    }
  }
}

}  // namespace
}  // namespace platform
