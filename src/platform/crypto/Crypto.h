#pragma once

// Hashes, encodings, random bytes and authenticated encryption over OpenSSL.
// Failures of the library itself (no entropy, allocation failure) throw
// CryptoError; bad input is reported through the return value.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct CryptoError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

using AesKey = std::array<uint8_t, 32>;

inline constexpr size_t kAesGcmNonceSize = 12;
inline constexpr size_t kAesGcmTagSize = 16;

std::array<uint8_t, 20> Sha1(std::string_view data);
std::string Sha1Hex(std::string_view data);
std::array<uint8_t, 32> Sha256(std::string_view data);
// Lower-case hexadecimal.
std::string Sha256Hex(std::string_view data);
std::array<uint8_t, 32> HmacSha256(std::span<const uint8_t> key, std::string_view data);

// Standard alphabet with padding.
std::string Base64Encode(std::span<const uint8_t> bytes);
std::string Base64Encode(std::string_view bytes);
// nullopt unless the text is canonical padded Base64 (no whitespace).
std::optional<std::string> Base64Decode(std::string_view text);

// Lower-case hex.
std::string HexEncode(std::span<const uint8_t> bytes);
std::string HexEncode(std::string_view bytes);
// nullopt on an odd length or a non-hex character; either case accepted.
std::optional<std::vector<uint8_t>> HexDecode(std::string_view hex);
// A 256-bit key written as 64 hex characters.
std::optional<AesKey> AesKeyFromHex(std::string_view hex);

std::vector<uint8_t> RandomBytes(size_t count);
AesKey NewAesKey();
// RFC 4122 version 4: 36 characters, lower-case, hyphenated.
std::string NewGuid();

// Returns nonce || ciphertext || tag. The associated data is authenticated but
// not stored: decryption must be given the same bytes.
std::string AesGcmEncrypt(std::span<const uint8_t, 32> key, std::string_view plaintext,
                          std::string_view associatedData = {});
// nullopt when the blob is too short or the tag does not verify.
std::optional<std::string> AesGcmDecrypt(std::span<const uint8_t, 32> key, std::string_view blob,
                                         std::string_view associatedData = {});

// Wipes memory that held key material.
void SecureWipe(void* data, size_t size);

}  // namespace platform
