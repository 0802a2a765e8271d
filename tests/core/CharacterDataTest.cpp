/*
 * Checks the character record: how perks, buildings and equipment change it, and how it is read
 * from JSON, from a string split by bars and from legacy keys. AddPerk and AddHomeUpgrade apply
 * their own rules, and the results of the legacy readers follow those rules too. Saves hold
 * buildings as ids, so a loader needs the perk catalogue to turn them back into perks, and tests
 * that load buildings install one first. A second fixture writes its own item models for the
 * automatic choice of equipment.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "CoreTestSupport.h"
#include "rules/Equipment.h"

namespace kelvard::test {
namespace {

// Makes a Home perk in which the id, tier and effect are the parts that vary, since those decide
// whether AddHomeUpgrade accepts a building and what it replaces.
Perk Building(const std::string& id, int tier, Perk::EffectType effect) {
  return Perk(id, Perk::Category::Home, id, tier, effect, Perk::Condition::NonCombat, "", "", "", 0);
}

// Replaces the shared catalogue behind Perk, so call it before a loader looks up building ids. Ids
// left out of it, such as home_wall_3, are unknown to the loaders.
void UseBuildingCatalogue() {
  PerkCatalogue catalogue;
  catalogue.Add(Building("home_wall_1", 1, Perk::EffectType::Defense));
  catalogue.Add(Building("home_wall_2", 2, Perk::EffectType::Defense));
  catalogue.Add(Building("home_hall_1", 1, Perk::EffectType::Money));
  Perk::SetPerks(std::move(catalogue));
}

// Reduces perks to their ids in list order, so one comparison checks content, order and count.
std::vector<std::string> Ids(const std::vector<Perk>& perks) {
  std::vector<std::string> ids;
  for (const auto& p : perks) ids.push_back(p.id);
  return ids;
}

class CharacterDataTest : public CoreTest {};

// A new record owns a shield and a sword but wears neither, and it is not alive until something
// sets it so.
TEST_F(CharacterDataTest, NewRecordHasTheDefaults) {
  CharacterData c;
  EXPECT_EQ(c.id, 0);
  EXPECT_EQ(c.level, 0);
  EXPECT_EQ(c.equipment, (std::vector<std::string>{"basicshield", "basicsword"}));
  EXPECT_TRUE(c.selectedEquipment.empty());
  EXPECT_EQ(c.gender, Gender::Male);
  EXPECT_FALSE(c.isAlive);
  EXPECT_EQ(c.clan, Clan::None);
  EXPECT_EQ(c.model, "");
}

// Each id changes one trait and leaves the other two at None. The id is added to the perks even
// when it matches no trait, as the last row shows.
TEST_F(CharacterDataTest, TraitPerksSetClanReligionAndPersonality) {
  struct Case {
    const char* id;
    Clan clan;
    Religion religion;
    Personality personality;
  };
  const Case cases[] = {
      {"elk_clan", Clan::Elk, Religion::None, Personality::None},
      {"bear_clan", Clan::Bear, Religion::None, Personality::None},
      {"eagle_clan", Clan::Eagle, Religion::None, Personality::None},
      {"clanless", Clan::Clanless, Religion::None, Personality::None},
      {"foreigner", Clan::Foreigner, Religion::None, Personality::None},
      {"darkness_clan", Clan::Darkness, Religion::None, Personality::None},
      {"brightness_clan", Clan::Brightness, Religion::None, Personality::None},
      {"evil_clan", Clan::Evil, Religion::None, Personality::None},
      {"christian", Clan::None, Religion::Christian, Personality::None},
      {"pagan", Clan::None, Religion::Pagan, Personality::None},
      {"worldly", Clan::None, Religion::Worldly, Personality::None},
      {"openminded", Clan::None, Religion::None, Personality::OpenMinded},
      {"conservative", Clan::None, Religion::None, Personality::Conservative},
      {"organized", Clan::None, Religion::None, Personality::Organized},
      {"impulsive", Clan::None, Religion::None, Personality::Impulsive},
      {"social", Clan::None, Religion::None, Personality::Social},
      {"loner", Clan::None, Religion::None, Personality::Loner},
      {"friendly", Clan::None, Religion::None, Personality::Friendly},
      {"selfish", Clan::None, Religion::None, Personality::Selfish},
      {"stable", Clan::None, Religion::None, Personality::Stable},
      {"moody", Clan::None, Religion::None, Personality::Moody},
      {"Elk_Clan", Clan::None, Religion::None, Personality::None},  // ids are compared exactly
  };
  for (const auto& c : cases) {
    CharacterData character;
    character.AddPerk(c.id);
    EXPECT_EQ(character.clan, c.clan) << c.id;
    EXPECT_EQ(character.religion, c.religion) << c.id;
    EXPECT_EQ(character.personality, c.personality) << c.id;
    EXPECT_EQ(character.perks, std::vector<std::string>{c.id});
  }
}

// The perk is listed once, but its wound is applied on each call: two calls give 2 wounds.
TEST_F(CharacterDataTest, WeakHeartedTwiceIsHeldOnceWithTwoWounds) {
  CharacterData c;
  c.AddPerk("weak_hearted");
  c.AddPerk("weak_hearted");
  EXPECT_EQ(c.perks, std::vector<std::string>{"weak_hearted"});
  EXPECT_EQ(c.wounds, 2);
}

// Taking a new religion does not remove the old perk, so the perk list alone does not tell which
// religion holds.
TEST_F(CharacterDataTest, ALaterReligionOverwritesAndBothIdsStay) {
  CharacterData c;
  c.AddPerk("christian");
  c.AddPerk("pagan");
  EXPECT_EQ(c.religion, Religion::Pagan);
  EXPECT_EQ(c.perks, (std::vector<std::string>{"christian", "pagan"}));
}

// home_wall_1 loses to the tier 2 wall already in its slot. home_wall_3 has the higher tier, yet a
// building in a slot must also have an effect to be taken.
TEST_F(CharacterDataTest, BuildingOfLowerTierOrWithoutEffectIsRefused) {
  CharacterData c;
  c.AddHomeUpgrade(Building("home_wall_2", 2, Perk::EffectType::Defense));
  c.AddHomeUpgrade(Building("home_wall_1", 1, Perk::EffectType::Defense));
  c.AddHomeUpgrade(Building("home_wall_3", 3, Perk::EffectType::None));
  EXPECT_EQ(Ids(c.homeUpgrades), std::vector<std::string>{"home_wall_2"});
  EXPECT_EQ(c.homeUpgradesIds(), std::vector<std::string>{"home_wall_2"});
}

// The middle part of the id names the slot, so home_wall_b competes with home_wall_1 while
// home_hall_1 stays untouched. An equal tier is enough to replace.
TEST_F(CharacterDataTest, BuildingOfEqualOrHigherTierReplacesTheOneInItsSlot) {
  CharacterData c;
  c.AddHomeUpgrade(Building("home_hall_1", 1, Perk::EffectType::Money));
  c.AddHomeUpgrade(Building("home_wall_1", 1, Perk::EffectType::Defense));
  c.AddHomeUpgrade(Building("home_wall_b", 1, Perk::EffectType::Defense));
  EXPECT_EQ(Ids(c.homeUpgrades), (std::vector<std::string>{"home_hall_1", "home_wall_b"}));
  // The effect changes from Defense to Health here, which shows that it plays no part in finding
  // the slot.
  c.AddHomeUpgrade(Building("home_wall_2", 2, Perk::EffectType::Health));
  EXPECT_EQ(Ids(c.homeUpgrades), (std::vector<std::string>{"home_hall_1", "home_wall_2"}));
  EXPECT_EQ(c.homeUpgradesIds(), (std::vector<std::string>{"home_hall_1", "home_wall_2"}));
}

// An id without a slot part may have no effect and still be added. The second homestead is ignored
// because the id is already held, so the tier stays 1 although the new one offers 3.
TEST_F(CharacterDataTest, BuildingWithoutSlotIsSimplyAddedAndSameIdIgnored) {
  CharacterData c;
  c.AddHomeUpgrade(Building("homestead", 1, Perk::EffectType::None));
  c.AddHomeUpgrade(Building("homestead", 3, Perk::EffectType::Money));
  c.AddHomeUpgrade(Building("shrine", 1, Perk::EffectType::None));
  EXPECT_EQ(Ids(c.homeUpgrades), (std::vector<std::string>{"homestead", "shrine"}));
  EXPECT_EQ(c.homeUpgrades[0].tier, 1);
  c.ClearHomeUpgrades();
  EXPECT_TRUE(c.homeUpgrades.empty());
  EXPECT_TRUE(c.homeUpgradesIds().empty());
}

// The fallback applies while no texture is set. Undefined gender has none and gives an empty
// string, but a texture set by hand is returned whatever the gender.
TEST_F(CharacterDataTest, TextureFallsBackByGender) {
  CharacterData c;
  EXPECT_EQ(c.Texture(), "warrior_plain");
  c.gender = Gender::Female;
  EXPECT_EQ(c.Texture(), "warrior_female_ordinary");
  c.gender = Gender::Undefined;
  EXPECT_EQ(c.Texture(), "");
  c.SetTexture("warrior_red");
  EXPECT_EQ(c.Texture(), "warrior_red");
}

TEST_F(CharacterDataTest, TierFollowsLevel) {
  // The pairs sit on both sides of each step: tier 2 starts at level 4, tier 3 at 8 and tier 4 at
  // 13. Level 0 still gives tier 1.
  const std::pair<int, int> cases[] = {{0, 1}, {3, 1}, {4, 2}, {7, 2}, {8, 3}, {12, 3}, {13, 4}, {30, 4}};
  for (auto [level, tier] : cases) {
    CharacterData c;
    c.level = level;
    EXPECT_EQ(c.Tier(), tier) << "level " << level;
  }
}

// Missing basics are added after what is already owned, and the basics become the worn set, so the
// crude axe is owned but not worn. A female character also gets hair. Calling it again adds
// nothing.
TEST_F(CharacterDataTest, SelectBasicEquipmentAppendsWhatIsMissing) {
  CharacterData c;
  c.equipment = {"axe_crude"};
  c.gender = Gender::Female;
  c.SelectBasicEquipment();
  EXPECT_EQ(c.equipment, (std::vector<std::string>{"axe_crude", "basicsword", "basicshield", "hair_ponytail_blond"}));
  EXPECT_EQ(c.selectedEquipment, (std::vector<std::string>{"basicsword", "basicshield", "hair_ponytail_blond"}));
  c.SelectBasicEquipment();
  EXPECT_EQ(c.equipment.size(), 4u);
}

// Two weapons are worn at once so that removing just the first match would fail. The items stay
// owned.
TEST_F(CharacterDataTest, UnequipRemovesEveryWornItemOfTheSlotOnly) {
  CharacterData c;
  c.equipment = {"basicsword", "axe_crude", "basicshield"};
  c.selectedEquipment = {"basicsword", "axe_crude", "basicshield"};
  c.Unequip(Equipment::Slot::WeaponHand);
  EXPECT_EQ(c.selectedEquipment, std::vector<std::string>{"basicshield"});
  EXPECT_EQ(c.equipment.size(), 3u);
}

// The items are looked up in the real equipment table, so the test does not depend on particular
// ids. A perk without effect may not exist there, hence that part is optional, while one with an
// effect is required.
TEST_F(CharacterDataTest, EquipmentPerksKeepOnlyPerksWithAnEffect) {
  std::string withEffect, withoutEffect;
  for (const auto& [itemId, perk] : Equipment::equipmentPerks()) {
    if (perk.effectType != Perk::EffectType::None && withEffect.empty()) withEffect = itemId;
    if (perk.effectType == Perk::EffectType::None && withoutEffect.empty()) withoutEffect = itemId;
  }
  ASSERT_FALSE(withEffect.empty());
  CharacterData c;
  // An id with no entry in the table is passed over without an error and adds no perk.
  c.selectedEquipment = {"no_such_item", withEffect};
  if (!withoutEffect.empty()) c.selectedEquipment.push_back(withoutEffect);
  c.SetEquipmentPerks();
  ASSERT_EQ(c.equipmentPerks.size(), 1u);
  EXPECT_EQ(c.equipmentPerks[0].id, Equipment::FindEquipmentPerk(withEffect)->id);

  const auto slot = Equipment::GetSlot(withEffect);
  const auto perk = c.GetEquipmentPerkForSlot(slot);
  ASSERT_TRUE(perk.has_value());
  EXPECT_EQ(perk->id, c.equipmentPerks[0].id);
  // Picks a slot that the worn item surely does not fill: Boots, or Belt when the item is itself a
  // pair of boots.
  const auto emptySlot = slot == Equipment::Slot::Boots ? Equipment::Slot::Belt : Equipment::Slot::Boots;
  EXPECT_FALSE(c.GetEquipmentPerkForSlot(emptySlot).has_value());
}

// Item models for the automatic choice, written by the test so their
// priorities are known.
class AutoSelectTest : public CoreTest {
 protected:
  // The models are written before Engine is given their directory. sword_b and sword_c share
  // priority 70 to make a tie, and the beard's 100 is the highest of all, so nothing but a rule
  // can keep it off.
  void SetUp() override {
    CoreTest::SetUp();
    Model("sword_a", 0, 50);
    Model("sword_b", 0, 70);
    Model("sword_c", 0, 70);
    Model("shield_a", 1, 10);
    Model("beard_big", 3, 100);
    Model("hat_simple", 2, 5);
    Engine(root_.path());
  }
  // Writes one item model with a single Equipment component. The id goes into the JSON without
  // escaping, so it must hold no quotes or backslashes. The stream is a temporary that closes at
  // the end of the statement, so the file is complete when Model returns.
  void Model(const std::string& id, int slot, int priority) {
    std::filesystem::create_directories(root_.path() / "Equipment");
    std::ofstream(root_.path() / "Equipment" / (id + ".json"))
        << R"({"name":")" << id << R"(","components":[{"type":"Equipment","fields":{"id":")" << id
        << R"(","slot":)" << slot << R"(,"subslot":0,"priority":)" << priority << "}}]}";
  }
  TempDir root_;
};

// sword_b beats sword_a by 70 to 50, and sword_c only ties with it, so the one owned earlier
// stays. Blank ids and an item without a model are skipped. The result follows the order of
// ownership, not slot numbers: the shield in slot 1 comes before the sword in slot 0.
TEST_F(AutoSelectTest, HighestPriorityPerSlotFirstOwnedWinsTies) {
  CharacterData c;
  c.equipment = {"shield_a", "sword_a", "", "  ", "sword_b", "no_model", "sword_c", "beard_big", "hat_simple"};
  c.AutoSelectEquipment();
  EXPECT_EQ(c.selectedEquipment, (std::vector<std::string>{"shield_a", "sword_b", "beard_big", "hat_simple"}));
}

// The beard has no rival in its slot, so gender alone keeps it out. The capture must exist before
// the call to catch the log line.
TEST_F(AutoSelectTest, AWomanNeverWearsABeard) {
  CharacterData c;
  c.gender = Gender::Female;
  c.equipment = {"beard_big", "sword_a"};
  LogCapture log;
  c.AutoSelectEquipment();
  EXPECT_EQ(c.selectedEquipment, std::vector<std::string>{"sword_a"});
  EXPECT_TRUE(log.Contains("All equipments: beard_big, sword_a Auto selected equipment: sword_a"));
}

TEST_F(CharacterDataTest, JsonKeepsTheKeyOrderAndRoundTrips) {
  CharacterData c;
  c.id = 7;
  c.name = "Ragna";
  c.AddPerk("elk_clan");
  c.level = 4;
  c.gender = Gender::Female;
  c.SetTexture("warrior_red");
  c.AddHomeUpgrade(Building("home_wall_1", 1, Perk::EffectType::Defense));
  const platform::Json j = c;
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  // The buildings appear as homeUpgradesIds alone, and their tiers and effects are not written.
  // That is why a loader needs the catalogue to restore them.
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "genericKey", "name", "perks", "level", "equipment",
                                            "selectedEquipment", "homeUpgradesIds", "model", "_texture", "aging",
                                            "wounds", "availableSkins", "gender", "isAlive", "clan", "religion",
                                            "personality"}));
  // Gender and clan are stored as numbers, Female as 2 and Elk as 1, so the order of those enums
  // is part of the save format.
  EXPECT_EQ(j["gender"], 2);
  EXPECT_EQ(j["clan"], 1);

  const auto back = j.get<CharacterData>();
  EXPECT_EQ(back.name, "Ragna");
  EXPECT_EQ(back.Texture(), "warrior_red");
  EXPECT_EQ(back.homeUpgradesIds(), std::vector<std::string>{"home_wall_1"});
  EXPECT_TRUE(back.homeUpgrades.empty());  // rebuilt by the loaders, not by the reader
  EXPECT_EQ(platform::json::Dump(platform::Json(back)), platform::json::Dump(j));
}

// A missing key keeps the default, here the two starting items, while a value of the wrong type
// throws, also for a single element of a list.
TEST_F(CharacterDataTest, JsonMissingKeysKeepDefaultsWrongKindsThrow) {
  const auto c = platform::json::Parse(R"({"name":"Ulf"})").get<CharacterData>();
  EXPECT_EQ(c.name, "Ulf");
  EXPECT_EQ(c.equipment.size(), 2u);
  EXPECT_THROW(platform::json::Parse(R"({"level":"three"})").get<CharacterData>(), platform::JsonError);
  EXPECT_THROW(platform::json::Parse(R"({"perks":[1,2]})").get<CharacterData>(), platform::JsonError);
}

// unknown_thing is not in the catalogue, so it is dropped and the other two keep their order. The
// returned pointer is the one in the save, so the rebuilt buildings are there for any holder of
// that save.
TEST_F(CharacterDataTest, LoadSyncV2RebuildsBuildingsOnTheRecordsOwnCharacter) {
  UseBuildingCatalogue();
  auto save = SaveManager::LocalSave();
  save->characterData = std::make_shared<CharacterData>(
      platform::json::Parse(R"({"name":"Ulf","homeUpgradesIds":["home_wall_1","unknown_thing","home_hall_1"]})")
          .get<CharacterData>());
  const auto loaded = CharacterData::LoadSyncV2();
  EXPECT_EQ(loaded.get(), save->characterData.get());
  EXPECT_EQ(Ids(loaded->homeUpgrades), (std::vector<std::string>{"home_wall_1", "home_hall_1"}));
  // A second load does not double them.
  CharacterData::LoadSyncV2();
  EXPECT_EQ(loaded->homeUpgrades.size(), 2u);
}

// The fields are told apart by position alone, starting with id, aging, wounds and name. A string
// that ends early leaves the remaining fields at their defaults, and an empty one gives a default
// record, not null.
TEST_F(CharacterDataTest, MakeFromStringReadsThePositionsPresent) {
  {
    LogCapture log;
    const auto empty = CharacterData::MakeFromString("");
    EXPECT_EQ(empty->equipment.size(), 2u);
    EXPECT_TRUE(log.Contains("MakeFromString dataString: "));
  }
  const auto four = CharacterData::MakeFromString("12|3|1|Bjorn");
  EXPECT_EQ(four->id, 12);
  EXPECT_EQ(four->aging, 3);
  EXPECT_EQ(four->wounds, 1);
  EXPECT_EQ(four->name, "Bjorn");
  EXPECT_EQ(four->level, 0);
  EXPECT_TRUE(four->perks.empty());

  UseBuildingCatalogue();
  const auto full = CharacterData::MakeFromString(
      "x|2|0|Sigrid|skin_a;;skin_b|basicsword;axe_crude|elk_clan;pagan|axe_crude|5|model_x|tex_y|1|home_wall_1;nope|2");
  EXPECT_EQ(full->id, 0);  // not a number
  EXPECT_EQ(full->availableSkins, (std::vector<std::string>{"skin_a", "skin_b"}));
  // The listed items are added behind the two defaults with no check for repeats, so basicsword
  // appears twice. GetLegacy, tested below, gives each item once.
  EXPECT_EQ(full->equipment, (std::vector<std::string>{"basicshield", "basicsword", "basicsword", "axe_crude"}));
  EXPECT_EQ(full->clan, Clan::Elk);
  EXPECT_EQ(full->religion, Religion::Pagan);
  EXPECT_EQ(full->selectedEquipment, std::vector<std::string>{"axe_crude"});
  EXPECT_EQ(full->level, 5);
  EXPECT_EQ(full->model, "model_x");
  EXPECT_EQ(full->Texture(), "tex_y");
  EXPECT_TRUE(full->isAlive);
  // The id "nope" is missing from the catalogue and is left out without an error.
  EXPECT_EQ(Ids(full->homeUpgrades), std::vector<std::string>{"home_wall_1"});
  EXPECT_EQ(full->gender, Gender::Female);

  EXPECT_FALSE(CharacterData::MakeFromString("1|0|0|A|||||||||true")->isAlive);
}

// Empty and repeated items are dropped and basicshield from the defaults stays in front. The
// repeated weak_hearted is applied once, unlike two direct calls to AddPerk.
TEST_F(CharacterDataTest, GetLegacyReadsTheSlotKeys) {
  UseBuildingCatalogue();
  FakeLegacySave save;
  save.strings["character_equipment"] = "basicsword;axe_crude;;axe_crude";
  save.strings["character_selectedequipment"] = "axe_crude;axe_crude";
  save.ints["character_id"] = 4;
  save.ints["character_level"] = 6;
  save.ints["character_wounds"] = 1;
  save.strings["character_name"] = "Eirik";
  save.strings["character_perks"] = "bear_clan;weak_hearted;weak_hearted";
  // The order matters: once the tier 2 wall is in place the tier 1 wall is refused, and the
  // unknown id is skipped.
  save.strings["character_homeupgrades"] = "home_wall_2;home_wall_1;nothing";
  save.bools["character_isalive"] = true;
  save.ints["character_gender"] = 2;
  const auto c = CharacterData::GetLegacy(save);
  EXPECT_EQ(c->equipment, (std::vector<std::string>{"basicshield", "basicsword", "axe_crude"}));
  EXPECT_EQ(c->selectedEquipment, std::vector<std::string>{"axe_crude"});
  EXPECT_EQ(c->id, 4);
  EXPECT_EQ(c->level, 6);
  EXPECT_EQ(c->clan, Clan::Bear);
  EXPECT_EQ(c->wounds, 2);  // one stored, one from the perk read once
  EXPECT_EQ(Ids(c->homeUpgrades), std::vector<std::string>{"home_wall_2"});
  EXPECT_TRUE(c->isAlive);
  EXPECT_EQ(c->gender, Gender::Female);

  // A save without keys still gives a usable record, with gender Male and an empty name.
  FakeLegacySave bare;
  const auto d = CharacterData::GetLegacy(bare);
  EXPECT_EQ(d->gender, Gender::Male);
  EXPECT_FALSE(d->isAlive);
  EXPECT_EQ(d->name, "");
}

// The id is appended to "characterdata-" to form the key, and its text is in the form
// MakeFromString reads, with the name in fourth place. An id with no stored text gives a default
// record with id 0, so a caller cannot detect a miss by testing for null.
TEST_F(CharacterDataTest, GetByIdLegacyReadsThePrefixedKey) {
  FakeLegacySave save;
  save.strings["characterdata-genericopponent_2"] = "55|0|0|_bandit";
  EXPECT_EQ(CharacterData::GetByIdLegacy("genericopponent_2", save)->name, "_bandit");
  EXPECT_EQ(CharacterData::GetByIdLegacy("genericopponent_3", save)->id, 0);
}

}  // namespace
}  // namespace kelvard::test
