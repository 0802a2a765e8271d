/*
 * Checks how item ids in a character record become mounted equipment, and how weapons, shields and
 * trails then show on the figure. Fighters are dressed from selectedEquipment as they are made,
 * with priorities settling contested slots and basic items filling an empty weapon hand or shield.
 * The record is shared with the fighter, so tests read changes to the lists back through the same
 * pointer. The last tests cover the weapon itself: its reach, its trail and its colour pulse.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "WarriorTestSupport.h"
#include "platform/engine/FigureRenderer.h"
#include "platform/engine/ModelRenderer.h"
#include "platform/fx/TrailRenderer.h"
#include "platform/physics/Collider.h"
#include "presentation/QualityMenu.h"
#include "rules/CharacterFactory.h"

namespace kelvard::test {
namespace {

using Slot = Equipment::Slot;

// Matches whole ids and gives false on an empty list.
bool Has(const std::vector<std::string>& list, const std::string& id) {
  return std::ranges::find(list, id) != list.end();
}

// Makes no fighters of its own, because many tests must prepare a character record before the
// fighter is built from it. Those that want the standard pair call MakePair themselves.
class WarriorEquipmentTest : public FightTest {};

TEST_F(WarriorEquipmentTest, NothingSelectedEndsWithTheBasicSwordAndShield) {
  auto data = MakeCharacter("Bare");
  // Both lists are emptied before MakeFighter, since the fighter is dressed while it is being
  // made. Afterwards the basic ids must stand in both the owned and the selected list.
  data->equipment.clear();
  data->selectedEquipment.clear();
  Warrior& w = MakeFighter("Bare", {0, 0, 0}, data);
  EXPECT_TRUE(Has(data->selectedEquipment, "basicsword"));
  EXPECT_TRUE(Has(data->selectedEquipment, "basicshield"));
  EXPECT_TRUE(Has(data->equipment, "basicsword"));
  EXPECT_TRUE(Has(data->equipment, "basicshield"));
  ASSERT_TRUE(w.weapon);
  ASSERT_TRUE(w.shield);
  EXPECT_EQ(w.GetEquipment(Slot::WeaponHand)->id, "basicsword");
  EXPECT_EQ(w.weaponClass(), WeaponClass::Sword);
  EXPECT_TRUE(w.weaponTrail);
  // Mounted on the fighting anchors and drawn by the figure.
  EXPECT_EQ(w.weapon->transform().parent(), &w.weaponPosCombat->transform());
  EXPECT_EQ(w.shield->transform().parent(), &w.shieldPos->transform());
  EXPECT_EQ(w.mainRenderer->weaponModel, "basicsword");
  EXPECT_EQ(w.mainRenderer->shieldModel, "basicshield");
}

// The selection is worked through in list order. With the crude axe first, it is mounted and then
// pushed out by 110 against 100, and its id is taken out of the selection.
TEST_F(WarriorEquipmentTest, TheHigherPriorityWinsASlotInEitherOrder) {
  // axe_crude 100, axe_bearded 110.
  auto lowFirst = MakeCharacter("LowFirst");
  lowFirst->selectedEquipment = {"axe_crude", "axe_bearded"};
  Warrior& a = MakeFighter("A", {0, 0, 0}, lowFirst);
  EXPECT_EQ(a.GetEquipment(Slot::WeaponHand)->id, "axe_bearded");
  EXPECT_FALSE(Has(lowFirst->selectedEquipment, "axe_crude")) << "the displaced first item leaves the selection";

  // The same two items reversed: 100 cannot displace 110, so the crude axe is refused but its id
  // stays. The selection can therefore name more than the fighter wears.
  auto lowSecond = MakeCharacter("LowSecond");
  lowSecond->selectedEquipment = {"axe_bearded", "axe_crude"};
  Warrior& b = MakeFighter("B", {4, 0, 0}, lowSecond);
  EXPECT_EQ(b.GetEquipment(Slot::WeaponHand)->id, "axe_bearded");
  EXPECT_TRUE(Has(lowSecond->selectedEquipment, "axe_crude")) << "a refused second item stays selected";
  EXPECT_EQ(b.weaponClass(), WeaponClass::Axe);
}

TEST_F(WarriorEquipmentTest, ASpearIsHiddenAtHomeAndCarriedInTheArena) {
  auto home = MakeCharacter("Home");
  home->selectedEquipment = {"spear_hunting"};
  // Built by hand and not through MakeFighter, so that the test itself can choose the home way of
  // mounting.
  platform::GameObject* figure = platform::GameObject::Instantiate("CharacterModels/warrior_male");
  ASSERT_NE(figure, nullptr);
  Warrior& atHome = *figure->GetComponent<Warrior>();
  // The record must be set first, because InitEquipment takes the selection from it.
  atHome.SetCharacterData(home);
  atHome.InitEquipment(true);
  ASSERT_TRUE(atHome.weapon);
  // Hiding is not removing: the spear keeps its slot and still decides the weapon class, and only
  // its object is inactive. A shield is present too, although the selection names none.
  EXPECT_EQ(atHome.weaponClass(), WeaponClass::Spear);
  EXPECT_FALSE(atHome.weapon->gameObject().activeSelf());
  ASSERT_TRUE(atHome.shield);
  EXPECT_FALSE(atHome.shield->gameObject().activeSelf()) << "at home the shield is hidden by mounting";

  auto arena = MakeCharacter("Arena");
  arena->selectedEquipment = {"spear_hunting"};
  Warrior& fighting = MakeFighter("Fighting", {4, 0, 0}, arena);
  EXPECT_TRUE(fighting.weapon->gameObject().activeSelf());
  EXPECT_EQ(fighting.mainRenderer->weaponModel, "spear_hunting");
}

// The unknown id stands first, which shows that skipping it does not stop the items after it.
TEST_F(WarriorEquipmentTest, AnUnknownItemIsSkippedAndWornItemsGoOnTheirAnchors) {
  auto data = MakeCharacter("Dressed");
  data->selectedEquipment = {"no_such_item", "beard_big_blond", "hat_fur", "necklace_cross"};
  Warrior& w = MakeFighter("Dressed", {0, 0, 0}, data);
  ASSERT_NE(w.GetEquipment(Slot::Beard), nullptr);
  EXPECT_EQ(w.GetEquipment(Slot::Beard)->transform().parent(), &w.beardPos->transform());
  EXPECT_EQ(w.GetEquipment(Slot::Hat)->transform().parent(), &w.headGearPos->transform());
  EXPECT_EQ(w.GetEquipment(Slot::Chest)->transform().parent(), &w.chestPos->transform());
  // The beard, hat and necklace make the three. Weapon and shield are not among them, as the
  // renderer holds those in weaponModel and shieldModel.
  EXPECT_EQ(w.mainRenderer->attachments.size(), 3u);
  EXPECT_EQ(w.RemoveEquipment(Slot::Hat)->id, "hat_fur");
  EXPECT_EQ(w.GetEquipment(Slot::Hat), nullptr);
  // The slot is already empty, so removing again gives null and callers have to check the result.
  EXPECT_EQ(w.RemoveEquipment(Slot::Hat), nullptr);
}

// The swap hands the former item back still active. What happens to it next is up to the caller,
// who would otherwise leave two weapons showing.
TEST_F(WarriorEquipmentTest, SetEquipmentReturnsWhatTheSlotHeldAndLeavesItAlone) {
  Warrior& w = MakeFighter("Swap", {0, 0, 0});
  Equipment* old = w.GetEquipment(Slot::WeaponHand);
  ASSERT_NE(old, nullptr);
  platform::GameObject* axe = CharacterFactory::GetEquipment("axe_crude", false);
  ASSERT_NE(axe, nullptr);
  Equipment* item = axe->GetComponent<Equipment>();
  // The fighter's own completion happens when it mounts from the record; a bare item has no weapon part.
  Equipment* previous = w.SetEquipment(*item, false, false);
  EXPECT_EQ(previous, old);
  EXPECT_TRUE(old->gameObject().activeSelf());
  EXPECT_FALSE(axe->activeSelf()) << "without setPos the item is hidden";
}

TEST_F(WarriorEquipmentTest, TheWeaponsReachPointLiesInFrontOfTheBody) {
  MakePair();
  const platform::Vector3 reach = one->weapon->ReachPoint();
  // Only z is compared, so the check relies on `one` facing along that axis in the pair's starting
  // positions.
  EXPECT_GT(reach.z, one->transform().position().z + 0.5f);
}

TEST_F(WarriorEquipmentTest, TheTrailRunsOnlyAboveTheLowQualityLevels) {
  MakePair();
  ASSERT_TRUE(one->weaponTrail);
  // At levels 0 and 1 the start of the trail is not checked at all. Stopping must leave it off at
  // every level.
  if (QualityMenu::QualityLevel() > 1) {
    one->ShowWeaponTrail();
    EXPECT_TRUE(one->weaponTrail->emitting);
  }
  one->StopWeaponTrail();
  EXPECT_FALSE(one->weaponTrail->emitting);
}

TEST_F(WarriorEquipmentTest, WeaponPulsingBlendsItsColoursAndStopsToWhite) {
  platform::GameObject& model = platform::GameObject::Create("Blade");
  // The renderer is added before the weapon, so it is there to be found when the weapon starts up
  // in the first frame. That frame must pass before the enabled flag and the layer are read.
  auto& renderer = model.AddComponent<platform::ModelRenderer>();
  renderer.model = "sword";
  Weapon& weapon = model.AddComponent<Weapon>();
  engine.RunFrames(1);
  ASSERT_TRUE(weapon.enabled());
  EXPECT_EQ(model.layer, platform::LayerMask::NameToLayer("CombatCollision"));
  // The pulse starts from black, so a red value above 0 after ten frames shows that the blend has
  // moved towards white.
  weapon.PulsateForeground(5.0f, platform::Color::black(), platform::Color::white());
  engine.RunFrames(10);
  EXPECT_GT(weapon.firstColor().r, 0.0f);
  EXPECT_EQ(renderer.color, weapon.firstColor());
  weapon.StopPulsate();
  // Stopping sets plain white and not the last blended colour, so no tint stays on the blade.
  EXPECT_EQ(renderer.color, platform::Color::white());
  EXPECT_FALSE(weapon.pulsate);

  // A model with nothing to colour switches its weapon part off; pulsing then does nothing.
  platform::GameObject& bare = platform::GameObject::Create("Bare");
  Weapon& plain = bare.AddComponent<Weapon>();
  engine.RunFrames(1);
  EXPECT_FALSE(plain.enabled());
  plain.PulsateForeground(5.0f, platform::Color::black(), platform::Color::white());
  EXPECT_FALSE(plain.pulsate);
}

}  // namespace
}  // namespace kelvard::test
