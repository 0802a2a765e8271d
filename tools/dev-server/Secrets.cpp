/*
 * Wraps OpenSSL's random, digest and key derivation calls so that binary results leave as
 * lower-case hex text. A failed OpenSSL call throws std::runtime_error, so no caller goes on with
 * a half-filled buffer. The functions share no state and can be called in any order.
 */
#include "Secrets.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <stdexcept>
#include <vector>

namespace kelvard::devserver {
namespace {

// The high half of a byte comes first: 0xa7 becomes "a7".
std::string Hex(const unsigned char* bytes, std::size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 0x0f]);
  }
  return out;
}

std::vector<unsigned char> RandomBytes(std::size_t count) {
  std::vector<unsigned char> bytes(count);
  if (count > 0 && RAND_bytes(bytes.data(), static_cast<int>(count)) != 1) {
    throw std::runtime_error("the system gave no random bytes");
  }
  return bytes;
}

}  // namespace

std::string RandomHex(std::size_t bytes) {
  const auto random = RandomBytes(bytes);
  return Hex(random.data(), random.size());
}

std::string RandomUuid() {
  auto b = RandomBytes(16);
  // The top four bits become the version, 4, and below the top two bits of byte 8 become the
  // variant: 0xab turns into 0x4b here, 0xff into 0xbf there.
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
  const std::string hex = Hex(b.data(), b.size());
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20);
}

std::string Sha256Hex(std::string_view text) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  if (EVP_Digest(text.data(), text.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 failed");
  }
  return Hex(digest.data(), size);
}

// The salt goes in as its hex characters, not decoded to bytes. A hash can be repeated only with
// the same salt text and the same number of iterations.
std::string PasswordHashHex(std::string_view password, std::string_view saltHex, int iterations) {
  std::array<unsigned char, 32> key{};
  if (iterations < 1 ||
      PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char*>(saltHex.data()), static_cast<int>(saltHex.size()),
                        iterations, EVP_sha256(), static_cast<int>(key.size()), key.data()) != 1) {
    throw std::runtime_error("PBKDF2 failed");
  }
  return Hex(key.data(), key.size());
}

bool SameSecret(std::string_view a, std::string_view b) {
  // CRYPTO_memcmp reads a.size() bytes from both texts, so the lengths must agree first.
  if (a.size() != b.size()) return false;
  return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace kelvard::devserver
