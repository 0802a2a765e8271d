#include "platform/json/Json.h"
#include "platform/json/JsonLibraryParser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace platform::json {
namespace {

std::string SizeText(std::size_t bytes) {
  constexpr std::size_t kKiB = 1024;
  constexpr std::size_t kMiB = kKiB * 1024;
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  if (bytes >= kKiB && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
  return std::to_string(bytes) + " bytes";
}

// The library's own parser builds the tree; this counts the nesting as it
// goes, so a deep file is refused at the bracket that is one too many, before
// anything deeper is built, and remembers where and why a parse stopped. The
// library's messages quote the text near the fault, which may be a secret, so
// they are not passed on.
class LimitedParser {
 public:
  LimitedParser(Json& root, int maxDepth) : dom_(root, /*allow_exceptions=*/false), maxDepth_(maxDepth) {}

  bool null() { return dom_.null(); }
  bool boolean(bool value) { return dom_.boolean(value); }
  bool number_integer(Json::number_integer_t value) { return dom_.number_integer(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return dom_.number_unsigned(value); }
  bool number_float(Json::number_float_t value, const Json::string_t& text) { return dom_.number_float(value, text); }
  bool string(Json::string_t& value) { return dom_.string(value); }
  bool binary(Json::binary_t& value) { return dom_.binary(value); }
  bool start_object(std::size_t elements) { return Deeper() && dom_.start_object(elements); }
  bool key(Json::string_t& value) { return dom_.key(value); }
  bool end_object() {
    --depth_;
    return dom_.end_object();
  }
  bool start_array(std::size_t elements) { return Deeper() && dom_.start_array(elements); }
  bool end_array() {
    --depth_;
    return dom_.end_array();
  }
  bool parse_error(std::size_t position, const std::string& lastToken, const nlohmann::detail::exception& e) {
    position_ = position;
    reason_ = "syntax error";
    // 406: a number the parser cannot hold (1e999), named by its first digit.
    if (e.id == 406) {
      position_ -= std::min(position_, lastToken.size() > 0 ? lastToken.size() - 1 : 0);
      reason_ = "number out of range";
    }
    return false;
  }

  // Where the parse stopped: the library counts bytes read, so the byte that
  // stopped it is one before.
  std::size_t position() const { return position_ > 0 ? position_ - 1 : 0; }
  const std::string& reason() const { return reason_; }
  bool tooDeep() const { return tooDeep_; }

 private:
  bool Deeper() {
    if (++depth_ <= maxDepth_) return true;
    tooDeep_ = true;
    return false;
  }

  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  int maxDepth_;
  int depth_ = 0;
  bool tooDeep_ = false;
  std::size_t position_ = 0;
  std::string reason_;
};

std::string Where(std::string_view text, std::size_t byte) {
  byte = std::min(byte, text.size());
  const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(byte), '\n');
  return " at byte " + std::to_string(byte) + " (line " + std::to_string(line) + ")";
}

// The byte at which the nesting first goes one level too deep.
std::size_t FirstTooDeep(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > maxDepth) return i;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return text.size();
}

// The reader for the ordinary case: one pass over text that is valid JSON,
// building the same tree the library's parser builds (same kinds, same
// numbers, members in text order, a repeated key keeping its first place and
// its last value). It gives up at the first thing it does not take for plain
// valid JSON (a fault, a byte order mark, a number it cannot convert exactly
// as the library does, nesting past the limit) and the library's parser then
// reads the text again to name the fault, so reasons and positions stay the
// library's. Giving up is never wrong, only slower; taking what the library
// refuses would be, so this reader is at least as strict.
class FastReader {
 public:
  FastReader(std::string_view text, int maxDepth)
      : p_(text.data()), end_(text.data() + text.size()), maxDepth_(maxDepth) {}

  bool Read(Json& out) {
    SkipSpace();
    if (!Value(out)) return false;
    SkipSpace();
    return p_ == end_;
  }

  // Deeper documents go straight to the library's parser, which keeps its own
  // stack on the heap: this reader recurses once per level.
  static constexpr int kMaxRecursion = 256;

 private:
  using Members = std::vector<std::pair<std::string, Json>>;

  void SkipSpace() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  bool Value(Json& out) {
    if (p_ == end_) return false;
    switch (*p_) {
      case '{':
        return Object(out);
      case '[':
        return Array(out);
      case '"': {
        std::string text;
        if (!String(text)) return false;
        out = std::move(text);
        return true;
      }
      case 't':
        return Literal("true", Json(true), out);
      case 'f':
        return Literal("false", Json(false), out);
      case 'n':
        return Literal("null", Json(nullptr), out);
      default:
        return Number(out);
    }
  }

  bool Literal(std::string_view word, Json value, Json& out) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
    p_ += word.size();
    out = std::move(value);
    return true;
  }

