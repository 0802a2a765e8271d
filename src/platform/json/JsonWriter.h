#pragma once

// Writes compact JSON text straight into a string, without building a value
// tree first. The text is the same, byte for byte, as json::Dump of the tree
// the same calls would describe: keys in call order, integers in decimal, and
// anything it does not format itself (floating-point numbers, strings that
// need escaping or repair, arbitrary records) handed to the tree's own dump.

#include "platform/json/Json.h"

#include <charconv>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform::json {

class JsonWriter {
 public:
  explicit JsonWriter(std::size_t reserve = 0) { out_.reserve(reserve); }

  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }

  // The key of the next value inside an object; keys are plain names.
  void Key(std::string_view name);

  void Null();
  void Bool(bool value);
  void String(std::string_view text);
  // A finished value tree, dumped in place.
  void Dom(const Json& value);

  template <class T>
  void Value(const T& value) {
    using V = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<V, bool>) {
      Bool(value);
    } else if constexpr (std::is_integral_v<V> && !IsCharType<V>()) {
      Integer(value);
    } else if constexpr (std::is_convertible_v<const V&, std::string_view>) {
      String(value);
    } else {
      Dom(Json(value));
    }
  }

  template <class T>
  void Value(const std::vector<T>& values) {
    if constexpr (std::is_same_v<T, bool> || !(std::is_integral_v<T> || std::is_same_v<T, std::string>)) {
      Dom(Json(values));
    } else {
      BeginArray();
      for (const auto& v : values) Value(v);
      EndArray();
    }
  }

  // Key and value in one call.
  template <class T>
  void Field(std::string_view name, const T& value) {
    Key(name);
    Value(value);
  }

  const std::string& text() const { return out_; }
  std::string Take() { return std::move(out_); }

 private:
  template <class V>
  static constexpr bool IsCharType() {
    return std::is_same_v<V, char> || std::is_same_v<V, signed char> || std::is_same_v<V, unsigned char> ||
           std::is_same_v<V, wchar_t> || std::is_same_v<V, char8_t> || std::is_same_v<V, char16_t> ||
           std::is_same_v<V, char32_t>;
  }

  template <class I>
  void Integer(I value) {
    BeforeValue();
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, result.ptr);
  }

  void BeforeValue();
  void Open(char bracket);
  void Close(char bracket);

  std::string out_;
  // One entry per open object or array: whether it has no member yet.
  std::vector<bool> empty_;
  bool afterKey_ = false;
};

}  // namespace platform::json
