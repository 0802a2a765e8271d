/*
 * Builds the shop's stock for one equipment slot as a list of priced entries. A constructor passes
 * the slot to GetEquipment, which picks the builder for that slot; the builder adds fixed rows,
 * then rows that depend on the character's clan or religion or on the account's unlocks. Each row
 * added constructs an EquipmentContainer, which looks up the item's model and perk, so building a
 * list is more than copying a table. Rows stay in the order written here; sorting by OrderNum is
 * left to the caller.
 */
#include "rules/EquipmentSelection.h"

#include <array>
#include <string>

#include "core/CharacterData.h"
#include "core/Player.h"
#include "rules/EquipmentPersistentData.h"

namespace kelvard {

namespace {

using Cost = EquipmentContainer::CostType;
using List = std::vector<EquipmentContainer>;

// These helpers build the entry in place from a literal id and leave minLevel at 0. The id is the
// key for the perk and model lookups, so its spelling and case must match the item table.
void Free(List& list, const char* id) { list.emplace_back(id, Cost::None, 0); }
void Silver(List& list, const char* id, int price) { list.emplace_back(id, Cost::Silver, price); }
void Epic(List& list, const char* id, int price) { list.emplace_back(id, Cost::Epic, price); }

// Asks about the account, not the character. The first call may load the unlock list, so the save
// data should be ready before a list is built.
bool Unlocked(const char* id) { return EquipmentPersistentData::IsUnlocked(id); }

}  // namespace

// The stock is taken once, at construction; a later unlock or change of religion shows only in a
// new selection.
EquipmentSelection::EquipmentSelection(Equipment::Slot slot) : availableEquipment(GetEquipment(slot)) {}

EquipmentSelection::EquipmentSelection(Equipment::Slot slot, const CharacterData& character)
    : availableEquipment(GetEquipment(slot, character)) {}

List EquipmentSelection::GetEquipment(Equipment::Slot slot) {
  const auto character = Player::GetCharacterData();
  // With no current character the list is still built, from a default CharacterData whose clan and
  // religion decide the conditional rows.
  if (!character) return GetEquipment(slot, CharacterData());
  return GetEquipment(slot, *character);
}

List EquipmentSelection::GetEquipment(Equipment::Slot slot, const CharacterData& character) {
  switch (slot) {
    case Equipment::Slot::WeaponHand: return GetAvailableWeapons(character);
    case Equipment::Slot::ShieldHand: return GetAvailableShields(character);
    case Equipment::Slot::Hat: return GetAvailableHats(character);
    case Equipment::Slot::Beard: return GetAvailableBeards(character);
    case Equipment::Slot::Chest: return GetAvailableNecklaces(character);
    case Equipment::Slot::Wrist: return GetAvailableBracelets(character);
    // Boots, Belt and Undefined have no stock and give an empty list.
    default: return {};
  }
}

// Eighteen rows are fixed; a Worldly character gets one more and the account's unlocks add up to
// six, so the list holds at most 25.
List EquipmentSelection::GetAvailableWeapons(const CharacterData& character) {
  List list;
  Free(list, "basicsword");
  Epic(list, "spear_hunting", 30);
  Epic(list, "sword_fang", 150);
  Epic(list, "sword_hawk", 270);
  Epic(list, "sword_saex", 100);
  Epic(list, "sword_gold", 500);
  Epic(list, "sword_spatha", 180);
  Epic(list, "sword_falcata", 120);
  Epic(list, "axe_crude", 20);
  Epic(list, "axe_bearded", 140);
  Epic(list, "axe_shieldshatterer", 200);
  Epic(list, "axe_shaftcleaver", 250);
  Epic(list, "mace_bludgeon", 50);
  Epic(list, "mace_star", 350);
  Epic(list, "mace_walking_stick", 400);
  Epic(list, "spear_war", 60);
  Epic(list, "spear_sunbeam", 200);
  Epic(list, "spear_banner_red", 125);
  if (character.religion == Religion::Worldly) Epic(list, "sword_skeptic", 400);
  // Unlocked weapons are listed at no cost; one that is still locked is left out entirely, not
  // shown with a price.
  for (const char* id : {"mace_dark", "sword_red_antler", "sword_broadbite", "spear_adder", "sword_of_fire",
                         "sword_of_ice"}) {
    if (Unlocked(id)) Free(list, id);
  }
  return list;
}

// Joins the basic shield, clan rows, religion rows, one unlock, general shields and the national
// series. A Christian of the Bear clan without shield_brightness gets 1 + 3 + 2 + 21 + 42 = 69
// entries.
List EquipmentSelection::GetAvailableShields(const CharacterData& character) {
  List list;
  Free(list, "basicshield");
  switch (character.clan) {
    case Clan::Bear:
      Silver(list, "shield_bear", 40);
      Silver(list, "shield_bear_color", 40);
      Epic(list, "shield_bear_2", 120);
      break;
    case Clan::Elk:
      Silver(list, "shield_elk", 40);
      Silver(list, "shield_elk_color", 40);
      Epic(list, "shield_elk_2", 120);
      break;
    case Clan::Eagle:
      Silver(list, "shield_eagle", 40);
      Silver(list, "shield_eagle_color", 40);
      Epic(list, "shield_eagle_2", 120);
      break;
    // A clanless character has no clan shields to buy, only this one once the account has unlocked
    // it.
    case Clan::Clanless:
      if (Unlocked("shield_lynx_2")) Free(list, "shield_lynx_2");
      break;
    default: break;
  }
  // A religion other than these two adds no row here.
  if (character.religion == Religion::Christian) {
    Free(list, "basicShieldChristian");
    Epic(list, "shield_gloria_dei", 120);
  } else if (character.religion == Religion::Pagan) {
    Free(list, "basicShieldPagan");
  }
  if (Unlocked("shield_brightness")) Free(list, "shield_brightness");

  Epic(list, "shield_star_blue", 75);
  Silver(list, "shield_stripes", 50);
  Silver(list, "shield_black_arrows", 50);
  Epic(list, "shield_black_cross", 90);
  Epic(list, "shield_dragon", 90);
  Epic(list, "shield_star_yellow", 75);
  Epic(list, "shield_roman", 120);
  Epic(list, "shield_celtic_targe", 150);
  Epic(list, "shield_metal_decorated", 180);
  Epic(list, "shield_vortex", 90);
  Epic(list, "shield_dragon_red", 75);
  Silver(list, "shield_red_yellow_swirl", 100);
  Silver(list, "shield_red_yellow", 200);
  Silver(list, "shield_white_red", 60);
  Epic(list, "shield_serpent_green", 120);
  Epic(list, "shield_runic", 75);
  Epic(list, "shield_holy_tree", 75);
  Epic(list, "shield_kite_tribal", 100);
  Silver(list, "shield_sun", 50);
  Silver(list, "shield_white_cross", 50);
  Silver(list, "shield_x", 50);

  // The size must equal the number of ids. A larger size would compile but fill the rest with null
  // pointers, which the loop below would turn into std::string ids, and that is undefined
  // behaviour. A size that is too small does not compile.
  static constexpr std::array<const char*, 42> kNational{
      "shield_flag_albania",     "shield_flag_belgium",    "shield_flag_brazil",      "shield_flag_bulgaria",
      "shield_flag_canada",      "shield_flag_china",      "shield_flag_croatia",     "shield_flag_czech",
      "shield_flag_denmark",     "shield_flag_estonia",    "shield_flag_finland",     "shield_flag_france",
      "shield_flag_germany",     "shield_flag_greece",     "shield_flag_hungary",     "shield_flag_iceland",
      "shield_flag_italy",       "shield_flag_jamaica",    "shield_flag_japan",       "shield_flag_latvia",
      "shield_flag_lithuania",   "shield_flag_luxembourg", "shield_flag_macedonia",   "shield_emblem_macedonia",
      "shield_flag_mexico",      "shield_flag_montenegro", "shield_flag_nato",        "shield_flag_netherlands",
      "shield_flag_norway",      "shield_flag_poland",     "shield_flag_portugal",    "shield_flag_romania",
      "shield_flag_slovakia",    "shield_flag_slovenia",   "shield_flag_spain",       "shield_flag_sweden",
      "shield_tre_kronor",       "shield_flag_switzerland", "shield_flag_turkey",     "shield_flag_uk",
      "shield_flag_ukraine",     "shield_flag_usa"};
  for (const char* id : kNational) Epic(list, id, 40);
  return list;
}

List EquipmentSelection::GetAvailableHats(const CharacterData& /*character*/) {
  List list;
  Silver(list, "hat_fur", 70);
  Silver(list, "hat_hood", 40);
  Silver(list, "hat_shaman", 150);
  Silver(list, "hat_simple", 25);
  // The loop variable is a std::string so that the prefixes below can be joined to it with +; two
  // const char* values cannot be added. Six styles in two colours give twelve entries, such as
  // "hair_long_braided_dark" for 40 silver.
  for (const std::string colour : {"blond", "dark"}) {
    // Calls emplace_back directly because the helpers take a const char*, while these ids are
    // strings put together at run time.
    list.emplace_back("hair_long_" + colour, Cost::Silver, 20);
    list.emplace_back("hair_long_braided_" + colour, Cost::Silver, 40);
    list.emplace_back("hair_medium_" + colour, Cost::Silver, 10);
    list.emplace_back("hair_medium_braided_" + colour, Cost::Silver, 30);
    list.emplace_back("hair_ponytail_" + colour, Cost::Silver, 20);
    list.emplace_back("hair_short_" + colour, Cost::Silver, 10);
  }
  Epic(list, "helmet_norman", 100);
  Epic(list, "helmet_eyeslits", 150);
  Epic(list, "helmet_roman", 200);
  return list;
}

List EquipmentSelection::GetAvailableBeards(const CharacterData& /*character*/) {
  List list;
  // Adds the six styles of one colour, so a new colour needs only another call, provided the item
  // table has all six ids. The double braided style is the one priced in epic points.
  auto series = [&](const std::string& colour) {
    list.emplace_back("beard_big_" + colour, Cost::Silver, 20);
    list.emplace_back("beard_braided_" + colour, Cost::Silver, 20);
    list.emplace_back("beard_braided_mustache_" + colour, Cost::Silver, 20);
    list.emplace_back("beard_double_braided_" + colour, Cost::Epic, 20);
    list.emplace_back("beard_small_" + colour, Cost::Silver, 20);
    list.emplace_back("beard_small_mustache_" + colour, Cost::Silver, 20);
  };
  series("blond");
  Epic(list, "beard_red", 200);
  Epic(list, "beard_mighty", 100);
  series("dark");
  // Brings the list from 14 entries to 15.
  if (Unlocked("beard_father")) Free(list, "beard_father");
  return list;
}

List EquipmentSelection::GetAvailableNecklaces(const CharacterData& character) {
  List list;
  Silver(list, "necklace_dualaxe", 150);
  Silver(list, "necklace_knot", 150);
  Silver(list, "necklace_fangs", 150);
  Silver(list, "necklace_thor", 300);
  Silver(list, "necklace_horse", 600);
  // The cross is offered to Christian characters only; the five necklaces above go to everyone.
  if (character.religion == Religion::Christian) Silver(list, "necklace_cross", 100);
  return list;
}

List EquipmentSelection::GetAvailableBracelets(const CharacterData& /*character*/) {
  List list;
  Silver(list, "bracelet_1", 200);
  Silver(list, "bracelet_2", 200);
  Silver(list, "bracelet_3", 500);
  Silver(list, "bracelet_4", 700);
  // Here the unlock only makes the item appear: it still costs 100 silver, unlike the unlocked
  // weapons, shields and beard, which are free.
  if (Unlocked("bracelet_light")) Silver(list, "bracelet_light", 100);
  return list;
}

}  // namespace kelvard
