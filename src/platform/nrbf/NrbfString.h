#pragma once

// A file that holds the serialised object graph of one string (the graveyard
// keeps its JSON text this way).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::nrbf {

std::vector<uint8_t> WriteString(std::string_view text);

// The string, or nullopt (and a one-line reason) for anything but a graph
// whose only object is one string. Ill-formed UTF-8 is replaced with U+FFFD.
std::optional<std::string> ReadString(std::span<const uint8_t> bytes, std::string* error = nullptr);
std::optional<std::string> ReadString(std::string_view bytes, std::string* error = nullptr);

}  // namespace platform::nrbf
