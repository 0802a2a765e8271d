/*
 * Builds one shop entry from an item id and a price, and ranks it for display. The constructor
 * looks up the model record and copies the item's perk; when either is missing the entry is still
 * built, with a log line in debug builds. OrderNum then weighs the perk's tier and the cost
 * against what the character wears and owns.
 */
#include "rules/EquipmentContainer.h"

#include <algorithm>
#include <utility>

#include "core/CharacterData.h"
#include "core/Player.h"
#include "platform/engine/Log.h"

namespace kelvard {

EquipmentContainer::EquipmentContainer(std::string id_, CostType costType_, int cost, int minLevel_)
    : id(std::move(id_)), minLevel(minLevel_), costType(costType_) {
  // A cost passed with CostType::None reaches neither field, so the entry ranks as free.
  if (costType == CostType::Silver) costSilver = cost;
  if (costType == CostType::Epic) costEpic = cost;

  itemModel = Equipment::GetModel(id);
  if (!itemModel && platform::Debug::isDebugBuild()) {
    platform::Debug::LogError("No item model for " + id);
    platform::Debug::LogError("No equipment for " + id + "!");
  }

  if (auto perk = Equipment::GetEquipmentPerk(id)) {
    data = std::move(*perk);
  } else {
    if (platform::Debug::isDebugBuild()) {
      platform::Debug::LogWarning("Equipment perk " + id + " not found, creating default");
    }
    data = Perk("eq_" + id, Perk::Category::Equipment, id, 1, Perk::EffectType::None, Perk::Condition::NonCombat,
                std::string(), std::string(), std::string(), 0);
  }
}

int EquipmentContainer::OrderNum() const {
  const auto character = Player::GetCharacterData();
  return OrderNum(character.get());
}

int EquipmentContainer::OrderNum(const CharacterData* character) const {
  auto holds = [&](const std::vector<std::string>& list) {
    return std::find(list.begin(), list.end(), id) != list.end();
  };
  int order = 0;
  if (character && holds(character->selectedEquipment)) order += 1000000;
  if (character && holds(character->equipment)) order += 100000;
  // Tier 2 at 30 epic, not owned: 3000 - 150 + 6000 = 8850; once owned, 108850.
  order += (5 - data.tier) * 1000;
  order -= costSilver;
  order -= 5 * costEpic;
  return order + 6000;
}

}  // namespace kelvard
