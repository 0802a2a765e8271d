#pragma once

// The JSON utility of the engine: records are written by public field names in
// declaration order (hence the ordered object type), enums as integers,
// dictionaries as parallel key and value lists. Missing keys keep the field's
// default; a key of the wrong kind is an error.

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform {

using Json = nlohmann::ordered_json;

struct JsonError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

namespace json {

// Limits on any JSON text the game parses. Saves, the config, cloud copies and
// web replies come from outside the game's own data, so a file of a million
// brackets or gigabytes of text is refused before it costs memory or stack.
// Every file the game writes or ships stays far below them (the deepest
// shipped file nests 15 levels).
inline constexpr int kMaxDepth = 64;
inline constexpr std::size_t kMaxTextBytes = std::size_t{32} * 1024 * 1024;

struct ParseLimits {
  std::size_t maxBytes = kMaxTextBytes;
  int maxDepth = kMaxDepth;
};

// Parses text; throws JsonError with a one-line reason on bad input ("syntax
// error at byte 12 (line 2)": bytes count from 0, lines from 1). The reason
// never quotes the text, which may hold a secret.
Json Parse(std::string_view text, const ParseLimits& limits = {});
// Parses text; nullopt (and the reason in *error when given) on bad input.
std::optional<Json> TryParse(std::string_view text, std::string* error = nullptr, const ParseLimits& limits = {});
// True when no array or object in the text is nested deeper than maxDepth;
// counted without parsing, so a file of a million brackets costs nothing.
bool NestingWithin(std::string_view text, int maxDepth);
// Compact text; the same value always gives the same text.
std::string Dump(const Json& value);
std::string DumpPretty(const Json& value);
// A short description of a value for an error message: a scalar as written
// (long texts cut), a list or object by its kind, never its contents.
std::string Describe(const Json& value);

namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class U, class A>
struct IsVector<std::vector<U, A>> : std::true_type {};
template <class T>
struct IsStringMap : std::false_type {};
template <class V, class C, class A>
struct IsStringMap<std::map<std::string, V, C, A>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class U>
struct IsOptional<std::optional<U>> : std::true_type {};

template <class T>
T CheckedInteger(const Json& v) {
  if (v.is_number_unsigned()) {
    const auto n = v.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) throw JsonError("number out of range");
    return static_cast<T>(n);
  }
  if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    if constexpr (std::is_unsigned_v<T>) {
      if (n < 0 || static_cast<std::uint64_t>(n) > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
        throw JsonError("number out of range");
      }
    } else {
      if (n < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
          n > static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
        throw JsonError("number out of range");
      }
    }
    return static_cast<T>(n);
  }
  // A whole number written with a fraction or exponent; the fraction is dropped.
  const double d = v.get<double>();
  if (!std::isfinite(d) || d <= static_cast<double>(std::numeric_limits<T>::min()) - 1.0 ||
      d >= static_cast<double>(std::numeric_limits<T>::max()) + 1.0) {
    throw JsonError("number out of range");
  }
  return static_cast<T>(d);
}
}  // namespace detail

// Converts one value that came from outside into out, checking kinds and
// ranges at every level: integers (alone, in lists, as dictionary values) must
// fit their type, floats must be finite numbers that fit. Throws JsonError
// with the reason (and the list index or key where it lies). Records with
// their own from_json are converted by it.
template <class T>
void ReadValue(const Json& v, T& out) {
  if constexpr (std::is_enum_v<T>) {
    if (!v.is_number_integer()) throw JsonError("not an integer");
    out = static_cast<T>(detail::CheckedInteger<std::underlying_type_t<T>>(v));
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!v.is_boolean()) throw JsonError("not a boolean");
    out = v.get<bool>();
  } else if constexpr (std::is_integral_v<T>) {
    if (!v.is_number()) throw JsonError("not a number");
    out = detail::CheckedInteger<T>(v);
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!v.is_number()) throw JsonError("not a number");
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max())) {
      throw JsonError("number out of range");
    }
    out = static_cast<T>(d);
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!v.is_string()) throw JsonError("not a string");
    out = v.get<std::string>();
  } else if constexpr (detail::IsOptional<T>::value) {
    if (v.is_null()) {
      out.reset();
    } else {
      typename T::value_type value{};
      ReadValue(v, value);
      out = std::move(value);
    }
  } else if constexpr (detail::IsVector<T>::value) {
    if (!v.is_array()) throw JsonError("not an array");
    T values;
    values.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
      typename T::value_type element{};
      try {
        ReadValue(v[i], element);
      } catch (const JsonError& e) {
        throw JsonError("[" + std::to_string(i) + "]: " + e.what());
      }
      values.push_back(std::move(element));
    }
    out = std::move(values);
  } else if constexpr (detail::IsStringMap<T>::value) {
    if (!v.is_object()) throw JsonError("not an object");
    T values;
    for (const auto& [key, item] : v.items()) {
      typename T::mapped_type value{};
      try {
        ReadValue(item, value);
      } catch (const JsonError& e) {
        throw JsonError("\"" + key + "\": " + e.what());
      }
      values.insert_or_assign(key, std::move(value));
    }
    out = std::move(values);
  } else {
    try {
      out = v.template get<T>();
    } catch (const nlohmann::json::exception& e) {
      throw JsonError(e.what());
    }
  }
}

// Reads j[key] into out when present (see ReadValue). Missing or null keys
// keep the field's value. A present key of the wrong kind throws JsonError
// naming the key.
template <class T>
void Read(const Json& j, const char* key, T& out) {
  if (!j.is_object()) throw JsonError(std::string("expected an object around \"") + key + "\"");
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return;
  try {
    ReadValue(*it, out);
  } catch (const JsonError& e) {
    throw JsonError(std::string("\"") + key + "\": " + e.what());
  }
}

// A list of enum values stored as integers.
template <class E>
Json EnumList(const std::vector<E>& values) {
  Json a = Json::array();
  for (E v : values) a.push_back(static_cast<std::underlying_type_t<E>>(v));
  return a;
}

template <class E>
void ReadEnumList(const Json& j, const char* key, std::vector<E>& out) {
  static_assert(std::is_enum_v<E>);
  Read(j, key, out);
}

}  // namespace json
}  // namespace platform
