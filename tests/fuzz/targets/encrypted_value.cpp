// A stored value of the encrypted settings: nonce, cipher text and tag.

#include <array>

#include "platform/crypto/Crypto.h"
#include "targets/FuzzSupport.h"
#include "targets/FuzzTargets.h"

namespace kelvard::fuzz {
namespace {

// A fixed key: the fuzzer is to reach the decoder's checks, not to guess keys.
constexpr std::array<uint8_t, 32> kKey = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                          17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
constexpr std::string_view kValueKey = "GameStateLocal";

}  // namespace

int FuzzOne_encrypted_value(const uint8_t* data, size_t size) {
  const std::string bytes = AsText(data, size);
  // A stored blob as the store finds it; whatever it is, no crash.
  (void)platform::AesGcmDecrypt(kKey, bytes, kValueKey);

  // The same bytes as a value the game stores: they must come back, and only
  // under the key they were stored for.
  const std::string blob = platform::AesGcmEncrypt(kKey, bytes, kValueKey);
  const auto plain = platform::AesGcmDecrypt(kKey, blob, kValueKey);
  Check(plain.has_value() && *plain == bytes, "encrypted_value", "a stored value does not read back");
  Check(!platform::AesGcmDecrypt(kKey, blob, "GameState").has_value(), "encrypted_value",
        "a value verified under another key");
  std::string tampered = blob;
  tampered[size % tampered.size()] ^= 0x01;
  Check(!platform::AesGcmDecrypt(kKey, tampered, kValueKey).has_value(), "encrypted_value",
        "a changed value verified");
  return 0;
}

}  // namespace kelvard::fuzz
