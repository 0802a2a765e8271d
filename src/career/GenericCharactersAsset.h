#pragma once

#include <filesystem>
#include <map>
#include <memory>

#include "core/CharacterData.h"

namespace kelvard {

// The generic opponent templates ("Adventures/Characters/GenericCharacters").
// Only the look-up the adventure content needs: a template's bare record.
class GenericCharactersAsset {
 public:
  static GenericCharactersAsset& GetInstance();

  // The template's base record (its id, and its token name beginning "_" as
  // the name); none when no template has the id.
  std::shared_ptr<CharacterData> GetCharacterBase(int id) const;

 private:
  void Load();

  bool loaded_ = false;
  std::filesystem::path root_;
  std::map<int, CharacterData> bases_;
};

}  // namespace kelvard
