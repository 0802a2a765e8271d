// What the JSON utility does with text from outside the game: nesting and
// size limits, one-line reasons that name a byte (counted from 0), and
// conversions that check every integer against its type.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/Json.h"

namespace platform {
namespace {

// Gives text exactly depth levels deep, such as "[[]]" for 2.
std::string Nested(int depth, char open = '[', char close = ']') {
  return std::string(static_cast<std::size_t>(depth), open) + std::string(static_cast<std::size_t>(depth), close);
}

// Gives {"a":{"a":1}} for a depth of 2. The innermost 1 is no container and adds no level, so
// depth is the exact nesting.
std::string NestedObjects(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "{\"a\":";
  text += "1";
  text += std::string(static_cast<std::size_t>(depth), '}');
  return text;
}

// Returns the reason a text is refused, and fails the test if it parses after all. Only the first
// 40 bytes go into the failure message, since some callers pass hundreds of thousands.
std::string ParseError(std::string_view text, const json::ParseLimits& limits = {}) {
  std::string error;
  EXPECT_FALSE(json::TryParse(text, &error, limits).has_value()) << text.substr(0, 40);
  return error;
}

TEST(JsonLimitsTest, NestingUpToTheLimitParsesAndOneDeeperIsRefusedAtItsBracket) {
  EXPECT_TRUE(json::TryParse(Nested(json::kMaxDepth)).has_value());
  EXPECT_TRUE(json::TryParse(NestedObjects(json::kMaxDepth)).has_value());
  // The 64 allowed brackets fill bytes 0 to 63, so the one too many is at byte 64.
  EXPECT_EQ(ParseError(Nested(json::kMaxDepth + 1)), "nested deeper than 64 levels at byte 64 (line 1)");
  EXPECT_NE(ParseError(NestedObjects(json::kMaxDepth + 1)).find("nested deeper than 64 levels"), std::string::npos);
  // Brackets inside texts are not nesting.
  EXPECT_TRUE(json::TryParse("[\"" + std::string(1000, '[') + "\"]").has_value());
  EXPECT_EQ(ParseError("[[[", {json::kMaxTextBytes, 2}), "nested deeper than 2 levels at byte 2 (line 1)");
}

TEST(JsonLimitsTest, AFileOfHundredsOfThousandsOfBracketsIsRefusedWithoutExhaustingTheStack) {
  // Complete or cut off, objects or lists: each is one reason, no crash.
  for (const std::string& text : {Nested(200000), std::string(200000, '['), NestedObjects(200000)}) {
    const std::string error = ParseError(text);
    EXPECT_NE(error.find("nested deeper than"), std::string::npos) << error;
    // Both ways in are tried: TryParse hands back a reason, while Parse throws.
    EXPECT_THROW(json::Parse(text), JsonError);
  }
}

TEST(JsonLimitsTest, TextLargerThanTheLimitIsRefusedBeforeParsing) {
  // One bracket, 100 blanks and one bracket make 102 bytes. A limit of 102 lets the text through
  // and 101 refuses it, so the limit itself is still allowed. The message gives the limit, not the
  // size of the text.
  const std::string text = "[" + std::string(100, ' ') + "]";
  EXPECT_TRUE(json::TryParse(text, nullptr, {text.size(), json::kMaxDepth}).has_value());
  EXPECT_EQ(ParseError(text, {text.size() - 1, json::kMaxDepth}), "larger than 101 bytes");
  // Blanks alone would be a syntax error too; getting the size as the reason shows that it is
  // checked first.
  EXPECT_EQ(ParseError(std::string(2048, ' '), {1024, json::kMaxDepth}), "larger than 1 KiB");
}

TEST(JsonLimitsTest, ReasonsNameTheByteCountedFromZeroAndNeverQuoteTheText) {
  struct Case {
    std::string text;
    std::string reason;
  };
  // A syntax error names the byte where parsing cannot go on: in {"a":} the closing brace is byte
  // 5, and in the text with line breaks the s of the bare word is byte 11. A number out of range
  // is named by its first byte, the sign included, so -1e400 is at byte 4.
  const std::vector<Case> cases{
      {R"({"a":})", "syntax error at byte 5 (line 1)"},
      {"", "syntax error at byte 0 (line 1)"},
      {"{\n  \"key\": secret\n}", "syntax error at byte 11 (line 2)"},
      {R"({"x": 1e999})", "number out of range at byte 6 (line 1)"},
      {R"([1, -1e400])", "number out of range at byte 4 (line 1)"},
      {"[1] [2]", "syntax error at byte 4 (line 1)"},
  };
  for (const auto& c : cases) {
    const std::string error = ParseError(c.text);
    EXPECT_EQ(error, c.reason) << c.text;
    EXPECT_EQ(error.find("secret"), std::string::npos);
    // The throwing call must give the same reason, word for word, as the one that returns it.
    try {
      json::Parse(c.text);
      ADD_FAILURE() << c.text << ": parsed";
    } catch (const JsonError& e) {
      EXPECT_EQ(std::string(e.what()), c.reason);
    }
  }
}

// Reads the text as a T and returns the reason for a refusal, or an empty string when the value
// was accepted.
template <class T>
std::string ConversionError(const std::string& text) {
  T out{};
  try {
    json::ReadValue(json::Parse(text), out);
  } catch (const JsonError& e) {
    return e.what();
  }
  return "";
}

// An int8_t holds -128 to 127, so 300 and -129 lie just outside what the enum can store. The check
// is against this underlying type, not against the named values.
enum class Small : std::int8_t { A = 0 };

TEST(JsonLimitsTest, EveryIntegerIsCheckedAgainstItsTypeAloneInListsAndInDictionaries) {
  struct Case {
    const char* what;
    std::string error;
    const char* expected;
  };
  // The conversions run while the table is built; the loop below only compares. Whole numbers
  // written with an exponent count too: 88e8 is 8800000000, above the largest int. Inside
  // containers each level puts its index or key in front, so a fault in the second item of the
  // second list reads "[1]: [1]:".
  const std::vector<Case> cases{
      {"int above", ConversionError<int>("2147483648"), "number out of range"},
      {"int below", ConversionError<int>("-2147483649"), "number out of range"},
      {"int beyond 64 bits", ConversionError<int>("88888888888888888888"), "number out of range"},
      {"int from exponent", ConversionError<int>("88e8"), "number out of range"},
      {"unsigned from negative", ConversionError<std::uint32_t>("-1"), "number out of range"},
      {"64-bit beyond", ConversionError<std::int64_t>("9223372036854775808"), "number out of range"},
      {"float beyond", ConversionError<float>("1e39"), "number out of range"},
      {"enum beyond", ConversionError<Small>("300"), "number out of range"},
      {"list element", ConversionError<std::vector<int>>("[0, 88888888888888888888]"), "[1]: number out of range"},
      {"enum list", ConversionError<std::vector<Small>>("[0, -129]"), "[1]: number out of range"},
      {"list of lists", ConversionError<std::vector<std::vector<int>>>("[[], [1, 2147483648]]"),
       "[1]: [1]: number out of range"},
      {"dictionary value", ConversionError<std::map<std::string, int>>(R"({"hunt": 4294967296})"),
       "\"hunt\": number out of range"},
      {"text in a list", ConversionError<std::vector<std::string>>("[\"a\", 5]"), "[1]: not a string"},
      {"list for a list", ConversionError<std::vector<int>>("{}"), "not an array"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error, c.expected) << c.what;

  // What fits is read as it is.
  EXPECT_EQ(ConversionError<int>("-2147483648"), "");
  // 3.0 has a fraction part but no fraction, so it is accepted as the integer 3.
  EXPECT_EQ(ConversionError<std::vector<int>>("[2147483647, -2147483648, 3.0]"), "");
  std::vector<int> values;
  json::ReadValue(json::Parse("[2147483647, -2147483648, 3.0]"), values);
  EXPECT_EQ(values, (std::vector<int>{2147483647, -2147483648, 3}));
  std::optional<int> maybe;
  json::ReadValue(json::Parse("7"), maybe);
  EXPECT_EQ(maybe, 7);
}

TEST(JsonLimitsTest, ReadNamesTheKeyOfAValueOutOfRange) {
  const Json record = json::Parse(R"({"defeatedReligions": [88888888888888888888], "glory": 5})");
  std::vector<int> religions;
  try {
    json::Read(record, "defeatedReligions", religions);
    ADD_FAILURE() << "read";
  } catch (const JsonError& e) {
    EXPECT_EQ(std::string(e.what()), "\"defeatedReligions\": [0]: number out of range");
  }
  EXPECT_TRUE(religions.empty()) << "a refused list leaves the field as it was";
  int glory = 0;
  // One bad value does not spoil the record: other keys can still be read from it after the
  // refusal.
  json::Read(record, "glory", glory);
  EXPECT_EQ(glory, 5);
}

// Containers are named by kind without looking inside, so depth does not matter, while numbers and
// short texts are shown as they are. Long texts are cut and end in "...". In the last case the 38
// letters stay and the first é, two bytes long, is dropped whole.
TEST(JsonLimitsTest, DescribeKeepsErrorMessagesShort) {
  Json deep = Json::array();
  for (int i = 0; i < 100000; ++i) deep = Json::array({std::move(deep)});
  EXPECT_EQ(json::Describe(deep), "a list");
  EXPECT_EQ(json::Describe(Json::object()), "an object");
  EXPECT_EQ(json::Describe(Json(12)), "12");
  EXPECT_EQ(json::Describe(Json("Bold")), "\"Bold\"");
  const std::string shown = json::Describe(Json(std::string(500, 'x')));
  EXPECT_LT(shown.size(), 50u);
  EXPECT_EQ(shown.substr(shown.size() - 3), "...");
  // A long text is cut between characters, never inside one.
  EXPECT_EQ(json::Describe(Json(std::string(38, 'a') + "\u00e9\u00e9\u00e9")), "\"" + std::string(38, 'a') + "...");
}

}  // namespace
}  // namespace platform
