#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "career/Adventure.h"
#include "core/Clan.h"
#include "core/Gender.h"
#include "core/Personality.h"
#include "core/Religion.h"
#include "platform/json/Json.h"

namespace kelvard {

// Reads one content record field by field: a missing key keeps the field's
// default, and a value of the wrong kind is refused on its own (the field
// keeps its default) with an error naming the file and the key, so one slip
// in a story never loses the rest of it. Enumerations are read by name
// (letter case ignored) or by number.
class ContentReader {
 public:
  // where: the record's place in the file ("screens[2].choices[0]"), empty at the top.
  ContentReader(const platform::Json& object, std::string file, std::string where);

  bool isObject() const { return object_.is_object(); }
  // False once any field was refused.
  bool ok() const { return ok_; }
  const std::string& file() const { return file_; }

  void Read(const char* key, int& out);
  void Read(const char* key, bool& out);
  void Read(const char* key, float& out);
  void Read(const char* key, std::string& out);
  void Read(const char* key, std::vector<int>& out);
  void Read(const char* key, std::vector<std::string>& out);
  void Read(const char* key, Adventure::Tag& out);
  void Read(const char* key, std::vector<Adventure::Tag>& out);
  void Read(const char* key, Gender& out);

  // The value under key when present and not null.
  const platform::Json* Find(const char* key) const;
  // Logs "<file>: <where>.<key>: <message>".
  void Refuse(std::string_view key, std::string_view message);
  std::string Where(std::string_view key) const;

 private:
  const platform::Json& object_;
  std::string file_;
  std::string where_;
  bool ok_ = true;
};

// Enumerations of content by name or number; none for anything else.
std::optional<Adventure::Tag> TagFromJson(const platform::Json& value);
std::optional<Gender> GenderFromJson(const platform::Json& value);
std::optional<Clan> ClanFromJson(const platform::Json& value);
std::optional<Religion> ReligionFromJson(const platform::Json& value);
std::optional<Personality> PersonalityFromJson(const platform::Json& value);

}  // namespace kelvard
