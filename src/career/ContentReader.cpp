/*
 * Turns the fields of one JSON record into typed values. The Read overloads look their key up
 * through Find, leave the output alone when nothing is there, and pass a value they cannot convert
 * to Refuse, which logs it and clears ok_. The FromJson functions at the top hold the conversions
 * for enumerations; they log nothing and return an empty optional, so the caller decides how to
 * report it.
 */
#include "career/ContentReader.h"

#include <cctype>

#include "platform/engine/Log.h"

namespace kelvard {
namespace {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // tolower takes an int that must fit an unsigned char, so a negative char has to be cast
    // first.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// A value of an enumeration whose names ToString gives for 0 .. count-1.
template <class E>
std::optional<E> EnumFromJson(const platform::Json& value, int count) {
  if (value.is_number_integer()) {
    // Read as long long so that the range test sees the whole number before it is narrowed to the
    // enumeration. With a count of 3, 0 to 2 pass and 3 is refused. A number with a fraction is no
    // integer and no text, so it ends as none.
    const auto n = value.get<long long>();
    if (n < 0 || n >= count) return std::nullopt;
    return static_cast<E>(n);
  }
  if (!value.is_string()) return std::nullopt;
  const std::string text = value.get<std::string>();
  for (int i = 0; i < count; ++i) {
    if (EqualsIgnoreCase(ToString(static_cast<E>(i)), text)) return static_cast<E>(i);
  }
  return std::nullopt;
}

}  // namespace

std::optional<Adventure::Tag> TagFromJson(const platform::Json& value) {
  std::optional<Adventure::Tag> tag;
  if (value.is_number_integer()) {
    const auto n = value.get<long long>();
    // The bounds are tested before the cast. Numbers inside them that stand for no tag are caught
    // by the name test at the end.
    if (n >= 0 && n <= 1000) tag = static_cast<Adventure::Tag>(n);
  } else if (value.is_string()) {
    const std::string text = value.get<std::string>();
    // A tag is named, never spelt as a number inside a text.
    if (!text.empty() && !std::isdigit(static_cast<unsigned char>(text.front())) && text.front() != '-') {
      tag = Adventure::ParseTag(text);
    }
  }
  // Applies to both routes: a number such as 900 passes the range test but is still refused if its
  // name comes out as "Unknown".
  if (tag && Adventure::ToString(*tag) == "Unknown") return std::nullopt;
  return tag;
}

// The second argument is one past the highest number accepted, so it must grow with the
// enumeration or the new names will not be found.
std::optional<Gender> GenderFromJson(const platform::Json& value) { return EnumFromJson<Gender>(value, 3); }
std::optional<Clan> ClanFromJson(const platform::Json& value) { return EnumFromJson<Clan>(value, kClanCount); }
std::optional<Religion> ReligionFromJson(const platform::Json& value) { return EnumFromJson<Religion>(value, 4); }
std::optional<Personality> PersonalityFromJson(const platform::Json& value) {
  return EnumFromJson<Personality>(value, 11);
}

// The record is kept by reference, so the JSON it belongs to must outlive the reader.
ContentReader::ContentReader(const platform::Json& object, std::string file, std::string where)
    : object_(object), file_(std::move(file)), where_(std::move(where)) {}

// A record that is not an object yields nothing for any key, so the Read calls leave their
// defaults and ok() stays true; callers must ask isObject() to notice. The pointer returned points
// into the record itself.
const platform::Json* ContentReader::Find(const char* key) const {
  if (!object_.is_object()) return nullptr;
  const auto it = object_.find(key);
  if (it == object_.end() || it->is_null()) return nullptr;
  return &*it;
}

// With a place of "screens[2]" the key "text" becomes "screens[2].text"; at the top of the file it
// stays "text".
std::string ContentReader::Where(std::string_view key) const {
  return where_.empty() ? std::string(key) : where_ + "." + std::string(key);
}

void ContentReader::Refuse(std::string_view key, std::string_view message) {
  ok_ = false;
  platform::Debug::LogError(file_ + ": " + Where(key) + ": " + std::string(message));
}

void ContentReader::Read(const char* key, int& out) {
  const auto* v = Find(key);
  if (!v) return;
  try {
    platform::json::ReadValue(*v, out);
  } catch (const platform::JsonError& e) {
    Refuse(key, std::string(e.what()) + " (" + platform::json::Describe(*v) + ")");
  }
}

void ContentReader::Read(const char* key, bool& out) {
  const auto* v = Find(key);
  if (!v) return;
  // Strict on purpose of type: 1 or "true" is refused rather than converted.
  if (!v->is_boolean()) return Refuse(key, "not true or false (" + platform::json::Describe(*v) + ")");
  out = v->get<bool>();
}

void ContentReader::Read(const char* key, float& out) {
  const auto* v = Find(key);
  if (!v) return;
  try {
    platform::json::ReadValue(*v, out);
  } catch (const platform::JsonError& e) {
    Refuse(key, std::string(e.what()) + " (" + platform::json::Describe(*v) + ")");
  }
}

void ContentReader::Read(const char* key, std::string& out) {
  const auto* v = Find(key);
  if (!v) return;
  if (!v->is_string()) return Refuse(key, "not a text (" + platform::json::Describe(*v) + ")");
  out = v->get<std::string>();
}

void ContentReader::Read(const char* key, std::vector<int>& out) {
  const auto* v = Find(key);
  if (!v) return;
  try {
    platform::json::ReadValue(*v, out);
  } catch (const platform::JsonError& e) {
    // The list overloads log the converter's message alone, without a description of the whole
    // list.
    Refuse(key, e.what());
  }
}

void ContentReader::Read(const char* key, std::vector<std::string>& out) {
  const auto* v = Find(key);
  if (!v) return;
  try {
    platform::json::ReadValue(*v, out);
  } catch (const platform::JsonError& e) {
    Refuse(key, e.what());
  }
}

void ContentReader::Read(const char* key, Adventure::Tag& out) {
  const auto* v = Find(key);
  if (!v) return;
  const auto tag = TagFromJson(*v);
  if (!tag) return Refuse(key, "not a tag (" + platform::json::Describe(*v) + ")");
  out = *tag;
}

void ContentReader::Read(const char* key, std::vector<Adventure::Tag>& out) {
  const auto* v = Find(key);
  if (!v) return;
  if (!v->is_array()) return Refuse(key, "not a list of tags (" + platform::json::Describe(*v) + ")");
  // Collected aside and moved over at the end, so one bad entry leaves the whole output list as it
  // was. If the second entry fails under "tags", the error names "tags[1]". An empty array is
  // valid and empties the output.
  std::vector<Adventure::Tag> tags;
  for (size_t i = 0; i < v->size(); ++i) {
    const auto tag = TagFromJson((*v)[i]);
    if (!tag) return Refuse(std::string(key) + "[" + std::to_string(i) + "]", "not a tag (" + platform::json::Describe((*v)[i]) + ")");
    tags.push_back(*tag);
  }
  out = std::move(tags);
}

void ContentReader::Read(const char* key, Gender& out) {
  const auto* v = Find(key);
  if (!v) return;
  const auto gender = GenderFromJson(*v);
  if (!gender) return Refuse(key, "not a gender (" + platform::json::Describe(*v) + ")");
  out = *gender;
}

}  // namespace kelvard
