/*
 * Checks what the button of an equipment entry says and does, and what buying the entry changes.
 * The tests set balances, owned items and account unlocks on the fixture's loaded player, then ask
 * for the button state, click a wired button or call Purchase directly. Results are read back from
 * the recording sheet's call list, the banner queue, the player's data and the stored text. The
 * sheet only writes down what it is asked, so wearing an item shows up as an "Equip id slot" line
 * and not as a change of selectedEquipment.
 */
#include <gtest/gtest.h>

#include "PurchaseTestSupport.h"
#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/PlayerData.h"
#include "platform/gui/Button.h"
#include "platform/gui/Text.h"
#include "platform/json/Json.h"
#include "rules/EquipmentContainer.h"
#include "rules/EquipmentPersistentData.h"

namespace kelvard::test {
namespace {

using Action = CharacterMenuPurchases::Action;
using Cost = EquipmentContainer::CostType;
using Slot = Equipment::Slot;

// A row button as the sheet's template makes it: a button with its caption
// texts directly below it.
struct RowButton {
  platform::GameObject* object = nullptr;
  platform::Button* button = nullptr;
  std::vector<platform::Text*> texts;

  // Builds the object, its Button and two Text children. The struct only borrows the pointers and
  // deletes nothing.
  static RowButton Make() {
    RowButton b;
    b.object = &platform::GameObject::Create("RowButton");
    b.button = &b.object->AddComponent<platform::Button>();
    // Two captions, so the label checks notice when only the first text gets written.
    for (const char* name : {"Caption", "Shadow"}) {
      auto& child = platform::GameObject::Create(name);
      child.transform().SetParent(&b.object->transform());
      b.texts.push_back(&child.AddComponent<platform::Text>());
    }
    return b;
  }
};

class PurchaseEquipmentTest : public PurchaseTest {
 protected:
  // Fills id, cost type and price only. An entry that also needs a silver price sets costSilver
  // afterwards.
  static EquipmentContainer Entry(const std::string& id, Cost type, int cost) { return {id, type, cost}; }
};

// The rows depend on the order of the checks: worn comes before owned or unlocked, and these come
// before the price. So basicsword, both owned and worn, reads "Equipped" although it costs 30.
TEST_F(PurchaseEquipmentTest, LabelsByWhatTheCharacterHasAndThePrice) {
  character->equipment = {"basicsword", "basicshield", "hat_fur"};
  character->selectedEquipment = {"basicsword"};
  EquipmentPersistentData::Unlock("helmet_norman");

  struct Case {
    EquipmentContainer entry;
    std::string label;
    Action action;
    bool ownedBackground;
  };
  // Typed Epic at 20 with a silver price of 40 besides. The expected label "Buy € 20" shows that
  // the cost type picks the price and costSilver doesn't appear.
  EquipmentContainer both = Entry("axe_crude", Cost::Epic, 20);
  both.costSilver = 40;
  // A price below zero counts as nothing to pay: the row expects "Equip" with the owned
  // background, not "Buy $-5".
  EquipmentContainer negative = Entry("axe_crude", Cost::Silver, -5);
  const std::vector<Case> cases{
      {Entry("basicsword", Cost::Silver, 30), "Equipped", Action::None, false},
      {Entry("hat_fur", Cost::Silver, 30), "Equip", Action::Equip, true},
      {Entry("helmet_norman", Cost::Epic, 60), "Equip", Action::Equip, true},  // unlocked for the account
      {Entry("axe_crude", Cost::Epic, 20), "Buy € 20", Action::Purchase, false},
      {Entry("axe_crude", Cost::Silver, 30), "Buy $30", Action::Purchase, false},
      {both, "Buy € 20", Action::Purchase, false},
      {negative, "Equip", Action::Equip, true},
      {Entry("axe_crude", Cost::None, 0), "Free", Action::Equip, true},
  };
  for (const auto& c : cases) {
    const auto state = CharacterMenuPurchases::GetEquipmentButton(c.entry);
    EXPECT_EQ(state.label, c.label) << c.entry.id;
    EXPECT_EQ(state.action, c.action) << c.entry.id;
    EXPECT_EQ(state.ownedBackground, c.ownedBackground) << c.entry.id;
  }
}

// Covers the two outcomes of the setup call: a worn item gives a dead button, a priced one a live
// button with the price in both captions.
TEST_F(PurchaseEquipmentTest, TheButtonCarriesItsLabelAndCannotBePressedWhenWorn) {
  character->selectedEquipment = {"basicsword"};
  RowButton worn = RowButton::Make();
  CharacterMenuPurchases::SetupEquipmentButton(*worn.object, Entry("basicsword", Cost::Silver, 30), Slot::WeaponHand,
                                               *sheet);
  for (auto* text : worn.texts) EXPECT_EQ(text->text, "Equipped");
  EXPECT_FALSE(worn.button->interactable);
  // Click is called from code here, so this also proves that a worn row passes nothing on to the
  // sheet when something other than a pointer triggers it.
  worn.button->Click();
  EXPECT_TRUE(sheet->calls.empty());

  RowButton priced = RowButton::Make();
  CharacterMenuPurchases::SetupEquipmentButton(*priced.object, Entry("axe_crude", Cost::Silver, 30), Slot::WeaponHand,
                                               *sheet);
  for (auto* text : priced.texts) EXPECT_EQ(text->text, "Buy $30");
  EXPECT_TRUE(priced.button->interactable);
}

// The account-wide list holds item ids: an item a promo code unlocked is
// worn, never sold again.
TEST_F(PurchaseEquipmentTest, AnItemUnlockedForTheAccountIsEquippedForNothing) {
  EquipmentPersistentData::Unlock("helmet_norman");
  // Enough silver for the price of 80. If the unlock were ignored, the purchase would go through
  // and leave 420, so the unchanged 500 below proves that nothing was charged.
  career->money = 500;
  const int epic = playerData().epicPoints;
  RowButton row = RowButton::Make();
  // The setup call returns the state it applied, so the label can be checked without reading the
  // captions.
  const auto state =
      CharacterMenuPurchases::SetupEquipmentButton(*row.object, Entry("helmet_norman", Cost::Silver, 80), Slot::Hat, *sheet);
  EXPECT_EQ(state.label, "Equip");
  row.button->Click();
  EXPECT_EQ(sheet->calls, (std::vector<std::string>{"Equip helmet_norman Hat"}));
  EXPECT_EQ(career->money, 500);
  EXPECT_EQ(playerData().epicPoints, epic);
  EXPECT_TRUE(Banners().empty());
}

// The shortfall is price minus balance: 30 - 12 = 18. The payment has to be settled before
// anything is granted, otherwise the axe would be owned or unlocked here without being paid for.
TEST_F(PurchaseEquipmentTest, ARefusedSilverPaymentSendsThePlayerToTheStoreAndChangesNothing) {
  career->money = 12;
  CharacterMenuPurchases::Purchase(*sheet, Entry("axe_crude", Cost::Silver, 30), Slot::WeaponHand);
  EXPECT_EQ(Banners(), (std::vector<std::string>{"Not enough $ Silver / You need $18 more"}));
  EXPECT_EQ(sheet->calls, (std::vector<std::string>{"OpenSilverStore"}));
  EXPECT_EQ(career->money, 12);
  EXPECT_FALSE(Holds(character->equipment, "axe_crude"));
  EXPECT_FALSE(EquipmentPersistentData::IsUnlocked("axe_crude"));
}

// The same refusal in the other currency: 140 - 5 = 135 missing, and the epic store opens instead
// of the silver one.
TEST_F(PurchaseEquipmentTest, ARefusedEpicPaymentOpensTheEpicPage) {
  playerData().epicPoints = 5;
  CharacterMenuPurchases::Purchase(*sheet, Entry("axe_bearded", Cost::Epic, 140), Slot::WeaponHand);
  EXPECT_EQ(Banners(), (std::vector<std::string>{"Not enough € Epic Points / You need €135 more"}));
  EXPECT_EQ(sheet->calls, (std::vector<std::string>{"OpenEpicStore"}));
  EXPECT_EQ(playerData().epicPoints, 5);
  EXPECT_FALSE(Holds(character->equipment, "axe_bearded"));
}

// Follows one successful payment through all its effects: 50 - 20 leaves 30, and the beard enters
// both the character's own list and the account-wide unlocks.
TEST_F(PurchaseEquipmentTest, ABoughtBeardIsOwnedWornUnlockedAndReported) {
  career->money = 50;
  const auto entry = Entry("beard_big_blond", Cost::Silver, 20);
  CharacterMenuPurchases::Purchase(*sheet, entry, Slot::Beard);
  EXPECT_EQ(career->money, 30);
  EXPECT_TRUE(Holds(character->equipment, "beard_big_blond"));
  EXPECT_TRUE(EquipmentPersistentData::IsUnlocked("beard_big_blond"));
  // The order matters to this comparison: the item is put on first, then both balances are
  // redrawn, whichever currency was used.
  EXPECT_EQ(sheet->calls, (std::vector<std::string>{"Equip beard_big_blond Beard", "RefreshEpic", "RefreshMoney"}));
  EXPECT_TRUE(Completed(SocialManager::Achievement::SantaClaus));
  // The beard achievement's banner (reported as the beard is owned), then the purchase's.
  EXPECT_EQ(Banners(), (std::vector<std::string>{"Santa Claus +10\u20ac / Bought a beard.",
                                                 Equipment::GetEquipmentPerk("beard_big_blond")->name + " / purchased"}));
  // Now owned, the button only equips it.
  EXPECT_EQ(CharacterMenuPurchases::GetEquipmentButton(entry).label, "Equip");
}

// The axe is affordable and ends up owned, so the missing achievement comes from the kind of item
// and not from a refused payment.
TEST_F(PurchaseEquipmentTest, OnlyABeardReportsTheBeardAchievement) {
  career->money = 500;
  CharacterMenuPurchases::Purchase(*sheet, Entry("axe_crude", Cost::Silver, 30), Slot::WeaponHand);
  EXPECT_TRUE(Holds(character->equipment, "axe_crude"));
  EXPECT_FALSE(Completed(SocialManager::Achievement::SantaClaus));
}

// The test never saves by itself, so whatever the stored text holds was written by the purchase.
TEST_F(PurchaseEquipmentTest, AnEpicPurchaseIsSavedWithTheGoods) {
  playerData().epicPoints = 200;
  CharacterMenuPurchases::Purchase(*sheet, Entry("axe_bearded", Cost::Epic, 140), Slot::WeaponHand);
  EXPECT_EQ(playerData().epicPoints, 60);
  const auto stored = platform::json::Parse(StoredText());
  // Balance and item must be in the same save. One written between payment and grant would hold 60
  // points (200 - 140) but no axe, and a restart would then lose the goods.
  EXPECT_EQ(stored["playerData"]["epicPoints"], 60);
  const auto& owned = stored["characterData"]["equipment"];
  EXPECT_NE(std::find(owned.begin(), owned.end(), "axe_bearded"), owned.end());
  EXPECT_NE(StoredText().find("axe_bearded"), std::string::npos);
}

TEST_F(PurchaseEquipmentTest, AFreeItemIsWornWithoutBeingOwnedOrUnlocked) {
  career->money = 40;
  // A copy, not a reference, so the comparison after the click can detect an added item.
  const auto owned = character->equipment;
  RowButton row = RowButton::Make();
  CharacterMenuPurchases::SetupEquipmentButton(*row.object, Entry("hat_fur", Cost::None, 0), Slot::Hat, *sheet);
  EXPECT_EQ(row.texts[0]->text, "Free");
  row.button->Click();
  EXPECT_EQ(sheet->calls, (std::vector<std::string>{"Equip hat_fur Hat"}));
  EXPECT_EQ(character->equipment, owned);
  EXPECT_FALSE(EquipmentPersistentData::IsUnlocked("hat_fur"));
  EXPECT_EQ(career->money, 40);
}

// Purchase is called directly, past the button that would route a free entry to Equip. Without a
// cost type it does nothing at all; with type Silver and price 0 the item is worn, but neither
// charged nor unlocked.
TEST_F(PurchaseEquipmentTest, AnEntryWithoutACostTypeOrPriceIsNeverPaid) {
  career->money = 40;
  CharacterMenuPurchases::Purchase(*sheet, Entry("axe_crude", Cost::None, 0), Slot::WeaponHand);
  EXPECT_TRUE(sheet->calls.empty());
  CharacterMenuPurchases::Purchase(*sheet, Entry("axe_crude", Cost::Silver, 0), Slot::WeaponHand);
  EXPECT_EQ(sheet->calls, (std::vector<std::string>{"Equip axe_crude WeaponHand"}));
  EXPECT_EQ(career->money, 40);
  EXPECT_FALSE(EquipmentPersistentData::IsUnlocked("axe_crude"));
}

TEST_F(PurchaseEquipmentTest, AnEntryWhoseItemPerkIsUnknownGetsNoCard) {
  EXPECT_FALSE(CharacterMenuPurchases::GetEquipmentCardPerk(Entry("no_such_item", Cost::Silver, 10)));
  const auto perk = CharacterMenuPurchases::GetEquipmentCardPerk(Entry("axe_crude", Cost::Silver, 10));
  // Fatal on failure, because the next line dereferences the perk.
  ASSERT_TRUE(perk);
  EXPECT_EQ(perk->name, Equipment::GetEquipmentPerk("axe_crude")->name);
}

}  // namespace
}  // namespace kelvard::test
