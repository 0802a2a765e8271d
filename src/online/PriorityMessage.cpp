/*
 * Reads the news reply into messages and interprets the action text they carry.
 * PriorityMessageList::Parse gives each array element to TakeMessage, which fills the fields in
 * one pass and moves texts out of the parsed reply. If a member has the wrong kind, the same
 * element goes through from_json, whose exception names the fault. EpicAmount and WebLink check
 * actionData by its use, as a number or as an address, and give none when it does not fit.
 */
#include "online/PriorityMessage.h"

#include <algorithm>
#include <array>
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
  // The whole text must be the number: 12 gives 12, while 12a stops early and gives none, as does
  // a value too large for long long.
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
    // Without the cast, bytes from 0x80 up could be negative and would be refused as control
    // characters; this way non-ASCII text passes.
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return false;
  }
  return true;
}

std::optional<int> PriorityMessage::EpicAmount(int balance) const {
  const auto n = ParseDecimalInteger(actionData);
  if (!n || *n <= 0) return std::nullopt;
  // The reward must still fit an int after it is added to the balance. With a balance of
  // 2147483000 the room is 647, so 647 is granted and 648 gives none. A negative balance counts as
  // 0, which keeps the room within int and the cast below exact.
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

// Writes the same sixteen keys that from_json reads, with the two enums as their numbers; a new
// field has to be added to both functions, to kFields and to TakeField.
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

namespace {

// The position here is the case number in TakeField: priority stands at index 8 and case 8 fills
// m.priority. Reordering one without the other puts values into the wrong fields.
constexpr std::array<std::string_view, 16> kFields = {
    "id",           "title",    "message",  "imageResourcePath", "imageWebUrl",       "actionType",
    "actionData",   "actionText", "priority", "hideRead",        "hideConsumed",      "actionIsSingleUse",
    "trackImpressions", "trackActionClicks", "isRead", "isActionConsumed"};

template <class T>
bool TakeValue(const Json& value, T& out) {
  try {
    json::ReadValue(value, out);
    return true;
  } catch (const platform::JsonError&) {
    return false;
  }
}

bool TakeText(Json& value, std::string& out) {
  if (!value.is_string()) return false;
  // The kind is checked before the move, so a faulty value stays intact. A moved-out text is still
  // a string value, so its kind holds when from_json reads the element again.
  out = std::move(value.get_ref<std::string&>());
  return true;
}

// One member of a message into its field, the texts moved out of the parsed
// reply rather than copied. False when the value is not of the field's kind:
// from_json then reads the message again to name the fault.
bool TakeField(std::string_view key, Json& value, PriorityMessage& m) {
  const auto field = std::find(kFields.begin(), kFields.end(), key);
  // Unknown keys are skipped, and a null leaves the field at its default; neither makes the
  // message faulty.
  if (field == kFields.end() || value.is_null()) return true;
  switch (field - kFields.begin()) {
    case 0: return TakeText(value, m.id);
    case 1: return TakeText(value, m.title);
    case 2: return TakeText(value, m.message);
    case 3: return TakeText(value, m.imageResourcePath);
    case 4: return TakeText(value, m.imageWebUrl);
    case 5: return TakeValue(value, m.actionType);
    case 6: return TakeText(value, m.actionData);
    case 7: return TakeText(value, m.actionText);
    case 8: return TakeValue(value, m.priority);
    case 9: return TakeValue(value, m.hideRead);
    case 10: return TakeValue(value, m.hideConsumed);
    case 11: return TakeValue(value, m.actionIsSingleUse);
    case 12: return TakeValue(value, m.trackImpressions);
    case 13: return TakeValue(value, m.trackActionClicks);
    case 14: return TakeValue(value, m.isRead);
    default: return TakeValue(value, m.isActionConsumed);
  }
}

// A message read in one pass over its members; false (with m unusable) when
// some member is of the wrong kind.
bool TakeMessage(Json& j, PriorityMessage& m) {
  if (!j.is_object()) return false;
  for (auto& [key, value] : j.get_ref<Json::object_t&>()) {
    if (!TakeField(key, value, m)) return false;
  }
  return true;
}

}  // namespace

PriorityMessageList PriorityMessageList::Parse(std::string_view text) {
  // A news reply is at most what the web client accepts of any reply.
  Json j = json::Parse(text, json::ParseLimits{std::size_t{1} << 20, json::kMaxDepth});
  if (!j.is_object()) throw platform::JsonError("the reply is not an object");
  PriorityMessageList list;
  const auto it = j.find("messages");
  // A reply without a messages array gives an empty list, not an error, unlike a reply that is no
  // object.
  if (it == j.end() || !it->is_array()) return list;
  auto& items = it->get_ref<Json::array_t&>();
  std::vector<PriorityMessage> messages;
  messages.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    PriorityMessage& m = messages.emplace_back();
    if (TakeMessage(items[i], m)) continue;
    // The faulty message is read field by field in the fixed order, so the
    // reason names the same field whatever order the reply wrote them in.
    m = PriorityMessage{};
    try {
      from_json(items[i], m);
    } catch (const platform::JsonError& e) {
      // One faulty message rejects the whole reply, and the index tells which: the second one is
      // reported as messages[1].
      throw platform::JsonError("messages[" + std::to_string(i) + "]: " + e.what());
    }
  }
  list.messages = std::move(messages);
  return list;
}

}  // namespace kelvard
