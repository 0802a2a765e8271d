#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::text {

// Small UTF-8 helpers for typed text: counting and cutting by characters
// (code points), never through the middle of one.

// The byte length of the well-formed character at the start of s, or 0 when
// s does not begin with one (a stray continuation byte, an overlong form, a
// surrogate, a cut-off sequence).
std::size_t Utf8SequenceLength(std::string_view s);
bool IsValidUtf8(std::string_view s);
// Characters in s; a malformed byte counts as one.
std::size_t Utf8Length(std::string_view s);
// The byte offset of character `index` (the size for an index past the end).
std::size_t Utf8Offset(std::string_view s, std::size_t index);
// s with every malformed byte dropped.
std::string Utf8Sanitised(std::string_view s);

}  // namespace platform::text
