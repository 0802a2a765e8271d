/*
 * Collects the perk, building and item ids that the rules and their fixed tables name, each with a
 * label for where it came from. Most sources are the tables themselves, so a new row there is
 * picked up without a change here; ids written straight into the rules come from lists kept by
 * hand. Nothing removes duplicates, so one id can appear several times under different labels.
 */
#include "rules/ContentReferences.h"

#include "rules/AutomaticPerkManager.h"
#include "rules/CharacterSkinManager.h"
#include "rules/Equipment.h"
#include "rules/EquipmentSelection.h"
#include "rules/HomeUpgrade.h"
#include "rules/Perk.h"
#include "rules/UnlockManager.h"

namespace kelvard {

std::vector<ContentReferences::Reference> ContentReferences::PerkIds() {
  std::vector<Reference> refs;
  // Empty ids are left out, so a table entry without a perk adds nothing.
  auto add = [&](const std::string& id, const char* where) {
    if (!id.empty()) refs.push_back(Reference{id, where});
  };
  for (const auto& [clan, id] : Perk::clanPerks()) add(id, "clan perks");
  for (const auto& id : Perk::playerClanPerks()) add(id, "player clan perks");
  for (const auto& [religion, id] : Perk::religionPerks()) add(id, "religion perks");
  for (const auto& [personality, id] : Perk::personalityPerks()) add(id, "personality perks");
  for (const auto& [tag, id] : AutomaticPerkManager::motivationPerks()) add(id, "motivation perks");
  for (const auto& [memory, id] : AutomaticPerkManager::memoryPerks()) add(id, "memory perks");
  for (const auto& row : UnlockManager::MakeTable()) {
    // Only rows of type Perk hold a perk id; the ids of other unlocks would be wrongly demanded
    // from the perk catalogue.
    if (row.type == UnlockManager::ItemType::Perk) add(row.id, "glory unlocks");
  }
  // The key of each pair is the perk and the value its item, which ItemIds lists: the pair for
  // shaman gives shaman here and hat_shaman there.
  for (const auto& [perkId, itemId] : Equipment::perkEquipment()) add(perkId, "perk equipment");
  for (const auto& skin : CharacterSkinManager::skins()) {
    if (skin.requirementType == CharacterSkin::RequirementType::Perk) add(skin.requirementId, "outfit requirements");
  }
  // Named by the life titles, the fight, the opponent generator and the career.
  static const char* const kNamed[] = {
      "tribal_king", "trader", "warrior", "thief", "last_of_a_lost_clan", "for_glory",
      "hunter", "shaman", "proud_in_the_old_ways", "friendly", "weak_hearted",
      "fighting_style_aggressive", "fighting_style_defensive", "fighting_style_balanced",
      "walks_with_the_dead", "echo_in_the_wind", "lord_is_my_shield", "lord_is_my_sword",
      "elk_clan_champion", "eagle_clan_champion", "bear_clan_champion", "honor_code",
      "bouts_of_mania", "bouts_of_inwardness", "no_patience", "no_mercy", "unpredictable",
      "consistent_to_a_fault", "flaming_passion", "sympathetic_wisdom", "ancestral_wisdom",
      "possessed_by_lempo", "legendary_hunter", "legendary_warrior", "legendary_farmer",
      "legendary_fisher", "legendary_thief", "legendary_trader", "independent", "evil_eye",
      "jolly_fellow", "heart_of_stone", "dauntless", "eagle_eyes", "respect_among_peers",
      "armorer", "strong_arms", "healthy_diet_year_round", "wolf-mind", "weaponsmith",
      "mighty_elk_ancestor", "mighty_bear_ancestor", "mighty_eagle_ancestor", "mighty_ancestor",
      "pilgrim", "warrior_of_the_cross", "student_of_dogma", "greedy", "fair_fighter",
      "defender_of_traditions", "lone_wolf", "firm_as_rock", "elk_skiier", "smith",
      "bountiful_harvest", "noble_eagle", "noble_bear", "noble_elk", "knife-fighter", "fisherman",
      "never_underestimates", "stubborn", "pattern-finder", "isolated", "loved_by_all",
      "center_of_attention", "boasts_and_brags"};
  // An id newly named in the rules is covered only once it is added to the list above. shaman also
  // comes in from the perk equipment, so it is reported under both labels.
  for (const char* id : kNamed) add(id, "game rules");
  return refs;
}

std::vector<ContentReferences::Reference> ContentReferences::BuildingIds() {
  std::vector<Reference> refs;
  for (const auto& id : HomeUpgrade::buildingIds()) refs.push_back(Reference{id, "building table"});
  for (const auto& id : HomeUpgrade::defaultBuildingIds()) refs.push_back(Reference{id, "default buildings"});
  static const char* const kWorship[] = {"home_worship_christian_1", "home_worship_christian_2",
                                         "home_worship_christian_3", "home_worship_pagan_1",
                                         "home_worship_pagan_2",     "home_worship_pagan_3"};
  // Added whether or not the two tables already hold them; the label shows that the life titles
  // need them too.
  for (const char* id : kWorship) refs.push_back(Reference{id, "life titles"});
  return refs;
}

std::vector<ContentReferences::Reference> ContentReferences::ItemIds() {
  std::vector<Reference> refs;
  for (const auto& id : Equipment::itemIds()) refs.push_back(Reference{id, "item table"});
  // These repeat ids of the item table, such as hat_simple, so that an item granted by a perk is
  // checked even if its row is removed.
  for (const auto& [perkId, itemId] : Equipment::perkEquipment()) refs.push_back(Reference{itemId, "perk equipment"});
  return refs;
}

}  // namespace kelvard