  bool Object(Json& out) {
    if (++depth_ > maxDepth_) return false;
    ++p_;
    // The members of each level gather in a list kept from one object to the
    // next, so the object's own list is made once at its final size.
    if (members_.size() < static_cast<std::size_t>(depth_)) members_.resize(static_cast<std::size_t>(depth_));
    Members& members = members_[static_cast<std::size_t>(depth_ - 1)];
    members.clear();
    SkipSpace();
    if (p_ != end_ && *p_ == '}') {
      ++p_;
    } else {
      for (;;) {
        if (p_ == end_ || *p_ != '"') return false;
        std::string key;
        if (!String(key)) return false;
        SkipSpace();
        if (p_ == end_ || *p_ != ':') return false;
        ++p_;
        SkipSpace();
        Json value;
        if (!Value(value)) return false;
        // A deeper object may have grown the list of lists.
        Members& level = members_[static_cast<std::size_t>(depth_ - 1)];
        const auto same = std::find_if(level.begin(), level.end(), [&key](const auto& m) { return m.first == key; });
        if (same != level.end()) {
          same->second = std::move(value);
        } else {
          level.emplace_back(std::move(key), std::move(value));
        }
        SkipSpace();
        if (p_ == end_) return false;
        if (*p_ == ',') {
          ++p_;
          SkipSpace();
          continue;
        }
        if (*p_ != '}') return false;
        ++p_;
        break;
      }
    }
    Members& level = members_[static_cast<std::size_t>(depth_ - 1)];
    Json object(Json::value_t::object);
    auto& map = object.get_ref<Json::object_t&>();
    map.reserve(level.size());
    for (auto& [key, value] : level) map.emplace_back(std::move(key), std::move(value));
    level.clear();
    out = std::move(object);
    --depth_;
    return true;
  }

  bool Array(Json& out) {
    if (++depth_ > maxDepth_) return false;
    ++p_;
    Json array(Json::value_t::array);
    auto& items = array.get_ref<Json::array_t&>();
    SkipSpace();
    if (p_ != end_ && *p_ == ']') {
      ++p_;
    } else {
      for (;;) {
        items.emplace_back();
        if (!Value(items.back())) return false;
        SkipSpace();
        if (p_ == end_) return false;
        if (*p_ == ',') {
          ++p_;
          SkipSpace();
          continue;
        }
        if (*p_ != ']') return false;
        ++p_;
        break;
      }
    }
    out = std::move(array);
    --depth_;
    return true;
  }

  static int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Four hex digits after "\u".
  bool CodeUnit(unsigned& unit) {
    if (end_ - p_ < 4) return false;
    unit = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = Hex(p_[i]);
      if (digit < 0) return false;
      unit = unit * 16 + static_cast<unsigned>(digit);
    }
    p_ += 4;
    return true;
  }

  static void AppendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  bool Escape(std::string& out) {
    if (p_ == end_) return false;
    const char c = *p_++;
    switch (c) {
      case '"': out += '"'; return true;
      case '\\': out += '\\'; return true;
      case '/': out += '/'; return true;
      case 'b': out += '\b'; return true;
      case 'f': out += '\f'; return true;
      case 'n': out += '\n'; return true;
      case 'r': out += '\r'; return true;
      case 't': out += '\t'; return true;
      case 'u': break;
      default: return false;
    }
    unsigned unit = 0;
    if (!CodeUnit(unit)) return false;
    if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      // A high surrogate counts only with its low half right after it.
      if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
      p_ += 2;
      unsigned low = 0;
      if (!CodeUnit(low) || low < 0xDC00 || low > 0xDFFF) return false;
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    AppendUtf8(out, unit);
    return true;
  }

  // One well-formed UTF-8 sequence of two to four bytes (no overlong forms,
  // no surrogates, nothing past U+10FFFF), as the library checks them.
  bool Utf8Sequence() {
    const auto byte = [this](std::ptrdiff_t i) { return static_cast<unsigned char>(p_[i]); };
    const auto in = [](unsigned char b, unsigned char low, unsigned char high) { return b >= low && b <= high; };
    const unsigned char lead = byte(0);
    const std::ptrdiff_t left = end_ - p_;
    if (in(lead, 0xC2, 0xDF)) {
      if (left < 2 || !in(byte(1), 0x80, 0xBF)) return false;
      p_ += 2;
    } else if (in(lead, 0xE0, 0xEF)) {
      const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
      const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
      if (left < 3 || !in(byte(1), low, high) || !in(byte(2), 0x80, 0xBF)) return false;
      p_ += 3;
    } else if (in(lead, 0xF0, 0xF4)) {
      const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
      const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
      if (left < 4 || !in(byte(1), low, high) || !in(byte(2), 0x80, 0xBF) || !in(byte(3), 0x80, 0xBF)) return false;
      p_ += 4;
    } else {
      return false;
    }
    return true;
  }

  // Whether eight bytes hold no quote, backslash, control byte or byte of a
  // longer UTF-8 sequence (the bit tricks test every byte of the word at once).
  static bool PlainWord(const char* at) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    const auto anyZero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
    const std::uint64_t quote = anyZero(word ^ (kOnes * '"'));
    const std::uint64_t backslash = anyZero(word ^ (kOnes * '\\'));
    const std::uint64_t control = (word - kOnes * 0x20) & ~word & kHighs;
    return ((word & kHighs) | quote | backslash | control) == 0;
  }

  bool String(std::string& out) {
    ++p_;  // the opening quote
    const char* run = p_;
    for (;;) {
      // Plain printable ASCII is copied in runs, found eight bytes at a time.
      while (end_ - p_ >= 8 && PlainWord(p_)) p_ += 8;
      while (p_ != end_) {
        const auto c = static_cast<unsigned char>(*p_);
        if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') break;
        ++p_;
      }
      if (p_ == end_) return false;
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        out.append(run, p_);
        ++p_;
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        out.append(run, p_);
        ++p_;
        if (!Escape(out)) return false;
        run = p_;
      } else if (!Utf8Sequence()) {
        return false;
      }
    }
  }

  bool Digits() {
    const char* start = p_;
    while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    return p_ != start;
  }

  bool Number(Json& out) {
    const char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    if (p_ == end_) return false;
    if (*p_ == '0') {
      ++p_;
    } else if (*p_ >= '1' && *p_ <= '9') {
      Digits();
    } else {
      return false;
    }
    bool whole = true;
    if (p_ != end_ && *p_ == '.') {
      ++p_;
      if (!Digits()) return false;
      whole = false;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (!Digits()) return false;
      whole = false;
    }
    // As the library does: a whole number that fits 64 bits is an integer,
    // unsigned unless negative; anything else a double, correctly rounded.
    if (whole) {
      if (negative) {
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(start, p_, value);
        if (error == std::errc{} && end == p_) {
          out = Json(static_cast<Json::number_integer_t>(value));
          return true;
        }
      } else {
        std::uint64_t value = 0;
        const auto [end, error] = std::from_chars(start, p_, value);
        if (error == std::errc{} && end == p_) {
          out = Json(static_cast<Json::number_unsigned_t>(value));
          return true;
        }
      }
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(start, p_, value);
    // Out of range either way (the library refuses one, takes the other as
    // the nearest small value): the library decides.
    if (error != std::errc{} || end != p_ || !std::isfinite(value)) return false;
    out = Json(static_cast<Json::number_float_t>(value));
    return true;
  }

  const char* p_;
  const char* end_;
  int maxDepth_;
  int depth_ = 0;
  std::vector<Members> members_;
};

