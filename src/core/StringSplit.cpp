/*
 * Small text helpers that cut, trim, parse and join strings. They share no state and return new
 * values, so no result depends on the lifetime of the text passed in.
 */
#include "core/StringSplit.h"

#include <charconv>
#include <limits>

namespace kelvard::text {

std::vector<std::string> Split(std::string_view text, std::string_view separators, bool dropEmpty) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find_first_of(separators, start);
    const std::string_view piece = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!dropEmpty || !piece.empty()) parts.emplace_back(piece);
    if (end == std::string_view::npos) break;
    // The start may now equal the text's length, where substr still yields an empty piece. With
    // dropEmpty false, "a;;b;" split at ";" therefore gives "a", "", "b" and "", and an empty text
    // gives one empty piece.
    start = end + 1;
  }
  return parts;
}

std::string Trim(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n\v\f";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kBlanks);
  return std::string(text.substr(first, last - first + 1));
}

std::optional<int> ParseInt(std::string_view text) {
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) return std::nullopt;
  std::string_view digits = trimmed;
  // from_chars takes a minus sign but no plus, so the plus is removed by hand. The second test
  // keeps "+-5" from passing as -5.
  if (digits.front() == '+') {
    digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '-') return std::nullopt;
  }
  long long value = 0;
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Stopping before the end means trailing characters, so "12x" is refused whole instead of giving
  // 12.
  if (ec != std::errc() || ptr != digits.data() + digits.size()) return std::nullopt;
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(value);
}

std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

}  // namespace kelvard::text
