/*
 * Tells whether an outfit is free for a character: it must require a perk, be made for exactly the
 * character's model, and the character must hold that perk.
 */
#include "rules/CharacterSkin.h"

#include <algorithm>

#include "core/CharacterData.h"
#include "core/Player.h"

namespace kelvard {

bool CharacterSkin::IsAvailableFree() const {
  const auto character = Player::GetCharacterData();
  // Without a current character nothing is free.
  return character && IsAvailableFree(*character);
}

bool CharacterSkin::IsAvailableFree(const CharacterData& character) const {
  return character.model == model && requirementType == RequirementType::Perk &&
         std::find(character.perks.begin(), character.perks.end(), requirementId) != character.perks.end();
}

}  // namespace kelvard
