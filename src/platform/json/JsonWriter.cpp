#include "platform/json/JsonWriter.h"

namespace platform::json {
namespace {

// Text that the tree's dump would copy as it is: printable ASCII with no
// quote or backslash. Anything else goes through the dump's own escaping.
bool IsPlain(std::string_view text) {
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') return false;
  }
  return true;
}

}  // namespace

void JsonWriter::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (empty_.empty()) return;
  if (empty_.back()) {
    empty_.back() = false;
  } else {
    out_.push_back(',');
  }
}

void JsonWriter::Open(char bracket) {
  BeforeValue();
  out_.push_back(bracket);
  empty_.push_back(true);
}

void JsonWriter::Close(char bracket) {
  out_.push_back(bracket);
  if (!empty_.empty()) empty_.pop_back();
}

void JsonWriter::Key(std::string_view name) {
  BeforeValue();
  if (IsPlain(name)) {
    out_.push_back('"');
    out_.append(name);
    out_.push_back('"');
  } else {
    out_.append(Dump(Json(std::string(name))));
  }
  out_.push_back(':');
  afterKey_ = true;
}

void JsonWriter::Null() {
  BeforeValue();
  out_.append("null");
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  out_.append(value ? "true" : "false");
}

void JsonWriter::String(std::string_view text) {
  if (!IsPlain(text)) {
    Dom(Json(std::string(text)));
    return;
  }
  BeforeValue();
  out_.reserve(out_.size() + text.size() + 2);
  out_.push_back('"');
  out_.append(text);
  out_.push_back('"');
}

void JsonWriter::Dom(const Json& value) {
  BeforeValue();
  // What Dump does, but appending to the text instead of a string of its own.
  nlohmann::detail::serializer<Json> serializer(nlohmann::detail::output_adapter<char, std::string>(out_), ' ',
                                                Json::error_handler_t::replace);
  serializer.dump(value, false, false, 0);
}

}  // namespace platform::json
