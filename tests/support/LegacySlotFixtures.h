#pragma once

// The older saves' slot files and string files that the runtime's own
// serialiser wrote (tools/legacy-slot-fixtures), and the text form of a read
// record in the layout of the dumps written beside them, so a test compares
// what the reader took out with what was put in, byte for byte.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/nrbf/LegacySlot.h"
#include "platform/storage/AtomicFile.h"

namespace kelvard::test {

// The checksum constant the fixtures' generator used.
inline constexpr const char* kFixtureChecksumSalt = "Skerry-Chronicle-v2!";

inline std::filesystem::path LegacyFixturesDir() {
  return std::filesystem::path(KELVARD_TEST_DATA_DIR) / "legacy-slots";
}

// The files of one fixture folder with that extension, by name.
inline std::vector<std::filesystem::path> LegacyFixtures(std::string_view folder, std::string_view extension = ".sav") {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(LegacyFixturesDir() / folder, ec)) {
    if (entry.is_regular_file() && entry.path().extension() == extension) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

inline std::string ReadFixture(const std::filesystem::path& file) { return platform::ReadFile(file).value_or(""); }

// A string as the dumps quote it: UTF-8 as it is, control characters, '"' and '\' as \xHH.
inline std::string DumpQuoted(const std::optional<std::string>& text) {
  if (!text) return "null";
  std::string out = "\"";
  for (const char ch : *text) {
    const auto b = static_cast<unsigned char>(ch);
    if (b >= 0x80 || (b >= 0x20 && b < 0x7F && b != '"' && b != '\\')) {
      out += ch;
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", b);
      out += escaped;
    }
  }
  return out + "\"";
}

inline std::string DumpBits(float value) {
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", std::bit_cast<uint32_t>(value));
  return hex;
}

template <class T, class F>
void DumpSection(std::string& out, const char* name, const std::optional<platform::nrbf::LegacyDictionary<T>>& dict,
                 F text) {
  if (!dict) {
    out += std::string(name) + " null\n";
    return;
  }
  out += std::string(name) + " " + std::to_string(dict->size()) + "\n";
  for (const auto& [key, value] : dict->entries()) out += DumpQuoted(key) + " " + text(value) + "\n";
}

// The record in the dumps' layout (see tools/legacy-slot-fixtures/Generate.cs).
inline std::string DumpOf(const platform::nrbf::LegacySlot& slot, bool nullChecksum = false) {
  std::string out;
  DumpSection(out, "booleans", slot.booleans, [](bool v) { return std::string(v ? "true" : "false"); });
  DumpSection(out, "integers", slot.integers, [](int32_t v) { return std::to_string(v); });
  DumpSection(out, "floats", slot.floats, [](float v) { return DumpBits(v); });
  DumpSection(out, "vector3s", slot.vector3s, [](const platform::Vector3& v) {
    return DumpBits(v.x) + " " + DumpBits(v.y) + " " + DumpBits(v.z);
  });
  DumpSection(out, "strings", slot.strings, [](const std::optional<std::string>& v) { return DumpQuoted(v); });
  out += "checksum " + (nullChecksum ? std::string("null") : DumpQuoted(slot.checksum)) + "\n";
  return out;
}

// The dump of a record whose checksum the generator left null; the reader reads it as "".
inline bool DumpHasNullChecksum(std::string_view dump) {
  return dump.find("\nchecksum null\n") != std::string_view::npos;
}

}  // namespace kelvard::test
