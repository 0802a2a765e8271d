#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "core/CharacterMemory.h"

namespace kelvard {

class CareerData;
class CharacterData;

// The past lives of all characters, kept in their own file beside the saved
// game. Made on demand; reads the file when made.
//
// A life is known by what the saved game holds of its character from the
// start of that life: its id, name, clan and gender. Death writes the
// graveyard before the save that follows it, so a run cut short between the
// two leaves a life in the graveyard that the saved game still holds alive;
// the next start drops that entry (AgreeWithSave), and a life added twice
// keeps one entry.
class Graveyard {
 public:
  static constexpr const char* kFileName = "graveyard";
  static constexpr std::size_t kMaxCharacters = 50;

  // In the file's order; new entries at the end.
  std::vector<CharacterMemory> characters;

  // Reads the file. One that cannot be read is moved aside as
  // "graveyard.sav.corrupt-STAMP" (logged) and the graveyard starts empty, so
  // later deaths are kept and the old lives are not written over.
  Graveyard();

  // Adds the life that ended, in place of its entry when it has one, and
  // rewrites the file, unless the graveyard is full of lives with more glory.
  // False, logged with the reason, when the file could not be written, or was
  // left alone because it could not be read nor moved aside.
  bool AddCharacter(std::shared_ptr<CharacterData> character, std::shared_ptr<CareerData> career);
  // Highest glory first; equal glory keeps the stored order.
  std::vector<CharacterMemory> GetCharactersSorted() const;

  // At start-up, with the character of the loaded save: removes the
  // temporary files of a write that was cut short, and drops the entry of a
  // life the saved game still holds alive.
  static void AgreeWithSave(const CharacterData* saved);

  // True when a file exists that could not be read nor moved aside. Such a
  // file is never overwritten: the lives in it are not lost by the next death.
  bool LoadFailed() const { return loadFailed_; }
  // Where an unreadable file was moved to when this graveyard was made.
  const std::optional<std::filesystem::path>& setAside() const { return setAside_; }

 private:
  void Load();
  void SetAside(const std::filesystem::path& file, const std::string& why);
  bool Write() const;

  bool loadFailed_ = false;
  std::optional<std::filesystem::path> setAside_;
};

}  // namespace kelvard
