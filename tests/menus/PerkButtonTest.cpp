/*
 * Checks a single perk button: the label and colour it shows for a perk, its look when selected,
 * what a tap sends, and its reuse from a pool. The fixture makes a fresh button for each test,
 * which then gives it a perk id with Init and selects, unselects or taps it. Init may run again on
 * the same button and must then replace what the earlier perk left behind. Whether a perk is
 * locked comes from UnlockManager and can change with the account's total glory.
 */
#include <gtest/gtest.h>

#include "menus/CreationTestSupport.h"
#include "presentation/ObjectRecycler.h"
#include "rules/UnlockManager.h"

namespace kelvard::test {
namespace {

class PerkButtonTest : public CreationTest {
 protected:
  void SetUp() override {
    CreationTest::SetUp();
    object_ = PerkButtonTemplate().Instantiate();
    ASSERT_NE(object_, nullptr);
    button_ = object_->GetComponent<PerkButton>();
    renderer_ = object_->GetComponent<platform::ModelRenderer>();
    // A fatal failure in SetUp keeps the test body from running, so the tests can use these
    // pointers without checking them again.
    ASSERT_NE(button_, nullptr);
    ASSERT_TRUE(button_->textObject);
  }
  platform::TextMesh& caption() { return *button_->textObject; }

  platform::GameObject* object_ = nullptr;
  PerkButton* button_ = nullptr;
  platform::ModelRenderer* renderer_ = nullptr;
};

TEST_F(PerkButtonTest, AnOpenPerkShowsItsNameAndItsPriceInEpicPoints) {
  // The label expected below rests on this price and on the perk being open, so a change in the
  // catalogue shows up here first.
  ASSERT_EQ(Perk::Get("fair_fighter")->epicCost, 5);
  ASSERT_FALSE(UnlockManager::IsLockedPerk("fair_fighter", 0));
  button_->Init("fair_fighter");
  EXPECT_EQ(button_->Label(), Perk::Get("fair_fighter")->name + " \u20ac5");
  EXPECT_FALSE(button_->isLocked);
  EXPECT_EQ(caption().color, button_->textDefaultColor);
  button_->Init("conservative");
  EXPECT_EQ(button_->Label(), "Conservative");
}

TEST_F(PerkButtonTest, ALockedPerkShowsTheLockInGreyAlsoWhenSelected) {
  ASSERT_TRUE(UnlockManager::IsLockedPerk("hunter", 0));
  button_->Init("hunter");
  EXPECT_TRUE(button_->isLocked);
  EXPECT_EQ(button_->Label(), "\u00a8 " + Perk::Get("hunter")->name);
  const platform::Color grey{0.5f, 0.5f, 0.5f, 1};
  EXPECT_EQ(caption().color, grey);
  // Selecting turns the caption of an open perk black, but a locked one has to stay grey both
  // ways.
  button_->Select();
  EXPECT_EQ(caption().color, grey);
  button_->UnSelect();
  EXPECT_EQ(caption().color, grey);

  // Unlocked once the account's glory reaches it.
  totalStats().totalGlory = 5000;
  // Init works out the lock anew, so the raised glory takes effect on the same button.
  button_->Init("hunter");
  EXPECT_FALSE(button_->isLocked);
  EXPECT_EQ(button_->Label(), Perk::Get("hunter")->name);
}

TEST_F(PerkButtonTest, SelectingSwapsLookAndShapeAndUnselectingBringsTheOriginalsBack) {
  const auto original = renderer_->sharedMaterial();
  ASSERT_NE(original, nullptr);
  button_->Init("conservative");
  button_->Select();
  EXPECT_TRUE(button_->isSelected);
  EXPECT_EQ(renderer_->sharedMaterial(), platform::Material::Load(kSelectedLook));
  EXPECT_EQ(renderer_->model, "perk_plate_pressed");
  EXPECT_EQ(caption().color, (platform::Color{0, 0, 0, 1}));
  // If the start step took the current material for the default, it would store the selected one,
  // and UnSelect would bring back the wrong look.
  engine_->RunFrames(1);  // its first start comes after it was selected
  button_->UnSelect();
  EXPECT_EQ(renderer_->sharedMaterial(), original);
  EXPECT_EQ(renderer_->model, "perk_plate");
  EXPECT_EQ(caption().color, (platform::Color{1, 1, 1, 1}));
  EXPECT_EQ(button_->defaultMat, original);
}

TEST_F(PerkButtonTest, ATapPressesWithThePerkIdAndLeavesAnUnselectedButtonInItsNormalLook) {
  button_->Init("stable");
  engine_->RunFrames(1);
  std::string sent;
  int presses = 0;
  button_->OnButtonPress.Add([&](GenericButton&) { ++presses; });
  button_->OnButtonSendMessage.Add([&](GenericButton&, const std::string& m) { sent = m; });
  // Set past Select, so the button still counts as unselected and the tap has to put the default
  // material back.
  renderer_->SetSharedMaterial(platform::Material::Load(kSelectedLook));  // a pressed look
  object_->SendMessage("OnMouseUpAsButtonCustom");
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(sent, "stable");
  EXPECT_EQ(renderer_->sharedMaterial(), button_->defaultMat);

  button_->Select();
  object_->SendMessage("OnMouseUpAsButtonCustom");
  // A selected button keeps its selected look through the same tap.
  EXPECT_EQ(renderer_->sharedMaterial(), button_->selectedMat);
}

TEST_F(PerkButtonTest, APooledButtonFirstLockedThenOpenShowsTheNormalColourAndNoLock) {
  // With room for one object, the pool has to hand out the same button twice, which makes this a
  // test of reuse.
  auto pool = ObjectRecycler::Make(PerkButtonTemplate(), 1);
  platform::GameObject* first = pool->NextFree();
  ASSERT_NE(first, nullptr);
  auto* button = first->GetComponent<PerkButton>();
  button->Init("hunter");
  button->Select();
  button->UnSelect();
  pool->FreeObject(*first);
  platform::GameObject* again = pool->NextFree();
  ASSERT_EQ(again, first);
  button->Init("conservative");
  EXPECT_FALSE(button->isLocked);
  EXPECT_EQ(button->Label(), "Conservative");
  EXPECT_EQ(button->textObject->color, button->textDefaultColor);
}

}  // namespace
}  // namespace kelvard::test
