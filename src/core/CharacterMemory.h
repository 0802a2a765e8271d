#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/Clan.h"
#include "core/DateTimeText.h"
#include "platform/json/Json.h"

namespace kelvard {

class CareerData;
class CharacterData;

// One remembered past life in the graveyard.
class CharacterMemory {
 public:
  static constexpr int kCurrentVersion = 2;

  int version = kCurrentVersion;
  int Glory = 0;
  datetime::LocalTime TimeOfDeath{};
  bool isValid = true;
  std::shared_ptr<CharacterData> characterData;
  std::shared_ptr<CareerData> careerData;

  // A new entry for the life that just ended: the records themselves, not copies.
  CharacterMemory(std::shared_ptr<CharacterData> character, std::shared_ptr<CareerData> career);
  // An entry read back from its text. One that cannot be read whole is marked
  // invalid and keeps the value it was read from, so that rewriting the file
  // hands it on unchanged.
  explicit CharacterMemory(const std::string& raw);
  // The same for a file value that is not even a text.
  static CharacterMemory Unreadable(platform::Json original);

  std::string Name() const;
  kelvard::Clan Clan() const;

  // The entry's text.
  std::string ToJson() const;
  // What the graveyard file holds for this entry: its text, or for an entry
  // that could not be read, the value it was read from.
  platform::Json ToFileValue() const;

 private:
  CharacterMemory();
  bool Read(const platform::Json& entry);
  void Invalidate(const std::string& why);

  std::optional<platform::Json> original_;
};

}  // namespace kelvard
