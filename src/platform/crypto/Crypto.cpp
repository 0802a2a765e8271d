/*
 * Wraps OpenSSL for hashing, random bytes and AES-256-GCM, and adds its own Base64 and hex
 * conversion. Encryption returns one string holding nonce, ciphertext and tag in that order, and
 * decryption takes the same layout apart, so the two must change together. Failures to set up a
 * cipher, hash or draw random bytes throw CryptoError, while malformed text or a blob that does
 * not authenticate comes back as nullopt. No state is kept between calls.
 */
#include "platform/crypto/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace platform {
namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kHexDigits[] = "0123456789abcdef";
// EVP update calls take an int length; larger inputs go through in pieces.
constexpr size_t kMaxChunk = size_t{1} << 30;

const uint8_t* Bytes(std::string_view s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// The -1 also covers '=', so padding anywhere but at the end makes Base64Decode fail.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct CipherCtxDeleter {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

// Throws rather than returning null, so callers use the context unchecked; the deleter frees it on
// every way out, exceptions included.
CipherCtx NewCipherCtx() {
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) throw CryptoError("cannot allocate a cipher context");
  return ctx;
}

// Calls update on successive pieces and stops at the first failure. An input of 2.5 GiB goes
// through as 1, 1 and 0.5 GiB, each of which fits an int. Empty input makes no call at all and
// counts as success.
template <class Update>
bool UpdateInChunks(const uint8_t* data, size_t size, Update&& update) {
  while (size > 0) {
    const size_t chunk = std::min(size, kMaxChunk);
    if (!update(data, static_cast<int>(chunk))) return false;
    data += chunk;
    size -= chunk;
  }
  return true;
}

}  // namespace

std::array<uint8_t, 20> Sha1(std::string_view data) {
  std::array<uint8_t, 20> digest{};
  unsigned int length = 0;
  if (EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_sha1(), nullptr) != 1 ||
      length != digest.size()) {
    throw CryptoError("SHA-1 failed");
  }
  return digest;
}

std::string Sha1Hex(std::string_view data) { return HexEncode(Sha1(data)); }

std::array<uint8_t, 32> Sha256(std::string_view data) {
  std::array<uint8_t, 32> digest{};
  unsigned int length = 0;
  if (EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
      length != digest.size()) {
    throw CryptoError("SHA-256 failed");
  }
  return digest;
}

std::string Sha256Hex(std::string_view data) { return HexEncode(Sha256(data)); }

std::array<uint8_t, 32> HmacSha256(std::span<const uint8_t> key, std::string_view data) {
  std::array<uint8_t, 32> mac{};
  unsigned int length = 0;
  // HMAC takes the key length as an int, so a longer key is refused before the cast could change
  // its value.
  if (key.size() > INT_MAX ||
      HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), Bytes(data), data.size(), mac.data(),
           &length) == nullptr ||
      length != mac.size()) {
    throw CryptoError("HMAC-SHA256 failed");
  }
  return mac;
}

