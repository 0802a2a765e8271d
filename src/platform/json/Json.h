#pragma once

// The JSON utility of the engine: records are written by public field names in
// declaration order (hence the ordered object type), enums as integers,
// dictionaries as parallel key and value lists. Missing keys keep the field's
// default; a key of the wrong kind is an error.

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace platform {

using Json = nlohmann::ordered_json;

struct JsonError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

namespace json {

// Parses text; throws JsonError with a readable message on bad input.
Json Parse(const std::string& text);
// Parses text; nullopt (and the message in *error when given) on bad input.
std::optional<Json> TryParse(const std::string& text, std::string* error = nullptr);
// Compact text; the same value always gives the same text.
std::string Dump(const Json& value);
std::string DumpPretty(const Json& value);

// Reads j[key] into out when present. Enums are read from integers. A present
// key of the wrong kind throws JsonError naming the key.
template <class T>
void Read(const Json& j, const char* key, T& out) {
  if (!j.is_object()) throw JsonError(std::string("expected an object around \"") + key + "\"");
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return;
  try {
    if constexpr (std::is_enum_v<T>) {
      if (!it->is_number_integer()) throw JsonError("not an integer");
      using U = std::underlying_type_t<T>;
      const auto v = it->template get<std::int64_t>();
      if (v < static_cast<std::int64_t>(std::numeric_limits<U>::min()) ||
          v > static_cast<std::int64_t>(std::numeric_limits<U>::max())) {
        throw JsonError("number out of range");
      }
      out = static_cast<T>(v);
    } else if constexpr (std::is_same_v<T, bool>) {
      if (!it->is_boolean()) throw JsonError("not a boolean");
      out = it->template get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
      if (!it->is_number()) throw JsonError("not a number");
      if (it->is_number_integer()) {
        // Stored integers must fit the field; a wider one is a bad file, not a wrap-around.
        if (it->is_number_unsigned()) {
          const auto v = it->template get<std::uint64_t>();
          if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) throw JsonError("number out of range");
          out = static_cast<T>(v);
        } else {
          const auto v = it->template get<std::int64_t>();
          if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
              v > static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
            throw JsonError("number out of range");
          }
          out = static_cast<T>(v);
        }
      } else {
        const double v = it->template get<double>();
        if (!std::isfinite(v) || v < static_cast<double>(std::numeric_limits<T>::min()) ||
            v > static_cast<double>(std::numeric_limits<T>::max())) {
          throw JsonError("number out of range");
        }
        out = static_cast<T>(v);
      }
    } else if constexpr (std::is_floating_point_v<T>) {
      if (!it->is_number()) throw JsonError("not a number");
      out = it->template get<T>();
    } else if constexpr (std::is_same_v<T, std::string>) {
      if (!it->is_string()) throw JsonError("not a string");
      out = it->template get<std::string>();
    } else {
      out = it->template get<T>();
    }
  } catch (const JsonError& e) {
    throw JsonError(std::string("\"") + key + "\": " + e.what());
  } catch (const nlohmann::json::exception& e) {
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
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return;
  if (!it->is_array()) throw JsonError(std::string("\"") + key + "\": not an array");
  std::vector<E> values;
  for (const auto& v : *it) {
    if (!v.is_number_integer()) throw JsonError(std::string("\"") + key + "\": not an integer");
    values.push_back(static_cast<E>(v.template get<std::underlying_type_t<E>>()));
  }
  out = std::move(values);
}

}  // namespace json
}  // namespace platform
