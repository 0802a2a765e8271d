#pragma once

#include <memory>
#include <vector>

#include "core/CharacterMemory.h"

namespace kelvard {

class CareerData;
class CharacterData;

// The past lives of all characters, kept in their own file beside the saved
// game. Made on demand; reads the file when made.
class Graveyard {
 public:
  static constexpr const char* kFileName = "graveyard";
  static constexpr std::size_t kMaxCharacters = 50;

  // In the file's order; new entries at the end.
  std::vector<CharacterMemory> characters;

  Graveyard();

  // Adds the life that ended and rewrites the file, unless the graveyard is
  // full of lives with more glory. False when the file could not be written,
  // or was left alone because what it holds could not be read.
  bool AddCharacter(std::shared_ptr<CharacterData> character, std::shared_ptr<CareerData> career);
  // Highest glory first; equal glory keeps the stored order.
  std::vector<CharacterMemory> GetCharactersSorted() const;

  // True when a file exists that could not be read as a graveyard. Such a
  // file is never overwritten: the lives in it are not lost by the next death.
  bool LoadFailed() const { return loadFailed_; }

 private:
  void Load();
  bool Write() const;

  bool loadFailed_ = false;
};

}  // namespace kelvard
