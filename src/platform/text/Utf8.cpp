/*
 * Walks strings one UTF-8 character at a time. Utf8SequenceLength alone decides what is well
 * formed, and the other functions loop over it: validation stops at the first 0, while counting,
 * offsets and sanitising step over one byte and go on.
 */
#include "platform/text/Utf8.h"

namespace platform::text {

std::size_t Utf8SequenceLength(std::string_view s) {
  if (s.empty()) return 0;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = byte(0);
  if (b0 < 0x80) return 1;
  std::size_t length = 0;
  // Only the second byte has a range that depends on the lead byte: E0 80 80 fails because 80 is
  // below A0. Later bytes need only the 10xxxxxx form.
  unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    if (b0 == 0xE0) low = 0xA0;   // overlong
    if (b0 == 0xED) high = 0x9F;  // surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    if (b0 == 0xF0) low = 0x90;   // overlong
    if (b0 == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  if (s.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
  }
  return length;
}

bool IsValidUtf8(std::string_view s) {
  while (!s.empty()) {
    const std::size_t n = Utf8SequenceLength(s);
    if (n == 0) return false;
    s.remove_prefix(n);
  }
  return true;
}

std::size_t Utf8Length(std::string_view s) {
  std::size_t count = 0;
  while (!s.empty()) {
    const std::size_t n = Utf8SequenceLength(s);
    // Stepping one byte on a 0 keeps the loop moving: 61 FF C3 A9 counts as 3.
    s.remove_prefix(n == 0 ? 1 : n);
    ++count;
  }
  return count;
}

std::size_t Utf8Offset(std::string_view s, std::size_t index) {
  std::size_t offset = 0;
  // An index inside the text lands on a character start, and the size check caps a larger one.
  for (std::size_t i = 0; i < index && offset < s.size(); ++i) {
    const std::size_t n = Utf8SequenceLength(s.substr(offset));
    offset += n == 0 ? 1 : n;
  }
  return offset;
}

std::string Utf8Sanitised(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  while (!s.empty()) {
    const std::size_t n = Utf8SequenceLength(s);
    if (n > 0) out.append(s.substr(0, n));
    s.remove_prefix(n == 0 ? 1 : n);
  }
  return out;
}

}  // namespace platform::text
