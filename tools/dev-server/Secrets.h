#pragma once

// The server's handling of secrets: random tokens and codes, and the hashes
// under which passwords, access tokens and mail codes are kept, so the state
// file never holds one of them in the clear.

#include <string>
#include <string_view>

namespace kelvard::devserver {

// `bytes` random bytes as lower-case hex; throws std::runtime_error when the
// system has no randomness to give.
std::string RandomHex(std::size_t bytes);
// RFC 4122 version 4, lower-case and hyphenated.
std::string RandomUuid();

std::string Sha256Hex(std::string_view text);
// PBKDF2-HMAC-SHA-256, 32 bytes, as hex.
std::string PasswordHashHex(std::string_view password, std::string_view saltHex, int iterations);

// Compares without leaking through timing where the texts differ.
bool SameSecret(std::string_view a, std::string_view b);

}  // namespace kelvard::devserver
