/*
 * Checks the purchase of outfits and of home buildings, from the button's label to the effects of
 * a payment. Outfits are looked up by id and end in the character's availableSkins and the account
 * unlocks, while buildings are passed as perks and end in homeUpgrades. Both report to the
 * recording sheet and the banner queue, which the tests compare as ordered lists. The last fixture
 * swaps in a data folder with a home scene, so that a bought building can also be found standing
 * on its slot.
 */
#include <gtest/gtest.h>

#include "PurchaseTestSupport.h"
#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/PlayerData.h"
#include "platform/gui/Button.h"
#include "platform/gui/Text.h"
#include "rules/CharacterSkinManager.h"
#include "rules/EquipmentPersistentData.h"
#include "platform/engine/SceneManager.h"
#include "rules/HomeUpgrade.h"

namespace kelvard::test {
namespace {

using Action = CharacterMenuPurchases::Action;
using Requirement = CharacterSkin::RequirementType;
using View = CharacterMenuPurchases::BuildingView;

// Makes a button with a single caption. The caption comes back through the pointer argument, which
// must not be null because it is written unconditionally.
platform::GameObject& MakeRowButton(platform::Text** caption) {
  auto& object = platform::GameObject::Create("RowButton");
  object.AddComponent<platform::Button>();
  auto& child = platform::GameObject::Create("Caption");
  child.transform().SetParent(&object.transform());
  *caption = &child.AddComponent<platform::Text>();
  return object;
}

// Adds nothing to the base; TEST_F takes the suite name from the class, so this groups the outfit
// tests under their own name.
class PurchaseSkinTest : public PurchaseTest {};

// One outfit is worn, one owned by the character and one unlocked for the account. They cost 20,
// 30 and 50, yet none of the three shows a price.
TEST_F(PurchaseSkinTest, LabelsByWhatTheCharacterWearsOwnsAndThePrice) {
  character->SetTexture("warrior_loner");
  character->availableSkins = {"warrior_bandit"};
  EquipmentPersistentData::Unlock("warrior_trader");
  struct Case {
    CharacterSkin skin;
    std::string label;
    Action action;
  };
  // Only a Perk requirement gets a perk name; for the other types that argument stays empty.
  const auto skin = [](const char* id, Requirement type, int amount) {
    return CharacterSkin(id, "", id, "", type, amount, type == Requirement::Perk ? "christian" : "");
  };
  // The last two rows look like owned outfits but are not: the label is "Equip" while the action
  // is still Purchase, and the amount 5 isn't shown. Pressing them therefore goes the PurchaseSkin
  // way, which decides whether anything is owed.
  const std::vector<Case> cases{
      {skin("warrior_loner", Requirement::Money, 20), "Equipped", Action::None},
      {skin("warrior_bandit", Requirement::Money, 30), "Equip", Action::Equip},
      {skin("warrior_trader", Requirement::Money, 50), "Equip", Action::Equip},
      {skin("warrior_plain", Requirement::Money, 0), "Free", Action::Equip},
      {skin("warrior_warrior", Requirement::Money, 80), "Buy $80", Action::Purchase},
      {skin("warrior_camo", Requirement::EpicPoints, 25), "Buy € 25", Action::Purchase},
      {skin("perk_outfit", Requirement::Perk, 5), "Equip", Action::Purchase},
      {skin("plain_outfit", Requirement::None, 5), "Equip", Action::Purchase},
  };
  for (const auto& c : cases) {
    const auto state = CharacterMenuPurchases::GetSkinButton(c.skin, *character);
    EXPECT_EQ(state.label, c.label) << c.skin.id;
    EXPECT_EQ(state.action, c.action) << c.skin.id;
    // The owned background goes with the action and not with the label, so the two "Equip" rows
    // with action Purchase expect it off.
    EXPECT_EQ(state.ownedBackground, c.action == Action::Equip) << c.skin.id;
  }
}

// Runs the whole way from button to banner. The setup call gets only the id, so the price of 30
// comes from the outfit's own record: 100 - 30 = 70.
TEST_F(PurchaseSkinTest, ABoughtOutfitIsAddedOnceWornUnlockedAndAnnounced) {
  career->money = 100;
  platform::Text* caption = nullptr;
  auto& row = MakeRowButton(&caption);
  CharacterMenuPurchases::SetupSkinButton(row, "warrior_bandit", *sheet);
  EXPECT_EQ(caption->text, "Buy $30");
  row.GetComponent<platform::Button>()->Click();
  EXPECT_EQ(career->money, 70);
  // A count instead of a lookup, since a lookup would also pass if the outfit had been added
  // twice.
  EXPECT_EQ(std::count(character->availableSkins.begin(), character->availableSkins.end(), "warrior_bandit"), 1);
  EXPECT_TRUE(EquipmentPersistentData::IsUnlocked("warrior_bandit"));
  EXPECT_EQ(sheet->calls, (std::vector<std::string>{"EquipSkin warrior_bandit", "RefreshEpic", "RefreshMoney"}));
  EXPECT_EQ(Banners(), (std::vector<std::string>{"Bandit Outfit / purchased"}));
}

// Both currencies in one test. With 10 silver, 70 more are missing for a price of 80; with 20
// points, 5 more for a price of 25.
TEST_F(PurchaseSkinTest, ARefusedOutfitPaymentNamesWhatIsMissing) {
  career->money = 10;
  CharacterMenuPurchases::PurchaseSkin(*sheet, "warrior_warrior");
  EXPECT_EQ(Banners(), (std::vector<std::string>{"Not enough $ Silver / You need $70 more"}));
  EXPECT_EQ(sheet->calls, (std::vector<std::string>{"OpenSilverStore"}));
  EXPECT_TRUE(character->availableSkins.empty());

  playerData().epicPoints = 20;
  CharacterMenuPurchases::PurchaseSkin(*sheet, "warrior_camo");
  // The silver banner and call from the first half are still in their lists, so only the last
  // element of each is compared.
  EXPECT_EQ(Banners().back(), "Not enough € Epic Points / You need €5 more");
  EXPECT_EQ(sheet->calls.back(), "OpenEpicStore");
  EXPECT_EQ(playerData().epicPoints, 20);
}

// With 100 silver at hand, the only effect is the EquipSkin call. The outfit isn't recorded as
// owned, so wearing it again has to pass the same way.
TEST_F(PurchaseSkinTest, APerkOutfitIsWornWithoutPaymentOrOwnership) {
  career->money = 100;
  CharacterMenuPurchases::PurchaseSkin(*sheet, "warrior_crusader");
  EXPECT_EQ(sheet->calls, (std::vector<std::string>{"EquipSkin warrior_crusader"}));
  EXPECT_TRUE(character->availableSkins.empty());
  EXPECT_FALSE(EquipmentPersistentData::IsUnlocked("warrior_crusader"));
  EXPECT_EQ(career->money, 100);
  EXPECT_TRUE(Banners().empty());
}

// Such ids stop before any payment: the sheet is not even asked to open a store.
TEST_F(PurchaseSkinTest, AnUnallowedOrUnknownOutfitDoesNothing) {
  CharacterMenuPurchases::PurchaseSkin(*sheet, "Devil");
  CharacterMenuPurchases::PurchaseSkin(*sheet, "no_such_outfit");
  EXPECT_TRUE(sheet->calls.empty());
  EXPECT_FALSE(CharacterMenuPurchases::GetSkinCardPerk("no_such_outfit"));
  EXPECT_TRUE(CharacterMenuPurchases::GetSkinCardPerk("warrior_bandit"));
}

// The outfit takes 50 of the 60 points. Nothing here saves explicitly, so finding the id in the
// stored text shows that the purchase wrote it after adding the outfit.
TEST_F(PurchaseSkinTest, AnEpicOutfitIsSavedOnceRecorded) {
  playerData().epicPoints = 60;
  CharacterMenuPurchases::PurchaseSkin(*sheet, "warrior_silverlight");
  EXPECT_EQ(playerData().epicPoints, 10);
  const std::string stored = StoredText();
  EXPECT_NE(stored.find("warrior_silverlight"), std::string::npos);
}

// Gives the player a home to build on. The base SetUp must run first, because character is null
// until it has loaded the player.
class PurchaseBuildingTest : public PurchaseTest {
 protected:
  void SetUp() override {
    PurchaseTest::SetUp();
    character->level = 9;
    HomeUpgrade::GiveDefaultBuildings(*character);
  }
  // Looks a building up by id. An unknown id marks the test as failed but lets it run on with an
  // empty Perk, since a fatal ASSERT can't be used in a function that returns a value.
  static Perk Building(const std::string& id) {
    auto perk = Perk::Get(id);
    EXPECT_TRUE(perk) << id;
    return perk.value_or(Perk{});
  }
  bool HasBuilding(const std::string& id) const {
    return std::any_of(character->homeUpgrades.begin(), character->homeUpgrades.end(),
                       [&](const Perk& p) { return p.id == id; });
  }
};

// The view chooses the wording, "Buy" or "Upgrade", in front of the building's price.
TEST_F(PurchaseBuildingTest, ButtonsReadThePriceOfTheirView) {
  platform::Text* caption = nullptr;
  auto& buy = MakeRowButton(&caption);
  CharacterMenuPurchases::SetupBuildingButton(buy, Building("home_food_storage_1"), View::NewBuilding, *sheet);
  EXPECT_EQ(caption->text, "Buy $80");
  // Reuses the caption pointer, so the first button's text has to be checked before this call.
  auto& upgrade = MakeRowButton(&caption);
  CharacterMenuPurchases::SetupBuildingButton(upgrade, Building("home_main_1"), View::UpgradeBuilding, *sheet);
  EXPECT_EQ(caption->text, "Upgrade $150");
}

// 100 - 80 leaves 20. The building must show up both as a perk in homeUpgrades and in the id list
// derived by homeUpgradesIds.
TEST_F(PurchaseBuildingTest, ANewBuildingIsPaidBuiltReportedAndShown) {
  career->money = 100;
  CharacterMenuPurchases::PayForBuilding(*sheet, Building("home_food_storage_1"), View::NewBuilding);
  EXPECT_EQ(career->money, 20);
  EXPECT_TRUE(HasBuilding("home_food_storage_1"));
  EXPECT_TRUE(Holds(character->homeUpgradesIds(), "home_food_storage_1"));
  EXPECT_TRUE(Completed(SocialManager::Achievement::HomeBoy));
  EXPECT_EQ(sheet->calls, (std::vector<std::string>{"Refresh", "ShowHomePerks"}));
  // The first building also completes the home achievement, whose banner follows.
  EXPECT_EQ(Banners(), (std::vector<std::string>{"New Building / " + Building("home_food_storage_1").name,
                                                 "Homeboy +10\u20ac / Upgraded Home."}));
}

// A slot holds one building: home_main_1 takes the place of home_main_0 instead of standing beside
// it. The price is 150, so 200 becomes 50.
TEST_F(PurchaseBuildingTest, AnUpgradeReplacesTheBuildingOfItsSlot) {
  career->money = 200;
  CharacterMenuPurchases::PayForBuilding(*sheet, Building("home_main_1"), View::UpgradeBuilding);
  EXPECT_EQ(career->money, 50);
  EXPECT_TRUE(HasBuilding("home_main_1"));
  EXPECT_FALSE(HasBuilding("home_main_0"));
  EXPECT_EQ(Banners(), (std::vector<std::string>{"Building Upgraded / " + Building("home_main_1").name,
                                                 "Homeboy +10\u20ac / Upgraded Home."}));
}

// The price is 350, so with 100 silver 250 are missing. The achievement stays open too, as it is
// reported only for something built.
TEST_F(PurchaseBuildingTest, ARefusedBuildingPaymentBuildsNothing) {
  career->money = 100;
  CharacterMenuPurchases::PayForBuilding(*sheet, Building("home_main_2"), View::UpgradeBuilding);
  EXPECT_EQ(Banners(), (std::vector<std::string>{"Not enough $ Silver / You need $250 more"}));
  EXPECT_EQ(sheet->calls, (std::vector<std::string>{"OpenSilverStore"}));
  EXPECT_FALSE(HasBuilding("home_main_2"));
  EXPECT_FALSE(Completed(SocialManager::Achievement::HomeBoy));
}

// The home may refuse a building of a slot it has built higher: then no
// silver goes either.
TEST_F(PurchaseBuildingTest, ABuildingTheHomeWouldRefuseIsNotPaid) {
  // Added directly, without payment, to put the slot above the level that is then offered.
  character->AddHomeUpgrade(Building("home_main_2"));
  ASSERT_TRUE(HasBuilding("home_main_2"));
  // More than either level costs, so an unchanged balance means the purchase was turned down and
  // not that silver was short.
  career->money = 1000;
  CharacterMenuPurchases::PayForBuilding(*sheet, Building("home_main_1"), View::UpgradeBuilding);
  EXPECT_EQ(career->money, 1000);
  EXPECT_FALSE(HasBuilding("home_main_1"));
  EXPECT_TRUE(sheet->calls.empty());
  EXPECT_TRUE(Banners().empty());
  // One already standing is not bought twice.
  CharacterMenuPurchases::PayForBuilding(*sheet, Building("home_main_2"), View::UpgradeBuilding);
  EXPECT_EQ(career->money, 1000);
}

TEST_F(PurchaseBuildingTest, ABuildingThatIsNotSoldGetsNoCard) {
  // Makes sure the perk exists; otherwise the missing card could simply come from an unknown id.
  ASSERT_TRUE(Perk::Get("home_fountain_of_youth"));
  EXPECT_FALSE(CharacterMenuPurchases::GetBuildingCardPerk(Building("home_fountain_of_youth")));
  EXPECT_TRUE(CharacterMenuPurchases::GetBuildingCardPerk(Building("home_main_1")));
}

TEST_F(PurchaseBuildingTest, TheOpponentsSheetAddsTheBuildingToThePlayerToo) {
  // A separate copy, so a building added to the shown character doesn't reach the player's own
  // data by itself. Both lists are checked below for that reason.
  CharacterData shown = *character;
  RecordingSheet other(&shown);
  CharacterMenuPurchases::BuyHomeUpgrade(other, Building("home_gate_1"));
  EXPECT_TRUE(std::any_of(shown.homeUpgrades.begin(), shown.homeUpgrades.end(),
                          [](const Perk& p) { return p.id == "home_gate_1"; }));
  EXPECT_TRUE(HasBuilding("home_gate_1"));
  EXPECT_EQ(other.calls, (std::vector<std::string>{"Refresh"}));
}

// In the home scene a bought building also stands on its slot.
class PurchaseBuildingAtHomeTest : public PurchaseBuildingTest {
 protected:
  // The shipped folders are copied to a temporary root, so the Home scene can be written there
  // without touching the shipped data. The base SetUp calls this when it starts the engine, before
  // PrepareScene.
  std::filesystem::path DataRoot() override {
    namespace fs = std::filesystem;
    for (const char* folder : {"Perks", "Equipment", "Buildings", "Models"}) {
      fs::copy(ShippedDataRoot() / folder, root_.path() / folder, fs::copy_options::recursive);
    }
    WriteScene(root_.path(), "Home", 0);
    return root_.path();
  }
  void PrepareScene() override {
    platform::SceneManager::LoadScene("Home");
    // The loaded scene is expected to be active after one frame. The farm and its anchor are
    // created only after that, so they belong to the new scene.
    Engine().RunFrames(1);
    ASSERT_EQ(ActiveScene(), "Home");
    auto& farm = platform::GameObject::Create("Farm");
    home = &farm.AddComponent<HomeUpgrade>();
    auto& anchor = platform::GameObject::Create("FoodStorageAnchor");
    anchor.transform().SetPosition({3.0f, 0.0f, 4.0f});
    // The array is indexed by the slot's enum value. Only the food storage slot gets an anchor,
    // which is all the test below builds on.
    home->buildingSlotPositions[static_cast<std::size_t>(HomeUpgrade::UpgradeSlot::FoodStorage)] = &anchor;
  }

  TempDir root_;
  HomeUpgrade* home = nullptr;
};

TEST_F(PurchaseBuildingAtHomeTest, TheNewBuildingStandsOnItsSlot) {
  ASSERT_EQ(HomeUpgrade::Instance(), home);
  // The default buildings leave this slot without an object, so the one found after the payment is
  // the new one.
  EXPECT_EQ(home->GetCurrentBuildingObject(HomeUpgrade::UpgradeSlot::FoodStorage), nullptr);
  career->money = 100;
  CharacterMenuPurchases::PayForBuilding(*sheet, Building("home_food_storage_1"), View::NewBuilding);
  platform::GameObject* built = home->GetCurrentBuildingObject(HomeUpgrade::UpgradeSlot::FoodStorage);
  ASSERT_NE(built, nullptr);
  // x and z must match the anchor at (3, 0, 4); the height isn't compared.
  EXPECT_FLOAT_EQ(built->transform().position().x, 3.0f);
  EXPECT_FLOAT_EQ(built->transform().position().z, 4.0f);
}

}  // namespace
}  // namespace kelvard::test
