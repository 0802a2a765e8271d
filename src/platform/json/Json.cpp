#include "platform/json/Json.h"

namespace platform::json {

Json Parse(const std::string& text) {
  try {
    return Json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    throw JsonError(e.what());
  }
}

std::optional<Json> TryParse(const std::string& text, std::string* error) {
  Json result = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (result.is_discarded()) {
    if (error) *error = "not valid JSON";
    return std::nullopt;
  }
  return result;
}

std::string Dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }
std::string DumpPretty(const Json& value) { return value.dump(2, ' ', false, Json::error_handler_t::replace); }

}  // namespace platform::json
