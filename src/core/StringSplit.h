#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvard::text {

// Splits at any of the separators. Empty pieces are kept unless dropEmpty.
std::vector<std::string> Split(std::string_view text, std::string_view separators, bool dropEmpty);

// A whole decimal number, surrounding blanks allowed; nullopt otherwise
// (also when it does not fit an int).
std::optional<int> ParseInt(std::string_view text);

std::string Join(const std::vector<std::string>& parts, std::string_view separator);

std::string Trim(std::string_view text);

}  // namespace kelvard::text