std::string Base64Encode(std::span<const uint8_t> bytes) {
  std::string out;
  // Rounds up to whole groups of three: 4 bytes give (4 + 2) / 3 * 4 = 8 characters, padding
  // included.
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Three bytes make 24 bits, cut into four 6-bit indexes from the top: "Man" is 0x4D616E, giving
  // 19, 22, 5, 46 and so "TWFu".
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kBase64Alphabet[(v >> 18) & 63];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += kBase64Alphabet[(v >> 6) & 63];
    out += kBase64Alphabet[v & 63];
  }
  const size_t rest = bytes.size() - i;
  if (rest > 0) {
    // The missing low bytes count as zero bits. A single "M" gives indexes 19 and 16 and then two
    // pad characters, "TQ=="; two bytes give three characters and one pad.
    uint32_t v = uint32_t{bytes[i]} << 16;
    if (rest == 2) v |= uint32_t{bytes[i + 1]} << 8;
    out += kBase64Alphabet[(v >> 18) & 63];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += rest == 2 ? kBase64Alphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string Base64Encode(std::string_view bytes) { return Base64Encode(std::span(Bytes(bytes), bytes.size())); }

// Strict decoding: the length must be a multiple of 4, and line breaks or spaces are refused.
// Empty text decodes to an empty string, which differs from nullopt.
std::optional<std::string> Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  size_t padding = 0;
  if (!text.empty() && text.back() == '=') padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;

  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    // Only the last group may be short. Pad positions enter v as zeros, which keeps the real bytes
    // at the same shifts as in a full group.
    const size_t dataChars = last ? 4 - padding : 4;
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) {
      int d = 0;
      if (k < dataChars) {
        d = Base64Value(text[i + k]);
        if (d < 0) return std::nullopt;
      }
      v = (v << 6) | static_cast<uint32_t>(d);
    }
    // Bits below the last whole byte must be zero, so each text has one reading.
    if ((padding == 2 && last && (v & 0xFFFF) != 0) || (padding == 1 && last && (v & 0xFF) != 0)) {
      return std::nullopt;
    }
    // Two data characters carry one byte, three carry two and four carry three. "TQ==" builds v =
    // 0x4D0000 and yields just 0x4D, "M"; "TR==" builds 0x4D1000 and was already refused for its
    // stray bits.
    out += static_cast<char>((v >> 16) & 0xFF);
    if (dataChars > 2) out += static_cast<char>((v >> 8) & 0xFF);
    if (dataChars > 3) out += static_cast<char>(v & 0xFF);
  }
  return out;
}

std::string HexEncode(std::span<const uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    out += kHexDigits[b >> 4];
    out += kHexDigits[b & 15];
  }
  return out;
}

std::string HexEncode(std::string_view bytes) { return HexEncode(std::span(Bytes(bytes), bytes.size())); }

// Takes upper and lower case digits, two per byte with the high half first: "4d" and "4D" both
// give 0x4D. One bad digit rejects the whole text, and empty text gives an empty vector.
std::optional<std::vector<uint8_t>> HexDecode(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int hi = HexValue(hex[i]);
    const int lo = HexValue(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<uint8_t>((hi << 4) | lo));
  }
  return out;
}

std::optional<AesKey> AesKeyFromHex(std::string_view hex) {
  // 64 digits are exactly the 32 bytes of the key, so the copy below fills it without running
  // over.
  if (hex.size() != 64) return std::nullopt;
  auto bytes = HexDecode(hex);
  if (!bytes) return std::nullopt;
  AesKey key{};
  std::copy(bytes->begin(), bytes->end(), key.begin());
  // The vector holds a second copy of the key, which would otherwise stay in freed heap memory.
  SecureWipe(bytes->data(), bytes->size());
  return key;
}

std::vector<uint8_t> RandomBytes(size_t count) {
  std::vector<uint8_t> out(count);
  uint8_t* p = out.data();
  size_t left = count;
  while (left > 0) {
    const size_t chunk = std::min(left, kMaxChunk);
    if (RAND_bytes(p, static_cast<int>(chunk)) != 1) throw CryptoError("the random generator failed");
    p += chunk;
    left -= chunk;
  }
  return out;
}

AesKey NewAesKey() {
  AesKey key{};
  if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) throw CryptoError("the random generator failed");
  return key;
}

std::string NewGuid() {
  std::array<uint8_t, 16> b{};
  if (RAND_bytes(b.data(), static_cast<int>(b.size())) != 1) throw CryptoError("the random generator failed");
  // The masks keep the random low bits: 0xA7 becomes 0x47 here, and 0xFF becomes 0xBF below. That
  // leaves 122 of the 128 bits random.
  b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  std::string out;
  out.reserve(36);
  for (size_t i = 0; i < b.size(); ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping, 32 digits and 4 hyphens in
    // all.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHexDigits[b[i] >> 4];
    out += kHexDigits[b[i] & 15];
  }
  return out;
}

