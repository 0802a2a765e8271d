#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/CharacterData.h"
#include "platform/json/Json.h"

namespace kelvard {

// The data asset of one unique opponent: the record as a saved game writes it
// (enumerations may also be named) and the ids of its home buildings.
struct CharacterDataAsset {
  static constexpr const char* kFemaleModel = "BasicWarriorFemale";

  CharacterData character;
  std::vector<std::string> homeUpgradeIds;

  // A prepared copy of the record: its buildings made from homeUpgradeIds in
  // order, its worn items' perks rebuilt, and a woman without a model given
  // the female one. The asset, shared by every reader, stays as loaded.
  CharacterData GetCharacter() const;

  // Reads the asset of the record's id (content tools).
  static std::shared_ptr<const CharacterDataAsset> Get(const CharacterData& character);
  // A new asset holding the record (content tools).
  static std::shared_ptr<CharacterDataAsset> Create(const CharacterData& character);

  static std::shared_ptr<const CharacterDataAsset> FromAsset(const platform::Json& json, std::string_view path);
  // The record's fields one by one; a refused field is logged and keeps its value.
  static void ReadCharacter(const platform::Json& object, const std::string& file, CharacterData& character);
};

}  // namespace kelvard
