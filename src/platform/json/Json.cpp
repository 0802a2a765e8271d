#include "platform/json/Json.h"

#include <algorithm>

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

std::optional<Json> ParseWithin(std::string_view text, const ParseLimits& limits, std::string& error) {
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

}  // namespace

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
