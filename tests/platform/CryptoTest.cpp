/*
 * Checks hashing, text encodings, random values and AES-GCM with known answers, round trips and
 * damaged input. Known answers tie the output to the published standards, round trips cover
 * lengths and byte values, and the rejection tests expect an empty optional rather than partial
 * output. An encrypted blob is a single string holding nonce, ciphertext and tag in that order,
 * and the AES-GCM tests build, measure and alter blobs by that layout.
 */
#include "platform/crypto/Crypto.h"

#include <gtest/gtest.h>

#include <set>

namespace platform {
namespace {

// Views the characters as bytes without copying, so the text must outlive the returned span.
std::span<const uint8_t> AsBytes(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(CryptoTest, Sha1MatchesPublishedVectors) {
  struct Case {
    std::string input;
    const char* hex;
  };
  // The lengths matter: SHA-1 works on 64-byte blocks and adds at least 9 bytes of padding, so the
  // 56-character input spills into a second block, and a million characters fill exactly 15625
  // blocks before padding.
  const Case cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {"The quick brown fox jumps over the lazy dog", "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const auto& c : cases) {
    // Prints at most 20 characters so that a failure on the million-character case does not flood
    // the output.
    EXPECT_EQ(Sha1Hex(c.input), c.hex) << c.input.substr(0, 20);
    EXPECT_EQ(HexEncode(Sha1(c.input)), c.hex);
  }
}

TEST(CryptoTest, Sha1OfBinaryDataIncludesEmbeddedZeros) {
  // The explicit length keeps the zero and the b. A hash that stopped at the zero would give the
  // same result for both inputs.
  EXPECT_NE(Sha1Hex(std::string("a\0b", 3)), Sha1Hex("a"));
}

TEST(CryptoTest, HmacSha256MatchesRfc4231) {
  const std::string key = "Jefe";
  EXPECT_EQ(HexEncode(HmacSha256(AsBytes(key), "what do ya want for nothing?")),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(CryptoTest, Base64MatchesRfc4648Vectors) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(Base64Encode(plain), encoded);
    // The decoder returns an optional, so this comparison fails for a refusal as well as for wrong
    // bytes.
    ASSERT_EQ(Base64Decode(encoded), plain) << encoded;
  }
}

TEST(CryptoTest, Base64RoundTripsEveryByteAndLength) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  for (size_t length = 0; length <= all.size(); ++length) {
    // Takes the tail, so high byte values come first: length 3 gives fd fe ff. Growing the length
    // passes through all three remainders modulo 3, and so all padding forms.
    const std::string piece = all.substr(all.size() - length);
    const std::string encoded = Base64Encode(piece);
    EXPECT_EQ(encoded.size() % 4, 0u);
    ASSERT_EQ(Base64Decode(encoded), piece) << length;
  }
  const auto bytes = RandomBytes(999);
  EXPECT_EQ(Base64Decode(Base64Encode(bytes)), std::string(bytes.begin(), bytes.end()));
}

TEST(CryptoTest, Base64RejectsMalformedText) {
  // Zh== differs from the valid Zg== only in bits that carry no data: g is 32 (100000) and h is 33
  // (100001), and with two padding characters the last four bits are unused. Accepting both would
  // give one byte two encodings.
  const char* bad[] = {
      "Zg",        // missing padding
      "Zg=",       // short padding
      "Z===",      // too much padding
      "Zm9v\n",    // whitespace
      "Zm 9v",     // space inside
      "Zm9v!A==",  // outside the alphabet
      "=Zm9",      // padding first
      "Zg==Zg==",  // padding in the middle
      "Zh==",      // stray bits after the last byte
      "Zm9=",      // stray bits after the last byte
      "Zm9vYmFy-_==",  // URL alphabet
  };
  for (const char* text : bad) EXPECT_FALSE(Base64Decode(text).has_value()) << text;
  // The explicit length makes 8 characters, a multiple of four, so it is the embedded zero that
  // has to be refused and not the length.
  EXPECT_FALSE(Base64Decode(std::string("Zm9v\0AAA", 8)).has_value());
}

TEST(CryptoTest, HexAndKeysFromHex) {
  EXPECT_EQ(HexEncode(std::string("\x00\x7f\xff", 3)), "007fff");
  // Decoding takes either letter case, while encoding produces lower case.
  EXPECT_EQ(HexDecode("007FfF"), (std::vector<uint8_t>{0x00, 0x7f, 0xff}));
  EXPECT_FALSE(HexDecode("abc").has_value());
  EXPECT_FALSE(HexDecode("zz").has_value());

  // 32 bytes counting up from 00 to 1f, so byte i must equal i. The capital F at the end covers
  // mixed case.
  const std::string hex = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1F";
  const auto key = AesKeyFromHex(hex);
  ASSERT_TRUE(key.has_value());
  for (size_t i = 0; i < key->size(); ++i) EXPECT_EQ((*key)[i], i);
  EXPECT_FALSE(AesKeyFromHex(hex.substr(1)).has_value());
  // 66 valid digits: only the length is wrong. The next line has the right length but one
  // character that is not a digit.
  EXPECT_FALSE(AesKeyFromHex(hex + "00").has_value());
  EXPECT_FALSE(AesKeyFromHex(std::string(63, '0') + "g").has_value());
  EXPECT_FALSE(AesKeyFromHex("").has_value());
}

TEST(CryptoTest, RandomBytesHaveTheSizeAskedAndDiffer) {
  EXPECT_TRUE(RandomBytes(0).empty());
  const auto a = RandomBytes(32);
  const auto b = RandomBytes(32);
  EXPECT_EQ(a.size(), 32u);
  // Two independent 32-byte draws match with a chance of 1 in 2^256, so equality would mean a
  // stuck generator.
  EXPECT_NE(a, b);
  EXPECT_NE(NewAesKey(), NewAesKey());
}

// xxxxxxxx-xxxx-4xxx-[89ab]xxx-xxxxxxxxxxxx, lower-case hex.
bool IsVersion4Guid(const std::string& guid) {
  // Has to come first, because the fixed positions read below, up to index 35, rely on this
  // length.
  if (guid.size() != 36) return false;
  for (size_t i = 0; i < guid.size(); ++i) {
    const char c = guid[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  // Index 14 opens the third group and holds the version. Index 19 opens the fourth; its top two
  // bits must be 10, which leaves 8, 9, a and b.
  return guid[14] == '4' && std::string_view("89ab").find(guid[19]) != std::string_view::npos;
}

TEST(CryptoTest, GuidsAreVersion4AndUnique) {
  // Tests the helper itself: a well-formed GUID whose version digit is 1 must be turned down.
  EXPECT_FALSE(IsVersion4Guid("00000000-0000-1000-8000-000000000000"));
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    const std::string guid = NewGuid();
    ASSERT_TRUE(IsVersion4Guid(guid)) << guid;
    seen.insert(guid);
  }
  EXPECT_EQ(seen.size(), 1000u);
}

// GoogleTest builds a new fixture object for each test, so no two tests share a key.
class AesGcmTest : public ::testing::Test {
 protected:
  AesKey key_ = NewAesKey();
};

TEST_F(AesGcmTest, DecryptsPublishedVector) {
  // AES-256, zero key and nonce, one zero block.
  const AesKey zero{};
  // The 24 zero digits are the 12-byte nonce; the 64 digits after them are 16 bytes of ciphertext
  // and the 16-byte tag.
  auto blob = HexDecode(std::string(24, '0') + "cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919");
  ASSERT_TRUE(blob);
  const auto plain = AesGcmDecrypt(zero, std::string(blob->begin(), blob->end()));
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(*plain, std::string(16, '\0'));

  // Nonce and tag with nothing between them: an empty plaintext still authenticates and yields an
  // empty string, which is distinct from a refusal.
  auto emptyBlob = HexDecode(std::string(24, '0') + "530f8afbc74536b9a963b4f1c4cb738b");
  ASSERT_TRUE(emptyBlob);
  EXPECT_EQ(AesGcmDecrypt(zero, std::string(emptyBlob->begin(), emptyBlob->end())), "");
}

TEST_F(AesGcmTest, RoundTripsAndLaysOutNonceCipherTag) {
  // The lengths sit around the 16-byte AES block. GCM adds no padding, so 17 characters give 12 +
  // 17 + 16 = 45 bytes.
  for (size_t length : {0u, 1u, 15u, 16u, 17u, 1000u}) {
    const std::string plain(length, 'x');
    const std::string blob = AesGcmEncrypt(key_, plain, "aad");
    EXPECT_EQ(blob.size(), kAesGcmNonceSize + length + kAesGcmTagSize);
    EXPECT_EQ(AesGcmDecrypt(key_, blob, "aad"), plain) << length;
  }
}

TEST_F(AesGcmTest, EachEncryptionUsesAFreshNonce) {
  const std::string a = AesGcmEncrypt(key_, "same");
  const std::string b = AesGcmEncrypt(key_, "same");
  // A GCM nonce must not repeat under one key: a repeat exposes the XOR of the two plaintexts and
  // undermines the tag.
  EXPECT_NE(a.substr(0, kAesGcmNonceSize), b.substr(0, kAesGcmNonceSize));
  EXPECT_NE(a, b);
}

TEST_F(AesGcmTest, RejectsEveryAlteredByte) {
  const std::string blob = AesGcmEncrypt(key_, "gold: 1200", "money");
  // Walks through nonce, ciphertext and tag alike: 12 + 10 + 16 = 38 positions for this text.
  for (size_t i = 0; i < blob.size(); ++i) {
    std::string altered = blob;
    altered[i] = static_cast<char>(altered[i] ^ 0x01);
    EXPECT_FALSE(AesGcmDecrypt(key_, altered, "money").has_value()) << "byte " << i;
  }
}

TEST_F(AesGcmTest, RejectsWrongKeyOtherAssociatedDataAndShortBlobs) {
  const std::string blob = AesGcmEncrypt(key_, "secret", "slot-1");
  EXPECT_FALSE(AesGcmDecrypt(NewAesKey(), blob, "slot-1").has_value());
  EXPECT_FALSE(AesGcmDecrypt(key_, blob, "slot-2").has_value());
  // Leaving the associated data out counts as a mismatch too.
  EXPECT_FALSE(AesGcmDecrypt(key_, blob).has_value());
  EXPECT_FALSE(AesGcmDecrypt(key_, blob.substr(0, blob.size() - 1), "slot-1").has_value());
  EXPECT_FALSE(AesGcmDecrypt(key_, blob + "x", "slot-1").has_value());
  EXPECT_FALSE(AesGcmDecrypt(key_, "").has_value());
  // One byte less than the smallest possible blob, 27 instead of 28, so no ciphertext length can
  // be worked out from it.
  EXPECT_FALSE(AesGcmDecrypt(key_, std::string(kAesGcmNonceSize + kAesGcmTagSize - 1, 'a')).has_value());
}

}  // namespace
}  // namespace platform
