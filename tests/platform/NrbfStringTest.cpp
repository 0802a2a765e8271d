/*
 * Checks the string reader and writer as a pair: exact output bytes first, then round trips, then
 * input the reader must refuse. Tests that corrupt input start from bytes built by hand or by the
 * writer, so each differs from a good file in a known way. Refusals come back as an empty
 * optional, and where an error string is passed the tests look at its text too.
 */
#include "platform/nrbf/NrbfString.h"

#include "platform/nrbf/LegacySlot.h"
#include "platform/nrbf/NrbfWriter.h"

#include <gtest/gtest.h>

namespace platform::nrbf {
namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

TEST(NrbfStringTest, WritesThePublishedLayout) {
  // Header (root 1, header -1, version 1.0), one string record with id 1, end.
  const auto expected = Bytes({0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x00,
                               0x00, 0x00, 0x00, 0x06, 0x01, 0x00, 0x00, 0x00, 0x03, 'a',  'b',  'c',  0x0B});
  EXPECT_EQ(WriteString("abc"), expected);
}

TEST(NrbfStringTest, LengthPrefixUsesSevenBitGroups) {
  // 300 = 0b1_0010_1100: low group 0x2C with the continuation bit, then 0x02.
  const auto bytes = WriteString(std::string(300, 'x'));
  // Stops the test before the two index reads below if the output is too short to hold a prefix.
  ASSERT_GT(bytes.size(), 24u);
  EXPECT_EQ(bytes[22], 0xAC);
  EXPECT_EQ(bytes[23], 0x02);
  // 17 header bytes, 5 for record type and id, 2 for the prefix, the text and the end byte: 325.
  EXPECT_EQ(bytes.size(), 17u + 5u + 2u + 300u + 1u);
}

TEST(NrbfStringTest, RoundTripsTexts) {
  // 127 and 128 sit on either side of the step from a one-byte to a two-byte length prefix, and
  // 20000 needs three. The last text gives its length, 10, because a plain literal would end at
  // the nul.
  const std::vector<std::string> texts = {
      "",
      "{\"0\":\"{\\\"name\\\":\\\"Hrafn\\\"}\"}",
      "Þórr ok Óðinn — ᚠᚢᚦ 🪓",
      std::string(127, 'a'),
      std::string(128, 'b'),
      std::string(20000, 'c'),
      std::string("nul\0inside", 10),
  };
  for (const auto& text : texts) {
    std::string error;
    auto back = ReadString(WriteString(text), &error);
    ASSERT_TRUE(back.has_value()) << error;
    EXPECT_EQ(*back, text);
  }
}

TEST(NrbfStringTest, IllFormedUtf8IsReplacedNotRefused) {
  // Each of the three bad bytes gets its own U+FFFD, so 6 bytes in become 12 out.
  auto back = ReadString(WriteString(std::string("ok\xFF\xC0\x80!", 6)));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, "ok\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD!");
}

TEST(NrbfStringTest, RefusesGraphsThatAreNotOneString) {
  std::string error;
  EXPECT_FALSE(ReadString(WriteLegacySlot(LegacySlot{}), &error).has_value());
  EXPECT_FALSE(error.empty());

  NrbfWriter two;
  two.Header(1);
  two.ObjectString(1, "a");
  two.ObjectString(2, "b");
  two.MessageEnd();
  EXPECT_FALSE(ReadString(two.bytes()).has_value());

  NrbfWriter wrongRoot;
  wrongRoot.Header(2);
  wrongRoot.ObjectString(1, "a");
  wrongRoot.MessageEnd();
  EXPECT_FALSE(ReadString(wrongRoot.bytes(), &error).has_value());
  EXPECT_NE(error.find("root"), std::string::npos) << error;
}

TEST(NrbfStringTest, EveryTruncationAndAnyTrailingByteFails) {
  const auto bytes = WriteString("the graveyard remembers");
  // Starts at 0, so empty input is covered, and stops one byte short of the whole file.
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::string error;
    EXPECT_FALSE(ReadString(std::span(bytes.data(), n), &error).has_value()) << n;
    EXPECT_FALSE(error.empty()) << n;
  }
  auto longer = bytes;
  longer.push_back(0);
  EXPECT_FALSE(ReadString(longer).has_value());
}

TEST(NrbfStringTest, RefusesOversizedLengthsWithoutReadingThem) {
  // An 18 MiB length prefix in a 28-byte file.
  auto bytes = Bytes({0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x00,
                      0x00, 0x00, 0x00, 0x06, 0x01, 0x00, 0x00, 0x00, 0x80, 0x80, 0x80, 0x09, 'x',  0x0B});
  std::string error;
  EXPECT_FALSE(ReadString(bytes, &error).has_value());
  EXPECT_NE(error.find("exceeds"), std::string::npos) << error;

  // A length prefix that runs past 31 bits.
  bytes[25] = 0xFF;
  // Bytes 22 to 26 now form a five-byte prefix whose last group, shifted by 28, reaches past bit
  // 31.
  bytes[26] = 0x7F;
  EXPECT_FALSE(ReadString(bytes, &error).has_value());
}

}  // namespace
}  // namespace platform::nrbf
