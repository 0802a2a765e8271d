#pragma once

// What every fuzz target shares: the finding on a failed check, the input as
// text, and a scratch folder for the loaders that only read files.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace kelvard::fuzz {

// Reports the broken promise and aborts, which libFuzzer and the regression
// runner both see as a finding.
[[noreturn]] void Finding(std::string_view target, std::string_view what);

inline void Check(bool holds, std::string_view target, std::string_view what) {
  if (!holds) Finding(target, what);
}

inline std::string AsText(const uint8_t* data, size_t size) {
  return size == 0 ? std::string() : std::string(reinterpret_cast<const char*>(data), size);
}
inline std::span<const uint8_t> AsBytes(const uint8_t* data, size_t size) { return {data, size}; }

// Made once per process under the temporary folder and removed at its end;
// also the user data folder, so nothing a target writes reaches a real one.
// Game logs are silenced here too: a fuzzer feeds millions of bad files.
const std::filesystem::path& ScratchDir();

// Replaces the file with these bytes (plainly: the loaders' own writers are
// not what is under test when the input is put in place).
void PutFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace kelvard::fuzz
