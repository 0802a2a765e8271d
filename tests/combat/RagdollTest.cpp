/*
 * Checks the body that takes the place of a fighter at death. It is prepared hidden when the
 * fighter starts, and dying then shows it at the fighter's place, passes the headgear and looks
 * over to it and lets weapon and shield drop. The last test runs the tree helpers on small trees
 * of empty objects, without a death.
 */
#include <gtest/gtest.h>

#include "WarriorTestSupport.h"
#include "combat/RagdollMaker.h"
#include "presentation/RigidbodySpeedLimiter.h"
#include "platform/engine/FigureRenderer.h"
#include "platform/physics/Rigidbody.h"

namespace kelvard::test {
namespace {

// Both fighters and their dead bodies exist once the set-up is done, so a test can look at the
// hidden body or call Die straight away.
class RagdollTest : public FightTest {
 protected:
  void SetUp() override {
    FightTest::SetUp();
    auto data = MakeCharacter("Ulf");
    // The weapon, the shield and the hat each take a different way at death, so the fighter needs
    // all three.
    data->selectedEquipment = {"basicsword", "basicshield", "hat_fur"};
    MakePair(3.0f, data);
  }
};

TEST_F(RagdollTest, TheDeathBodyIsBuiltHiddenWhenTheFighterStarts) {
  ASSERT_TRUE(one->ragdoll);
  ASSERT_TRUE(one->ragdollMaker);
  EXPECT_FALSE(one->ragdoll->activeSelf());
  // The waiting body is parked far below the ground as well as being inactive.
  EXPECT_FLOAT_EQ(one->ragdoll->transform().position().y, -100.0f);
  RagdollMaker& maker = *one->ragdollMaker;
  EXPECT_TRUE(maker.forceTarget);
  EXPECT_EQ(maker.forceTarget->gameObject().name, "lower_spine");
  EXPECT_GE(maker.rigidbodies.size(), 5u);
  for (const auto& body : maker.rigidbodies) {
    // Kinematic bodies are not moved by physics, so the parts hold still until death releases
    // them.
    EXPECT_TRUE(body->isKinematic);
    // Every part but the one the blow pushes has its speed capped.
    EXPECT_EQ(body->GetComponent<RigidbodySpeedLimiter>() != nullptr, body.get() != maker.forceTarget.get())
        << body->gameObject().name;
  }
  // The anchors hang from the bones of the same names as the fighter's anchors.
  ASSERT_TRUE(maker.headGearPos);
  EXPECT_EQ(maker.headGearPos->name, "headGearPos");
  EXPECT_EQ(maker.headGearPos->transform().parent()->gameObject().name, "head");
  EXPECT_EQ(maker.headGearPos->transform().localPosition, platform::Vector3::zero());
  ASSERT_TRUE(maker.weaponPosCombat);
  EXPECT_EQ(maker.weaponPosCombat->transform().localPosition, one->weaponPosCombat->transform().localPosition);
  const platform::Vector3 push = maker.strikeForce;
  // Only the size of the push is bounded on each axis; its direction may be either way.
  EXPECT_LE(std::abs(push.x), 15.0f);
  EXPECT_LE(std::abs(push.y), 10.0f);
  EXPECT_LE(std::abs(push.z), 55.0f);
}

TEST_F(RagdollTest, DeathTurnsTheFigureIntoTheCorpseAndDropsTheWeapons) {
  // Moved away from the starting place first, so that the check on x shows the corpse taking the
  // place of death and not the one where it was parked or the fighter began.
  one->transform().SetPosition({2, 0, -1});
  one->Die();
  ASSERT_TRUE(one->ragdoll);
  EXPECT_TRUE(one->ragdoll->activeSelf());
  EXPECT_NEAR(one->ragdoll->transform().position().x, 2.0f, 1e-4f);
  for (const auto& body : one->ragdollMaker->rigidbodies) EXPECT_FALSE(body->isKinematic);
  EXPECT_FALSE(one->mainRenderer->visible);

  // The hat moved to the corpse; the weapon and shield fell free with bodies of their own.
  EXPECT_EQ(one->headGearPos->transform().childCount(), 0);
  EXPECT_EQ(one->ragdollMaker->headGearPos->transform().childCount(), 1);
  ASSERT_TRUE(one->weapon);
  // Without a parent the weapon no longer follows the hidden figure, and its own body can carry
  // it.
  EXPECT_EQ(one->weapon->transform().parent(), nullptr);
  auto* weaponBody = one->weapon->GetComponent<platform::Rigidbody>();
  ASSERT_NE(weaponBody, nullptr);
  EXPECT_FLOAT_EQ(weaponBody->mass, 3.0f);
  EXPECT_FLOAT_EQ(weaponBody->drag, 0.45f);
  auto* shieldBody = one->shield->GetComponent<platform::Rigidbody>();
  ASSERT_NE(shieldBody, nullptr);
  EXPECT_FLOAT_EQ(shieldBody->mass, 4.0f);
  EXPECT_EQ(one->weapon->gameObject().layer, platform::LayerMask::NameToLayer("Default"));
  EXPECT_EQ(one->shield->gameObject().layer, platform::LayerMask::NameToLayer("Default"));

  // The corpse wears what the figure wore and falls.
  auto* corpse = one->ragdoll->GetComponent<platform::FigureRenderer>();
  ASSERT_NE(corpse, nullptr);
  EXPECT_EQ(corpse->tunicColor, one->mainRenderer->tunicColor);
  // Read before the frames run, since the fall is measured against it.
  const float startY = one->ragdollMaker->forceTarget->transform().position().y;
  engine.RunFrames(60);
  EXPECT_LT(one->ragdollMaker->forceTarget->transform().position().y, startY);
}

TEST_F(RagdollTest, TheTransformHelpersWalkTheTreeByName) {
  platform::GameObject& a = platform::GameObject::Create("a");
  platform::GameObject& b = platform::GameObject::Create("b");
  platform::GameObject& c = platform::GameObject::Create("c");
  b.transform().SetParent(&a.transform(), false);
  c.transform().SetParent(&b.transform(), false);
  c.SetActive(false);
  EXPECT_EQ(RagdollMaker::GetChild(a.transform(), "c"), &c.transform()) << "hidden ones count too";
  EXPECT_EQ(RagdollMaker::GetChild(a.transform(), "zzz"), nullptr);

  platform::GameObject& a2 = platform::GameObject::Create("a");
  platform::GameObject& b2 = platform::GameObject::Create("b");
  b2.transform().SetParent(&a2.transform(), false);
  b.transform().localPosition = {1, 2, 3};
  // The first tree is the source and the second is changed, with children paired by name. There is
  // no c under the second tree, so the copy must also cope with a child that has no partner.
  RagdollMaker::CopyTransformsRecurse(a.transform(), a2.transform());
  EXPECT_EQ(b2.transform().localPosition, (platform::Vector3{1, 2, 3}));

  c.transform().localPosition = {0.5f, 0, 0};
  // The child keeps its local position under the new parent, so equipment sits on the corpse's
  // anchor just as it sat on the fighter's.
  RagdollMaker::MoveChildren(b.transform(), &b2.transform());
  EXPECT_EQ(c.transform().parent(), &b2.transform());
  EXPECT_EQ(c.transform().localPosition, (platform::Vector3{0.5f, 0, 0}));
  // A null target leaves the children where they are.
  RagdollMaker::MoveChildren(b2.transform(), nullptr);
  EXPECT_EQ(c.transform().parent(), &b2.transform());
}

}  // namespace
}  // namespace kelvard::test
