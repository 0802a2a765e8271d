/*
 * Follows item ids through the Equipment lookups: from id to slot, perk, price and model record,
 * and last into a live component. The words of an id and the model record can both give a slot,
 * and where the words give one the two must agree. Perks sit in one shared table; the Find call
 * gives a pointer to look at, the Get call a copy to change. The last test runs an engine, since
 * the component's text is checked after a frame and its outline colour follows the global time.
 */
#include <filesystem>
#include <fstream>

#include "RulesTestSupport.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "rules/Equipment.h"

namespace kelvard::test {
namespace {

using Slot = Equipment::Slot;

class EquipmentTest : public RulesTest {};

// Matching minds the case but not the position: Sword_Hawk and SHIELD_x stay Undefined, while
// __sword__ and my_belt are found inside the id. basicShieldPagan still counts as a shield despite
// its capital S. Comparing without regard to case would break the first two rows.
TEST_F(EquipmentTest, SlotFromTheWordsOfTheId) {
  struct Case {
    const char* id;
    Slot slot;
  };
  const Case cases[] = {
      {"hair_ponytail_blond", Slot::Hat}, {"necklace_thor", Slot::Chest},   {"bracelet_light", Slot::Wrist},
      {"", Slot::Undefined},              {"devil_pitchfork", Slot::Undefined}, {"shield_x", Slot::ShieldHand},
      {"basicsword", Slot::WeaponHand},   {"basicShieldPagan", Slot::ShieldHand}, {"Sword_Hawk", Slot::Undefined},
      {"SHIELD_x", Slot::Undefined},      {"helmet_roman", Slot::Hat},      {"beard_red", Slot::Beard},
      {"my_belt", Slot::Belt},            {"boots_of_speed", Slot::Boots},  {"__sword__", Slot::WeaponHand},
      {"mace_walking_stick", Slot::WeaponHand},
  };
  for (const Case& c : cases) EXPECT_EQ(Equipment::GetSlot(c.id), c.slot) << c.id;
}

TEST_F(EquipmentTest, ItemTableHoldsEveryItem) {
  // This total and the one after the loop are tied to the table: a new item raises 153, and one
  // with an effect raises 61 as well.
  EXPECT_EQ(Equipment::equipmentPerks().size(), 153u);
  int withEffect = 0;
  for (const auto& [id, perk] : Equipment::equipmentPerks()) {
    if (perk.effectType != Perk::EffectType::None) ++withEffect;
    EXPECT_EQ(perk.category, Perk::Category::Equipment) << id;
    EXPECT_TRUE(perk.requiredPerks.empty()) << id;
    EXPECT_FALSE(perk.description.empty()) << id;
  }
  EXPECT_EQ(withEffect, 61);
  const Perk* hawk = Equipment::FindEquipmentPerk("sword_hawk");
  // The assert ends the test on a missing item, before the lines below read through the pointer.
  ASSERT_NE(hawk, nullptr);
  EXPECT_EQ(hawk->id, "eq_sword_hawk");
  EXPECT_EQ(hawk->name, "Sword - the Hawk");
  EXPECT_EQ(hawk->tier, 2);
  EXPECT_EQ(hawk->effectType, Perk::EffectType::Dominance);
  EXPECT_FLOAT_EQ(hawk->strength, 2.0f);
  // The perk id can't be built by putting eq_ before the item id: hat_simple leads to eq_basichat,
  // and the Macedonian shield to an id spelt differently from its own.
  EXPECT_EQ(Equipment::FindEquipmentPerk("hat_simple")->id, "eq_basichat");
  EXPECT_EQ(Equipment::FindEquipmentPerk("shield_emblem_macedonia")->id, "eq_shield_embled_macedonia");
  EXPECT_EQ(Equipment::FindEquipmentPerk("shield_flag_czech")->name, "Colors of Czech Republic");
  EXPECT_EQ(Equipment::FindEquipmentPerk("shield_flag_finland")->name, "Colors of Finland");
  EXPECT_EQ(Equipment::FindEquipmentPerk("hair_short_dark")->name, "Short Hair (dark)");
  EXPECT_EQ(Equipment::FindEquipmentPerk("hat_fur")->strength, 0.0f);
}

// Both ids lead to the same perk. Setting isActive on one copy must reach neither the other copy
// nor the shared table, or activating an item once would leave it active for later lookups.
TEST_F(EquipmentTest, EveryCallHandsOutItsOwnCopy) {
  auto a = Equipment::GetEquipmentPerk("sword_basic");
  auto b = Equipment::GetEquipmentPerk("basicsword");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->id, "eq_basicsword");
  EXPECT_EQ(b->id, "eq_basicsword");
  a->isActive = true;
  EXPECT_FALSE(b->isActive);
  EXPECT_FALSE(Equipment::FindEquipmentPerk("sword_basic")->isActive);
  EXPECT_FALSE(Equipment::GetEquipmentPerk("no_such_item"));
}

TEST_F(EquipmentTest, PerkEquipmentAndDefaultPrices) {
  EXPECT_EQ(Equipment::GetPerkEquipment("elk_clan"), "shield_elk_color");
  EXPECT_EQ(Equipment::GetPerkEquipment("organized"), "beard_braided_blond");
  EXPECT_EQ(Equipment::GetPerkEquipment("warrior"), std::nullopt);
  EXPECT_EQ(Equipment::perkEquipment().size(), 7u);
  EXPECT_EQ(Equipment::GetDefaultEpicPrice("sword_hawk"), 120);      // 2 x 10 x 6
  EXPECT_EQ(Equipment::GetDefaultEpicPrice("sword_of_fire"), 162);   // 3 x 9 x 6
  // hat_fur has strength 0, as checked above, and the unknown id has no perk; both come out as
  // price 0 instead of an error.
  EXPECT_EQ(Equipment::GetDefaultEpicPrice("hat_fur"), 0);
  EXPECT_EQ(Equipment::GetDefaultEpicPrice("no_such_item"), 0);
}

TEST_F(EquipmentTest, MakePerkShortFormHasNoEffect) {
  const Perk perk = Equipment::MakePerk("eq_x", "X", "Looks good.");
  EXPECT_EQ(perk.tier, 1);
  EXPECT_EQ(perk.effectType, Perk::EffectType::None);
  EXPECT_EQ(perk.condition, Perk::Condition::Always);
  EXPECT_EQ(perk.category, Perk::Category::Equipment);
}

TEST_F(EquipmentTest, ShippedModelRecordsCoverEveryItem) {
  for (const std::string& id : Equipment::itemIds()) {
    const auto model = Equipment::GetModel(id);
    ASSERT_TRUE(model) << id;
    EXPECT_EQ(model->id, id);
    const Slot words = Equipment::GetSlot(id);
    // An id without a slot word, such as devil_pitchfork, has its slot from the record alone, so
    // there is nothing to compare.
    if (words != Slot::Undefined) {
      EXPECT_EQ(model->slot, words) << id;
    }
  }
  EXPECT_EQ(Equipment::GetModel("devil_pitchfork")->slot, Slot::WeaponHand);
  // Better gear wins a shared slot over the basics.
  EXPECT_GT(Equipment::GetModel("sword_hawk")->priority, Equipment::GetModel("basicsword")->priority);
  EXPECT_GT(Equipment::GetModel("helmet_norman")->priority, Equipment::GetModel("hair_long_blond")->priority);
  EXPECT_GT(Equipment::GetModel("hat_fur")->priority, Equipment::GetModel("hair_long_blond")->priority);
}

// Ids that climb out of the data root, an absolute path and an unknown id all give an empty
// result, just like an item that has no record.
TEST_F(EquipmentTest, ModelIdsStayInsideTheDataRoot) {
  EXPECT_FALSE(Equipment::GetModel("../../etc/passwd"));
  EXPECT_FALSE(Equipment::GetModel("/etc/passwd"));
  EXPECT_FALSE(Equipment::GetModel(""));
  EXPECT_FALSE(Equipment::GetModel("no_such_item"));
}

TEST_F(EquipmentTest, BadModelRecordsAreRefused) {
  std::string error;
  EXPECT_FALSE(Equipment::ParseModel(platform::json::Parse("[]"), &error));
  EXPECT_FALSE(Equipment::ParseModel(platform::json::Parse(R"({"components":[{"type":"Other"}]})"), &error));
  EXPECT_EQ(error, "no Equipment component");
  // Slot 12 is refused and the message must name the field, whereas slot 3 in the last record is
  // read as Beard.
  EXPECT_FALSE(Equipment::ParseModel(
      platform::json::Parse(R"({"components":[{"type":"Equipment","fields":{"id":"a","slot":12}}]})"), &error));
  EXPECT_NE(error.find("slot"), std::string::npos);
  // A priority of the wrong type fails the whole record. Leaving the field out is allowed and
  // gives 100, as the last record shows.
  EXPECT_FALSE(Equipment::ParseModel(
      platform::json::Parse(R"({"components":[{"type":"Equipment","fields":{"id":"a","priority":"high"}}]})"), &error));
  const auto ok = Equipment::ParseModel(
      platform::json::Parse(R"({"components":[{"type":"Equipment","fields":{"id":"a","slot":3,"subslot":2}}]})"));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->slot, Slot::Beard);
  EXPECT_EQ(ok->subslot, 2);
  EXPECT_EQ(ok->priority, 100);
}

