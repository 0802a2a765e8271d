#include "online/PriorityMessage.h"

#include <cctype>
#include <charconv>
#include <limits>

namespace kelvard {

using platform::Json;
namespace json = platform::json;

std::optional<long long> ParseDecimalInteger(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (*first == '+') ++first;  // from_chars takes no plus sign
  if (first == last) return std::nullopt;
  long long value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc{} || end != last) return std::nullopt;
  return value;
}

bool IsWebAddress(std::string_view address) {
  const auto starts = [address](std::string_view scheme) {
    if (address.size() <= scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(address[i])) != scheme[i]) return false;
    }
    return true;
  };
  std::size_t hostStart = 0;
  if (starts("https://")) {
    hostStart = 8;
  } else if (starts("http://")) {
    hostStart = 7;
  } else {
    return false;
  }
  // A host, and nothing a shell or the opener could take for another argument.
  if (hostStart >= address.size() || address[hostStart] == '/') return false;
  for (const char c : address) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return false;
  }
  return true;
}

std::optional<int> PriorityMessage::EpicAmount(int balance) const {
  const auto n = ParseDecimalInteger(actionData);
  if (!n || *n <= 0) return std::nullopt;
  const long long room = static_cast<long long>(std::numeric_limits<int>::max()) - (balance > 0 ? balance : 0);
  if (*n > room) return std::nullopt;
  return static_cast<int>(*n);
}

std::optional<std::string> PriorityMessage::WebLink() const {
  if (!IsWebAddress(actionData)) return std::nullopt;
  return actionData;
}

void from_json(const Json& j, PriorityMessage& m) {
  if (!j.is_object()) throw platform::JsonError("a message is not an object");
  json::Read(j, "id", m.id);
  json::Read(j, "title", m.title);
  json::Read(j, "message", m.message);
  json::Read(j, "imageResourcePath", m.imageResourcePath);
  json::Read(j, "imageWebUrl", m.imageWebUrl);
  json::Read(j, "actionType", m.actionType);
  json::Read(j, "actionData", m.actionData);
  json::Read(j, "actionText", m.actionText);
  json::Read(j, "priority", m.priority);
  json::Read(j, "hideRead", m.hideRead);
  json::Read(j, "hideConsumed", m.hideConsumed);
  json::Read(j, "actionIsSingleUse", m.actionIsSingleUse);
  json::Read(j, "trackImpressions", m.trackImpressions);
  json::Read(j, "trackActionClicks", m.trackActionClicks);
  json::Read(j, "isRead", m.isRead);
  json::Read(j, "isActionConsumed", m.isActionConsumed);
}

void to_json(Json& j, const PriorityMessage& m) {
  j = Json::object();
  j["id"] = m.id;
  j["title"] = m.title;
  j["message"] = m.message;
  j["imageResourcePath"] = m.imageResourcePath;
  j["imageWebUrl"] = m.imageWebUrl;
  j["actionType"] = static_cast<int>(m.actionType);
  j["actionData"] = m.actionData;
  j["actionText"] = m.actionText;
  j["priority"] = static_cast<int>(m.priority);
  j["hideRead"] = m.hideRead;
  j["hideConsumed"] = m.hideConsumed;
  j["actionIsSingleUse"] = m.actionIsSingleUse;
  j["trackImpressions"] = m.trackImpressions;
  j["trackActionClicks"] = m.trackActionClicks;
  j["isRead"] = m.isRead;
  j["isActionConsumed"] = m.isActionConsumed;
}

PriorityMessageList PriorityMessageList::Parse(std::string_view text) {
  // A news reply is at most what the web client accepts of any reply.
  const Json j = json::Parse(text, json::ParseLimits{std::size_t{1} << 20, json::kMaxDepth});
  if (!j.is_object()) throw platform::JsonError("the reply is not an object");
  PriorityMessageList list;
  const auto it = j.find("messages");
  if (it == j.end() || !it->is_array()) return list;
  std::vector<PriorityMessage> messages;
  messages.reserve(it->size());
  for (std::size_t i = 0; i < it->size(); ++i) {
    PriorityMessage m;
    try {
      from_json((*it)[i], m);
    } catch (const platform::JsonError& e) {
      throw platform::JsonError("messages[" + std::to_string(i) + "]: " + e.what());
    }
    messages.push_back(std::move(m));
  }
  list.messages = std::move(messages);
  return list;
}

}  // namespace kelvard
