#pragma once

#include <string>
#include <utility>

namespace kelvard {

class CharacterData;

// One outfit: the texture a character's body model wears.
struct CharacterSkin {
  enum class RequirementType : int { None = 0, EpicPoints = 1, Money = 2, Perk = 3, Unallowed = 4 };

  std::string id;
  std::string model;
  std::string name;
  std::string description;
  RequirementType requirementType = RequirementType::None;
  int requirementAmount = 0;
  std::string requirementId;

  CharacterSkin(std::string id_, std::string model_, std::string name_, std::string description_,
                RequirementType requirementType_, int requirementAmount_, std::string requirementId_)
      : id(std::move(id_)),
        model(std::move(model_)),
        name(std::move(name_)),
        description(std::move(description_)),
        requirementType(requirementType_),
        requirementAmount(requirementAmount_),
        requirementId(std::move(requirementId_)) {}

  // Free for the player's current character: its model fits and it holds the perk.
  bool IsAvailableFree() const;
  bool IsAvailableFree(const CharacterData& character) const;
};

}  // namespace kelvard