// Draws a new random nonce for each call, because GCM loses its protection when a nonce repeats
// under one key. The same plaintext therefore encrypts differently each time. The associated data
// is authenticated but not stored in the result, so the reader must supply the same bytes again.
std::string AesGcmEncrypt(std::span<const uint8_t, 32> key, std::string_view plaintext,
                          std::string_view associatedData) {
  std::string out(kAesGcmNonceSize + plaintext.size() + kAesGcmTagSize, '\0');
  auto* nonce = reinterpret_cast<uint8_t*>(out.data());
  if (RAND_bytes(nonce, static_cast<int>(kAesGcmNonceSize)) != 1) throw CryptoError("the random generator failed");

  CipherCtx ctx = NewCipherCtx();
  // The cipher is chosen first without key or nonce, since the nonce length has to be set before
  // the nonce itself is loaded.
  if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kAesGcmNonceSize), nullptr) != 1 ||
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce) != 1) {
    throw CryptoError("AES-GCM set-up failed");
  }
  int written = 0;
  // A null output pointer tells OpenSSL that these bytes are associated data. They must all go in
  // before the first plaintext byte.
  const bool aadOk = UpdateInChunks(Bytes(associatedData), associatedData.size(), [&](const uint8_t* p, int n) {
    return EVP_EncryptUpdate(ctx.get(), nullptr, &written, p, n) == 1;
  });
  uint8_t* cursor = nonce + kAesGcmNonceSize;
  const bool dataOk = aadOk && UpdateInChunks(Bytes(plaintext), plaintext.size(), [&](const uint8_t* p, int n) {
    if (EVP_EncryptUpdate(ctx.get(), cursor, &written, p, n) != 1) return false;
    cursor += written;
    return true;
  });
  // GCM adds no padding, so the final call writes nothing more, but it completes the tag, which
  // can be read only afterwards.
  if (!dataOk || EVP_EncryptFinal_ex(ctx.get(), cursor, &written) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kAesGcmTagSize),
                          nonce + kAesGcmNonceSize + plaintext.size()) != 1) {
    throw CryptoError("AES-GCM encryption failed");
  }
  return out;
}

// Returns nullopt when the blob is too short, or when the key, the associated data or any byte of
// the blob differs from what was encrypted. Only a failed set-up throws.
std::optional<std::string> AesGcmDecrypt(std::span<const uint8_t, 32> key, std::string_view blob,
                                         std::string_view associatedData) {
  // A blob of exactly nonce plus tag is valid and decrypts to an empty string; the check also
  // keeps cipherSize below from wrapping around.
  if (blob.size() < kAesGcmNonceSize + kAesGcmTagSize) return std::nullopt;
  const uint8_t* nonce = Bytes(blob);
  const size_t cipherSize = blob.size() - kAesGcmNonceSize - kAesGcmTagSize;
  std::array<uint8_t, kAesGcmTagSize> tag{};
  std::copy_n(nonce + kAesGcmNonceSize + cipherSize, kAesGcmTagSize, tag.begin());

  CipherCtx ctx = NewCipherCtx();
  if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kAesGcmNonceSize), nullptr) != 1 ||
      EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce) != 1) {
    throw CryptoError("AES-GCM set-up failed");
  }
  std::string plain(cipherSize, '\0');
  auto* cursor = reinterpret_cast<uint8_t*>(plain.data());
  int written = 0;
  const bool aadOk = UpdateInChunks(Bytes(associatedData), associatedData.size(), [&](const uint8_t* p, int n) {
    return EVP_DecryptUpdate(ctx.get(), nullptr, &written, p, n) == 1;
  });
  const bool dataOk = aadOk && UpdateInChunks(nonce + kAesGcmNonceSize, cipherSize, [&](const uint8_t* p, int n) {
    if (EVP_DecryptUpdate(ctx.get(), cursor, &written, p, n) != 1) return false;
    cursor += written;
    return true;
  });
  // The tag has to be set before the final call, which does the comparison. Until that succeeds
  // the bytes in plain are unverified and must not reach the caller.
  if (!dataOk ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kAesGcmTagSize), tag.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), cursor, &written) != 1) {
    SecureWipe(plain.data(), plain.size());
    return std::nullopt;
  }
  return plain;
}

// OPENSSL_cleanse is used because a plain memset on memory about to be released may be optimised
// away.
void SecureWipe(void* data, size_t size) {
  if (data != nullptr && size > 0) OPENSSL_cleanse(data, size);
}

}  // namespace platform
