/*
 * Covers what a character may wear and buy: outfits by model, perks, clan and gender, then the
 * shop's offer for each slot, its sort key, and the list of unlocked items. The shop builds its
 * offer from the character's clan and religion and adds unlocked items to it. Unlocks are kept
 * behind static calls, not in the character, so an Unlock in a test affects each later offer
 * there, and the order of the calls matters. The last tests tie that list to the save record it is
 * loaded from.
 */
#include "RulesTestSupport.h"
#include "rules/CharacterSkinManager.h"
#include "rules/EquipmentSelection.h"

namespace kelvard::test {
namespace {

using Slot = Equipment::Slot;

// Keeps the shop's order, since many checks below go by position; prices and models are dropped.
std::vector<std::string> Offer(Slot slot, const CharacterData& c) {
  std::vector<std::string> ids;
  for (const auto& entry : EquipmentSelection::GetEquipment(slot, c)) ids.push_back(entry.id);
  return ids;
}

bool Has(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Sets only clan and religion, so differences between two offers come from these two and from
// unlocks.
CharacterData Of(Clan clan, Religion religion) {
  CharacterData c;
  c.clan = clan;
  c.religion = religion;
  return c;
}

class OutfitTest : public RulesTest {};

TEST_F(OutfitTest, DefaultModelOutfitsInTableOrder) {
  const std::vector<std::string> plain{"warrior_plain",  "warrior_loner", "warrior_organized",
                                       "warrior_warrior", "warrior_bandit", "warrior_trader",
                                       "warrior_camo",   "warrior_silverlight", "warrior_holytree"};
  EXPECT_EQ(CharacterSkinManager::GetAvailableSkinIds(Character(1)), plain);
  // Naming the default model outright must give the same nine outfits as leaving the model unset.
  CharacterData basic = Character(1);
  basic.model = "BasicWarrior";
  EXPECT_EQ(CharacterSkinManager::GetAvailableSkinIds(basic), plain);

  // The perks are listed as pagan, bear, christian, but the outfits follow as crusader, pagan,
  // bear: the order comes from the outfit table, not from the character. They start at index 9,
  // right after the nine plain ones.
  const CharacterData faithful = Character(1, {"pagan", "bear_clan", "christian"});
  const auto ids = CharacterSkinManager::GetAvailableSkinIds(faithful);
  ASSERT_EQ(ids.size(), plain.size() + 3);
  EXPECT_EQ(ids[9], "warrior_crusader");
  EXPECT_EQ(ids[10], "warrior_pagan_warpaint");
  EXPECT_EQ(ids[11], "warrior_bear_fanatic");
}

TEST_F(OutfitTest, WomenWearTheirOwnModelsOutfits) {
  CharacterData woman = Character(1, {"pagan"});
  woman.model = "BasicWarriorFemale";
  auto ids = CharacterSkinManager::GetAvailableSkinIds(woman);
  EXPECT_EQ(ids, (std::vector<std::string>{"warrior_female_plain", "warrior_female_ordinary", "warrior_female_trader",
                                           "warrior_female_silverlight", "warrior_female_bandit",
                                           "warrior_female_loner"}));
  // The pagan perk alone added nothing to the six outfits above; the warpaint needs this further
  // perk.
  woman.perks.push_back("proud_in_the_old_ways");
  ids = CharacterSkinManager::GetAvailableSkinIds(woman);
  EXPECT_EQ(ids.back(), "warrior_female_pagan_warpaint");
}

// Each model is checked against all the special outfits, so even a character who has a special
// model is not offered the look that goes with it.
TEST_F(OutfitTest, SpecialLooksAreNeverOffered) {
  for (const char* model : {"", "MonsterMan", "SpringWarrior", "IceWarrior", "Devil", "Ghost", "brother_test"}) {
    CharacterData c = Character(1);
    c.model = model;
    for (const auto& id : CharacterSkinManager::GetAvailableSkinIds(c)) {
      for (const char* special : {"MonsterMan", "warrior_spring", "warrior_ice", "Devil", "Ghost", "guardian_youth",
                                  "brother_plain"}) {
        EXPECT_NE(id, special) << model;
      }
    }
  }
}

TEST_F(OutfitTest, LookupsAndThePassivePerk) {
  EXPECT_EQ(CharacterSkinManager::skins().size(), 29u);
  EXPECT_EQ(CharacterSkinManager::GetSkin("", "BasicWarriorFemale")->id, "warrior_female_plain");
  // The outfit exists, but not for this model, so the lookup with a model finds nothing. Without a
  // model, as in the next line, the id alone is enough.
  EXPECT_EQ(CharacterSkinManager::GetSkin("warrior_trader", "BasicWarriorFemale"), nullptr);
  EXPECT_EQ(CharacterSkinManager::GetSkin("warrior_camo")->requirementAmount, 25);
  EXPECT_EQ(CharacterSkinManager::GetSkin("nothing"), nullptr);

  // An unknown outfit still gives a usable perk: it keeps the id it was asked for and takes the
  // plain outfit's name, so callers need no null check.
  const Perk unknown = CharacterSkinManager::GetSkinDataAsPerk("no_such_outfit");
  EXPECT_EQ(unknown.id, "no_such_outfit");
  EXPECT_EQ(unknown.name, "Plain Outfit");
  const Perk camo = CharacterSkinManager::GetSkinDataAsPerk("warrior_camo");
  EXPECT_EQ(camo.name, "Camo Outfit");
  EXPECT_EQ(camo.condition, Perk::Condition::Always);
  // An outfit's perk comes already active, unlike the equipment perks, which start inactive.
  EXPECT_TRUE(camo.isActive);
  EXPECT_FLOAT_EQ(camo.strength, 1.0f);
}

TEST_F(OutfitTest, DefaultOutfitByClanAndGender) {
  CharacterData c;
  c.gender = Gender::Undefined;
  c.clan = Clan::Brightness;
  EXPECT_EQ(CharacterSkinManager::GetSkinIdFor(c), "warrior_spring");
  c.clan = Clan::Darkness;
  EXPECT_EQ(CharacterSkinManager::GetSkinIdFor(c), "MonsterMan");
  // The clan is still Darkness here, but the clan's look gives way once the gender is Female.
  c.gender = Gender::Female;
  EXPECT_EQ(CharacterSkinManager::GetSkinIdFor(c), "warrior_female_ordinary");  // the record's default
  // A texture set on the character goes before the choice by clan and gender.
  c.SetTexture("warrior_camo");
  EXPECT_EQ(CharacterSkinManager::GetSkinIdFor(c), "warrior_camo");
  EXPECT_EQ(CharacterSkinManager::GetMaterial("../secret"), std::nullopt);
}

class ShopTest : public RulesTest {};

TEST_F(ShopTest, WeaponsAndTheSkepticsBlade) {
  const auto worldly = Offer(Slot::WeaponHand, Of(Clan::Elk, Religion::Worldly));
  const auto pagan = Offer(Slot::WeaponHand, Of(Clan::Elk, Religion::Pagan));
  EXPECT_EQ(worldly.size(), 19u);
  EXPECT_EQ(worldly.back(), "sword_skeptic");
  // The offers differ by one sword: 18 for the pagan, 19 for the worldly character, with
  // sword_skeptic at the end.
  EXPECT_EQ(pagan.size(), 18u);
  EXPECT_FALSE(Has(pagan, "sword_skeptic"));
  EquipmentPersistentData::Unlock("sword_of_ice");
  const auto unlocked = Offer(Slot::WeaponHand, Of(Clan::Elk, Religion::Pagan));
  // An unlocked item is placed after the regular ones, and its entry carries no cost.
  EXPECT_EQ(unlocked.back(), "sword_of_ice");
  const auto entries = EquipmentSelection::GetEquipment(Slot::WeaponHand, Of(Clan::Elk, Religion::Pagan));
  EXPECT_EQ(entries.back().costType, EquipmentContainer::CostType::None);
  EXPECT_EQ(entries[3].id, "sword_hawk");
  // The shop has its own price for this sword: 270, not the 120 that GetDefaultEpicPrice gives for
  // it.
  EXPECT_EQ(entries[3].costEpic, 270);
  EXPECT_EQ(entries[3].costSilver, 0);
}

TEST_F(ShopTest, ShieldsForEachClanAndFaith) {
  struct Case {
    Clan clan;
    std::vector<std::string> clanRows;
  };
  const Case clans[] = {
      {Clan::Bear, {"shield_bear", "shield_bear_color", "shield_bear_2"}},
      {Clan::Elk, {"shield_elk", "shield_elk_color", "shield_elk_2"}},
      {Clan::Eagle, {"shield_eagle", "shield_eagle_color", "shield_eagle_2"}},
      {Clan::Clanless, {}},
      {Clan::Darkness, {}},
      {Clan::Foreigner, {}},
  };
  // These 64 shields are offered to each clan in the table. The offer starts with basicshield,
  // then come the clan's rows, then those of the faith, then the rest, so a Bear gets 64 + 3 = 67
  // without a faith.
  const std::size_t common = 1 + 21 + 42;
  for (const Case& c : clans) {
    const auto ids = Offer(Slot::ShieldHand, Of(c.clan, Religion::None));
    ASSERT_EQ(ids.size(), common + c.clanRows.size()) << ToString(c.clan);
    EXPECT_EQ(ids[0], "basicshield");
    // Clan rows start at index 1, behind basicshield. The size was asserted first, so the index
    // can't run past the end.
    for (std::size_t i = 0; i < c.clanRows.size(); ++i) EXPECT_EQ(ids[1 + i], c.clanRows[i]);
    EXPECT_EQ(ids.back(), "shield_flag_usa");
    EXPECT_FALSE(Has(ids, "shield_flag_russia"));
    EXPECT_FALSE(Has(ids, "shield_cross"));
  }
  auto christian = Offer(Slot::ShieldHand, Of(Clan::Bear, Religion::Christian));
  // Index 0 is the basic shield and 1 to 3 are the Bear's rows, so the faith's shields begin at 4.
  // A Christian has two of them, a Pagan one (64 + 3 + 1 = 68) and a Worldly character none.
  EXPECT_EQ(christian[4], "basicShieldChristian");
  EXPECT_EQ(christian[5], "shield_gloria_dei");
  auto pagan = Offer(Slot::ShieldHand, Of(Clan::Bear, Religion::Pagan));
  EXPECT_EQ(pagan[4], "basicShieldPagan");
  EXPECT_EQ(pagan.size(), common + 4);
  EXPECT_EQ(Offer(Slot::ShieldHand, Of(Clan::Elk, Religion::Worldly)).size(), common + 3);

  // The two unlocks land in different places: the lynx shield takes the clan's position at 1, the
  // two Christian shields follow at 2 and 3, and shield_brightness comes at 4, ahead of the common
  // rows.
  EquipmentPersistentData::Unlock("shield_lynx_2");
  EquipmentPersistentData::Unlock("shield_brightness");
  const auto lynx = Offer(Slot::ShieldHand, Of(Clan::Clanless, Religion::Christian));
  EXPECT_EQ(lynx[1], "shield_lynx_2");
  EXPECT_EQ(lynx[2], "basicShieldChristian");
  EXPECT_EQ(lynx[4], "shield_brightness");
  // Unlocking does not lift the clan rule: the lynx shield is still unlocked here, yet the Elk
  // does not get it.
  EXPECT_FALSE(Has(Offer(Slot::ShieldHand, Of(Clan::Elk, Religion::None)), "shield_lynx_2"));
}

TEST_F(ShopTest, OtherSlots) {
  const CharacterData c = Of(Clan::Elk, Religion::Christian);
  const auto hats = Offer(Slot::Hat, c);
  // The sum follows the order of the offer: the second group starts at index 4 and helmet_roman
  // closes the third.
  EXPECT_EQ(hats.size(), 4u + 12u + 3u);
  EXPECT_EQ(hats[4], "hair_long_blond");
  EXPECT_EQ(hats[10], "hair_long_dark");
  EXPECT_EQ(hats.back(), "helmet_roman");
  const auto beards = Offer(Slot::Beard, c);
  EXPECT_EQ(beards.size(), 14u);
  EXPECT_EQ(beards[6], "beard_red");
  EquipmentPersistentData::Unlock("beard_father");
  EXPECT_EQ(Offer(Slot::Beard, c).back(), "beard_father");
  EXPECT_EQ(Offer(Slot::Chest, c).back(), "necklace_cross");
  EXPECT_FALSE(Has(Offer(Slot::Chest, Of(Clan::Elk, Religion::Pagan)), "necklace_cross"));
  EXPECT_EQ(Offer(Slot::Wrist, c).size(), 4u);
  EquipmentPersistentData::Unlock("bracelet_light");
  const auto bracelets = EquipmentSelection::GetEquipment(Slot::Wrist, c);
  EXPECT_EQ(bracelets.back().id, "bracelet_light");
  // Unlocking only puts the bracelet on offer; unlike sword_of_ice above it still has to be paid
  // for, with 100 silver.
  EXPECT_EQ(bracelets.back().costSilver, 100);
  for (Slot empty : {Slot::Belt, Slot::Boots, Slot::Undefined}) EXPECT_TRUE(Offer(empty, c).empty());
  // Every offered item comes with its model and its perk.
  for (int slot = 0; slot < Equipment::kSlotCount; ++slot) {
    for (const auto& entry : EquipmentSelection::GetEquipment(static_cast<Slot>(slot), c)) {
      EXPECT_TRUE(entry.itemModel) << entry.id;
      EXPECT_EQ(entry.data.id.rfind("eq_", 0), 0u) << entry.id;
      EXPECT_TRUE(Equipment::FindEquipmentPerk(entry.id)) << entry.id;
    }
  }
}

TEST_F(ShopTest, SortKey) {
  CharacterData c;
  c.equipment = {"shield_elk"};
  // With nothing selected, the next checks show the effect of ownership by itself.
  c.selectedEquipment.clear();
  const EquipmentContainer elk("shield_elk", EquipmentContainer::CostType::Silver, 40);
  const EquipmentContainer bear("shield_bear", EquipmentContainer::CostType::Silver, 40);
  // The price is subtracted, so a dearer item has a lower key: 4000 - 40 + 6000 = 9960. Owning an
  // item adds 100000 and wearing it a further 1000000, far more than the price takes away, so
  // these outweigh price: 9960, 109960 and 1109960.
  EXPECT_EQ(bear.OrderNum(&c), 4000 - 40 + 6000);
  EXPECT_EQ(elk.OrderNum(&c), 100000 + 9960);
  c.selectedEquipment = {"shield_elk"};
  EXPECT_EQ(elk.OrderNum(&c), 1000000 + 100000 + 9960);
  // One epic counts as five silver, so 20 epic weigh 100 against the other shield's 50 and give
  // the lower key, although the bare number is smaller.
  const EquipmentContainer cheapEpic("beard_double_braided_blond", EquipmentContainer::CostType::Epic, 20);
  const EquipmentContainer silver("shield_stripes", EquipmentContainer::CostType::Silver, 50);
  EXPECT_LT(cheapEpic.OrderNum(&c), silver.OrderNum(&c));  // 20 epic weigh 100 silver

  // An unknown id still gives a complete container: a perk with eq_ before the id and the bare id
  // as its name. Only the model is missing, so code that shows an entry must check for it.
  const EquipmentContainer unknown("no_such_item", EquipmentContainer::CostType::None, 0);
  EXPECT_EQ(unknown.data.id, "eq_no_such_item");
  EXPECT_EQ(unknown.data.name, "no_such_item");
  EXPECT_FALSE(unknown.itemModel);
}

class UnlockedEquipmentTest : public RulesTest {};

TEST_F(UnlockedEquipmentTest, UnlockAddsOnce) {
  EXPECT_FALSE(EquipmentPersistentData::IsUnlocked("sword_of_fire"));
  // The result tells whether the item was new. The second call returns false and leaves a single
  // entry in the list.
  EXPECT_TRUE(EquipmentPersistentData::Unlock("sword_of_fire"));
  EXPECT_FALSE(EquipmentPersistentData::Unlock("sword_of_fire"));
  EXPECT_EQ(EquipmentPersistentData::GetUnlocks(), (std::vector<std::string>{"sword_of_fire"}));
  EXPECT_TRUE(EquipmentPersistentData::IsLoaded());
}

TEST_F(UnlockedEquipmentTest, OlderTextForm) {
  // The bar separates entries, and empty pieces are dropped: neither the doubled bar nor the one
  // at the end adds an empty id.
  EXPECT_EQ(EquipmentPersistentData::ParseLegacy("sword_hawk||warrior_camo|"),
            (std::vector<std::string>{"sword_hawk", "warrior_camo"}));
  EXPECT_TRUE(EquipmentPersistentData::ParseLegacy("").empty());
}

}  // namespace
}  // namespace kelvard::test

#include "core/GameSaveState.h"
#include "core/SaveManager.h"

namespace kelvard::test {
namespace {

// After the load, the unlock list and the record's list are one and the same, so an unlock shows
// up in the record without being copied back. If the load made a copy, new unlocks would be
// missing from a record that is saved later.
TEST_F(UnlockedEquipmentTest, CurrentFormatLoadSharesTheRecordsList) {
  auto record = std::make_shared<GameSaveState>();
  record->persistentEquipment.equipment = {"sword_hawk"};
  SaveManager::SetSaveGameTemp(record);
  EquipmentPersistentData::InitSyncV2(false);
  EXPECT_TRUE(EquipmentPersistentData::IsUnlocked("sword_hawk"));
  EquipmentPersistentData::Unlock("warrior_camo");
  EXPECT_EQ(record->persistentEquipment.equipment, (std::vector<std::string>{"sword_hawk", "warrior_camo"}));

  // A later load without refresh keeps the list it has.
  auto other = std::make_shared<GameSaveState>();
  other->persistentEquipment.equipment = {"hat_fur"};
  SaveManager::SetSaveGameTemp(other);
  EquipmentPersistentData::InitSyncV2(false);
  EXPECT_FALSE(EquipmentPersistentData::IsUnlocked("hat_fur"));
  // With refresh set, the list is taken from the record that is current now, which brings in
  // hat_fur.
  EquipmentPersistentData::InitSyncV2(true);
  EXPECT_TRUE(EquipmentPersistentData::IsUnlocked("hat_fur"));
  // The record is held by static state and would outlive this test, so it is cleared here.
  SaveManager::SetSaveGameTemp(nullptr);
}

// The first-format load has already set up a list, and the current load without refresh must leave
// it alone: sword_hawk stays and the record's hat_fur is not taken over. Replacing it would lose
// what was unlocked between the two loads.
TEST_F(UnlockedEquipmentTest, FirstFormatListStaysWhenTheCurrentLoadComesLater) {
  EquipmentPersistentData::InitSyncV1(false);
  EquipmentPersistentData::Unlock("sword_hawk");
  auto record = std::make_shared<GameSaveState>();
  record->persistentEquipment.equipment = {"hat_fur"};
  SaveManager::SetSaveGameTemp(record);
  EquipmentPersistentData::InitSyncV2(false);
  EXPECT_EQ(EquipmentPersistentData::GetUnlocks(), (std::vector<std::string>{"sword_hawk"}));
  SaveManager::SetSaveGameTemp(nullptr);
}

}  // namespace
}  // namespace kelvard::test