TEST_F(EquipmentTest, ModelComponentTakesItsNameFromThePerk) {
  TestEngine engine;
  platform::GameObject* object = platform::GameObject::Instantiate("Equipment/sword_fang");
  ASSERT_NE(object, nullptr);
  Equipment* item = object->GetComponent<Equipment>();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->id, "sword_fang");
  EXPECT_EQ(item->slot, Slot::WeaponHand);
  // Id and slot are there as soon as the object is instantiated; the text, which is the perk's
  // name, is checked after one frame.
  engine.RunFrames(1);
  EXPECT_EQ(item->text, "Sword - the Fang");
  ASSERT_NE(item->GetPerk(), nullptr);
  EXPECT_EQ(item->GetPerk(), item->GetPerk());  // looked up once, then kept

  const platform::Color a{1, 0, 0, 1}, b{0, 0, 1, 1};
  item->PulsateOutline(2.0f, a, b);
  EXPECT_TRUE(item->pulsating());
  platform::Time::time = 0.7853982f;  // sin(2t) = 1: all the way to the second colour
  // Update is called by hand right after the time is set, so the colour belongs to exactly that
  // time. The blend goes through a sine and is compared with a tolerance; the clamped case below
  // must match the first colour exactly.
  item->Update();
  EXPECT_NEAR(item->CurrentOutlineColor().b, 1.0f, 1e-4f);
  EXPECT_NEAR(item->CurrentOutlineColor().r, 0.0f, 1e-4f);
  platform::Time::time = 2.0f;  // sin(4) < 0 clamps to the first colour
  item->Update();
  EXPECT_EQ(item->CurrentOutlineColor(), a);
  // Stopping does not leave the first colour in place: the outline goes back to opaque black.
  item->StopPulsate();
  EXPECT_FALSE(item->pulsating());
  EXPECT_EQ(item->CurrentOutlineColor(), (platform::Color{0, 0, 0, 1}));
}

}  // namespace
}  // namespace kelvard::test
