#pragma once

#include <optional>
#include <string>

#include "rules/Equipment.h"
#include "rules/Perk.h"

namespace kelvard {

class CharacterData;

// One shop entry: an item, its perk, its price and its model record.
class EquipmentContainer {
 public:
  enum class CostType : int { None = 0, Silver = 1, Epic = 2 };

  std::string id;
  std::optional<Equipment::ItemModel> itemModel;
  Perk data;
  int minLevel = 0;
  int costSilver = 0;
  int costEpic = 0;
  CostType costType = CostType::None;

  EquipmentContainer(std::string id, CostType costType, int cost, int minLevel = 0);

  // The shop lists entries by this key, highest first: worn, then owned, then
  // lower tier, then cheaper (an epic point weighs five silver).
  int OrderNum() const;
  int OrderNum(const CharacterData* character) const;
};

}  // namespace kelvard
