#pragma once

// A sound file for tests that need a clip of a known length on disk.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace kelvard::test {

// A mono 16-bit WAV of silence lasting the given seconds.
inline void WriteSilentWav(const std::filesystem::path& file, float seconds) {
  const std::uint32_t rate = 8000;
  const auto samples = static_cast<std::uint32_t>(seconds * static_cast<float>(rate));
  const std::uint32_t dataSize = samples * 2;
  std::ofstream out(file, std::ios::binary);
  const auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  const auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + dataSize);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(dataSize);
  const std::vector<char> silence(dataSize, 0);
  out.write(silence.data(), static_cast<std::streamsize>(silence.size()));
}

}  // namespace kelvard::test