std::optional<Json> ParseWithin(std::string_view text, const ParseLimits& limits, std::string& error) {
  if (text.size() > limits.maxBytes) {
    error = "larger than " + SizeText(limits.maxBytes);
    return std::nullopt;
  }
  if (limits.maxDepth <= FastReader::kMaxRecursion) {
    Json result;
    FastReader reader(text, limits.maxDepth);
    if (reader.Read(result)) return result;
  }
  return detail::ParseWithLibrary(text, limits, error);
}

}  // namespace

namespace detail {

std::optional<Json> ParseWithLibrary(std::string_view text, const ParseLimits& limits, std::string& error) {
  if (text.size() > limits.maxBytes) {
    error = "larger than " + SizeText(limits.maxBytes);
    return std::nullopt;
  }
  Json result;
  LimitedParser parser(result, limits.maxDepth);
  bool parsed = false;
  try {
    parsed = Json::sax_parse(text.begin(), text.end(), &parser);
  } catch (const nlohmann::json::exception&) {
    // The parser reports its faults through parse_error; anything the library
    // throws besides is still this text's fault.
    parsed = false;
  }
  if (parser.tooDeep()) {
    error = "nested deeper than " + std::to_string(limits.maxDepth) + " levels" +
            Where(text, FirstTooDeep(text, limits.maxDepth));
    return std::nullopt;
  }
  if (!parsed) {
    error = (parser.reason().empty() ? std::string("syntax error") : parser.reason()) + Where(text, parser.position());
    return std::nullopt;
  }
  return result;
}

}  // namespace detail

Json Parse(std::string_view text, const ParseLimits& limits) {
  std::string error;
  auto result = ParseWithin(text, limits, error);
  if (!result) throw JsonError(error);
  return std::move(*result);
}

std::optional<Json> TryParse(std::string_view text, std::string* error, const ParseLimits& limits) {
  std::string reason;
  auto result = ParseWithin(text, limits, reason);
  if (!result && error) *error = std::move(reason);
  return result;
}

bool NestingWithin(std::string_view text, int maxDepth) { return FirstTooDeep(text, maxDepth) == text.size(); }

std::string Dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }
std::string DumpPretty(const Json& value) { return value.dump(2, ' ', false, Json::error_handler_t::replace); }

std::string Describe(const Json& value) {
  constexpr std::size_t kMaxShown = 40;
  if (value.is_object()) return "an object";
  if (value.is_array()) return "a list";
  std::string shown = Dump(value);
  if (shown.size() > kMaxShown) {
    // Cut before a character, not inside one.
    std::size_t cut = kMaxShown;
    while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) --cut;
    shown.resize(cut);
    shown += "...";
  }
  return shown;
}

}  // namespace platform::json
