#pragma once

#include <vector>

#include "rules/Equipment.h"
#include "rules/EquipmentContainer.h"

namespace kelvard {

class CharacterData;

// The shop's offer for one equipment slot, built afresh from the character
// and the account's unlocked items.
class EquipmentSelection {
 public:
  std::vector<EquipmentContainer> availableEquipment;

  // For the player's current character.
  explicit EquipmentSelection(Equipment::Slot slot);
  EquipmentSelection(Equipment::Slot slot, const CharacterData& character);

  static std::vector<EquipmentContainer> GetEquipment(Equipment::Slot slot);
  static std::vector<EquipmentContainer> GetEquipment(Equipment::Slot slot, const CharacterData& character);

  static std::vector<EquipmentContainer> GetAvailableWeapons(const CharacterData& character);
  static std::vector<EquipmentContainer> GetAvailableShields(const CharacterData& character);
  static std::vector<EquipmentContainer> GetAvailableHats(const CharacterData& character);
  static std::vector<EquipmentContainer> GetAvailableBeards(const CharacterData& character);
  static std::vector<EquipmentContainer> GetAvailableNecklaces(const CharacterData& character);
  static std::vector<EquipmentContainer> GetAvailableBracelets(const CharacterData& character);
};

}  // namespace kelvard
