/*
 * Checks how a fight finds its place in an arena and what the ground there does to the fighters.
 * Places add themselves to a shared static list as they are enabled, and a fight controller walks
 * that list with the adventure's tags, then takes spawn points, camera settings and scenery from
 * the match. Places must therefore exist before the controller is switched on. The later tests
 * hand colliders straight to zones and deadly drops, and follow the result into the fighter's zone
 * list, the fight's state and the achievements. The last one leaves the contact to the engine in a
 * shipped arena.
 */
#include <gtest/gtest.h>

#include <set>

#include "combat/CollisionDeath.h"
#include "combat/CombatCamera.h"
#include "combat/CombatTestSupport.h"
#include "combat/CombatZone.h"
#include "combat/Warrior.h"
#include "online/SocialManager.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"

namespace kelvard::test {
namespace {

using Adventure::Tag;

class ArenaPlacesTest : public ArenaTest {
 protected:
  // The place joins the list as soon as the component is added, with its id and spawn points still
  // unset. That does no harm here because no controller looks at the list until Place has
  // returned. Spawn two is turned by 180 degrees so that the fighters face each other.
  CombatLocation& Place(const std::string& name, Tag id, platform::Vector3 one, platform::Vector3 two) {
    auto& object = platform::GameObject::Create(name);
    auto& spawnOne = platform::GameObject::Create(name + " One");
    auto& spawnTwo = platform::GameObject::Create(name + " Two");
    spawnOne.transform().SetParent(&object.transform());
    spawnTwo.transform().SetParent(&object.transform());
    spawnOne.transform().SetPosition(one);
    spawnTwo.transform().SetPosition(two);
    spawnTwo.transform().SetRotation(platform::Quaternion::Euler(0, 180, 0));
    auto& place = object.AddComponent<CombatLocation>();
    place.id = id;
    place.playerOnePos = spawnOne;
    place.playerTwoPos = spawnTwo;
    return place;
  }

  // The box is 1 high and centred at -0.5, so its top lies exactly at height 0. Spawn points are
  // dropped onto it, and 80 by 80 is wide enough to lie under every place used here.
  void Floor() {
    auto& floor = platform::GameObject::Create("Floor");
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<platform::BoxCollider>().size = {80, 1, 80};
  }

  // A fight controller set up over the given adventure, in a scene of the test's own objects.
  Combat& Controller(const CombatAdventureContext& adventure) {
    auto& object = platform::GameObject::Create("Combat");
    // The object stays inactive while the adventure and the camera are filled in, so set-up cannot
    // run before they are there. Switching it on and running one frame then completes the choice
    // of place.
    object.SetActive(false);
    auto& fight = object.AddComponent<Combat>();
    fight.adventureOverride = adventure;
    fight.combatCamera = platform::GameObject::Create("Camera").AddComponent<CombatCamera>();
    object.SetActive(true);
    engine_->RunFrames(1);
    return fight;
  }

  // Both flags are set so that the context counts as a choice made in an adventure. The id feeds
  // the random draw, so changing it can change the place while the tags stay the same.
  static CombatAdventureContext Choice(int id, TagList tags) {
    CombatAdventureContext c;
    c.hasOverlay = c.hasLastChoice = true;
    c.choiceId = id;
    c.tags = std::move(tags);
    return c;
  }
};

TEST_F(ArenaPlacesTest, PlacesListThemselvesInTheOrderTheyWereEnabled) {
  StartGame();
  auto& a = Place("A", Tag::CombatThickwoodPit, {}, {});
  auto& b = Place("B", Tag::CombatThickwoodBridge, {}, {});
  ASSERT_EQ(CombatLocation::Locations().size(), 2u);
  EXPECT_EQ(CombatLocation::Locations()[0].get(), &a);
  a.gameObject().SetActive(false);
  ASSERT_EQ(CombatLocation::Locations().size(), 1u);
  EXPECT_EQ(CombatLocation::Locations()[0].get(), &b);
  // Enabling again appends: the order goes from A, B to B alone and then to B, A. The former
  // position is not remembered, which matters because matching follows list order.
  a.gameObject().SetActive(true);
  EXPECT_EQ(CombatLocation::Locations()[1].get(), &a);
}

TEST_F(ArenaPlacesTest, ATaggedPlaceTakesTheFightItsSpawnPointsAndItsCamera) {
  StartGame();
  Floor();
  Place("Clearing", Tag::CombatThickwoodClearing, {0, 0, -2}, {0, 0, 2});
  auto& bridge = Place("Bridge", Tag::CombatThickwoodBridge, {10, 3, -2}, {10, 3, 2});
  bridge.overrideCameraSettings = true;
  bridge.cameraBaseDistance = {0, 2, 3};
  bridge.cameraFocusHeight = 1.5f;
  bridge.cameraIntroSpeed = 4.0f;
  auto& details = platform::GameObject::Create("Planks");
  auto& plank = platform::GameObject::Create("Plank");
  plank.transform().SetParent(&details.transform());
  // The plank is switched off separately from its parent. Activating the parent alone would leave
  // the plank's own flag false, so the check at the end shows that the children are switched on
  // too.
  plank.SetActive(false);
  details.SetActive(false);
  bridge.details = details;

  // Honor names no place and must be passed over. The bridge is second in the list, so taking
  // simply the first place would fail here.
  Combat& fight = Controller(Choice(3, {Tag::Honor, Tag::CombatThickwoodBridge}));
  ASSERT_TRUE(fight.currentLocation);
  EXPECT_EQ(fight.currentLocation.get(), &bridge);
  // Spawn points go to the ground under the place's own (here the floor, 3 below them).
  const auto one = fight.playerOnePos->transform().position();
  EXPECT_NEAR(one.x, 10.0f, 1e-4f);
  // The place's spawn point is at height 3 and the floor's top at 0. The fight sets its own point
  // 0.001 above the ground, not at the place's height.
  EXPECT_NEAR(one.y, 0.001f, 1e-4f);
  EXPECT_NEAR(fight.playerTwoPos->transform().position().z, 2.0f, 1e-4f);
  EXPECT_NEAR(fight.playerTwoPos->transform().eulerAngles().y, 180.0f, 0.1f);
  EXPECT_EQ(fight.combatCamera->baseDistance, (platform::Vector3{0, 2, 3}));
  EXPECT_FLOAT_EQ(fight.combatCamera->baseFocusHeight, 1.5f);
  EXPECT_FLOAT_EQ(fight.combatCamera->moveSpeedIntro, 4.0f);
  EXPECT_TRUE(details.activeSelf());
  EXPECT_TRUE(plank.activeSelf());
}

TEST_F(ArenaPlacesTest, AChoiceNamingNoPlaceLeavesTheSpawnPointsAlone) {
  StartGame();
  Floor();
  Place("Pit", Tag::CombatThickwoodPit, {5, 0, 5}, {5, 0, 9});
  auto& one = platform::GameObject::Create("One");
  one.transform().SetPosition({-3, 2, -3});
  // Built by hand instead of through Controller, because the fight's own spawn point has to be
  // assigned before the object is switched on.
  auto& object = platform::GameObject::Create("Combat");
  object.SetActive(false);
  auto& fight = object.AddComponent<Combat>();
  fight.playerOnePos = one;
  fight.adventureOverride = Choice(3, {Tag::Honor});
  object.SetActive(true);
  engine_->RunFrames(1);
  EXPECT_FALSE(fight.currentLocation);
  // The point hangs 2 above the floor and must stay there exactly: without a place it is not even
  // lowered to the ground.
  EXPECT_EQ(one.transform().position(), (platform::Vector3{-3, 2, -3}));
}

TEST_F(ArenaPlacesTest, ARandomPlaceIsNeverTheLastOfSeveralAndAlwaysTheOnlyOne) {
  StartGame();
  Floor();
  std::set<const CombatLocation*> drawn;
  auto& a = Place("A", Tag::CombatRuinsHarbor, {}, {});
  auto& b = Place("B", Tag::CombatRuinsCabin, {}, {});
  auto& c = Place("C", Tag::CombatRuinsEastRuins, {}, {});
  // Twenty-five ids are enough for the draw to reach both A and B, and the comparison of sets
  // requires that each came up. C, last in the list, must never appear.
  for (int id = 1; id <= 25; ++id) {
    Combat& fight = Controller(Choice(id, {Tag::CombatRandom}));
    ASSERT_TRUE(fight.currentLocation);
    drawn.insert(fight.currentLocation.get());
    // The same choice and victories give the same place.
    Combat& again = Controller(Choice(id, {Tag::CombatRandom}));
    EXPECT_EQ(again.currentLocation.get(), fight.currentLocation.get());
  }
  EXPECT_EQ(drawn, (std::set<const CombatLocation*>{&a, &b}));
  EXPECT_FALSE(drawn.contains(&c));

  b.gameObject().SetActive(false);
  c.gameObject().SetActive(false);
  // With B and C disabled, A is both the last and the only place. Leaving out the last one here
  // would leave nothing to draw from.
  for (int id = 1; id <= 10; ++id) EXPECT_EQ(Controller(Choice(id, {Tag::CombatRandom})).currentLocation.get(), &a);
}

TEST_F(ArenaPlacesTest, TheFirstListedPlaceWinsWhenTheDrawAndATagBothMatch) {
  StartGame();
  Floor();
  auto& first = Place("First", Tag::CombatForeignWild, {}, {});
  auto& second = Place("Second", Tag::CombatForeignPlatform, {}, {});
  Place("Third", Tag::CombatForeignSacredStones, {}, {});
  // The walk in list order stops at the first match: the drawn first place, else the named second.
  std::set<const CombatLocation*> chosen;
  // The draw can only give First or Second, as Third is last. If First is drawn it is met before
  // the named Second; otherwise Second wins, so exactly these two are expected.
  for (int id = 1; id < 50; ++id) {
    chosen.insert(Controller(Choice(id, {Tag::CombatRandom, Tag::CombatForeignPlatform})).currentLocation.get());
  }
  EXPECT_EQ(chosen, (std::set<const CombatLocation*>{&first, &second}));
  // Enabled again, the first place is listed last; the named place now always comes first.
  first.gameObject().SetActive(false);
  first.gameObject().SetActive(true);
  // The list is now Second, Third, First, so the draw gives Second or Third. Even when Third is
  // drawn, the walk meets Second before it and stops there by its tag.
  for (int id = 1; id < 20; ++id) {
    EXPECT_EQ(Controller(Choice(id, {Tag::CombatRandom, Tag::CombatForeignPlatform})).currentLocation.get(), &second);
  }
}

TEST_F(ArenaPlacesTest, AZoneListsAFighterOnce) {
  Combat& fight = FightUnderWay();
  Warrior& two = *fight.warriorTwo;
  auto* body = two.gameObject().GetComponent<platform::CharacterController>();
  ASSERT_TRUE(body);
  auto& mud = platform::GameObject::Create("Mud").AddComponent<CombatZone>();
  mud.moveSpeed = 0.5f;
  mud.defenseModifier = -3.0f;
  mud.OnTriggerEnter(*body);
  // Entering twice must leave one entry, or the speed and defence changes could count double and a
  // single exit would not release the fighter.
  mud.OnTriggerEnter(*body);
  EXPECT_EQ(two.zones().size(), 1u);
  EXPECT_FLOAT_EQ(two.GetZoneSpeedModifier(), 0.5f);
  EXPECT_FLOAT_EQ(two.GetZoneDefenseModifier(), -3.0f);
  EXPECT_FALSE(two.IsAtEdge());
  // The fighter's hit box is not its body.
  auto* hitBox = two.hitBox.get();
  ASSERT_TRUE(hitBox);
  // Leaving with the hit box must change nothing. Otherwise a swing reaching out of the mud would
  // free a fighter whose body still stands in it.
  mud.OnTriggerExit(*hitBox);
  EXPECT_EQ(two.zones().size(), 1u);
  mud.OnTriggerExit(*body);
  EXPECT_TRUE(two.zones().empty());
}

class CollisionDeathTest : public ArenaTest {
 protected:
  // The social manager is added to the player's own object and its completed list loaded before
  // any fall, so the achievement checks read a state that was there when the fall was reported.
  void SetUp() override {
    ArenaTest::SetUp();
    fight_ = &FightUnderWay();
    social_ = &managers_.player->gameObject().AddComponent<SocialManager>();
    social_->LoadCompletedV2();
  }
  // The message is the kind of fall. It ends up in the fight's lastFall and decides whether an
  // achievement is earned.
  CollisionDeath& Drop(const std::string& message) {
    auto& drop = platform::GameObject::Create("Drop").AddComponent<CollisionDeath>();
    drop.message = message;
    return drop;
  }
  // Assumes the fighter has a character controller and does not check for it. This is the collider
  // that a drop recognises as the fighter.
  static platform::Collider& Body(Warrior& w) { return *w.gameObject().GetComponent<platform::CharacterController>(); }

  Combat* fight_ = nullptr;
  SocialManager* social_ = nullptr;
};

TEST_F(CollisionDeathTest, TheOpponentOffACliff) {
  Drop("cliff").OnTriggerEnter(Body(*fight_->warriorTwo));
  EXPECT_TRUE(fight_->warriorTwo->IsDead());
  EXPECT_EQ(Combat::state, Gamestate::Over);
  EXPECT_EQ(fight_->statusText, "Victory!");
  EXPECT_EQ(fight_->lastFall, "cliff");
  EXPECT_TRUE(social_->IsAchievementCompleted(SocialManager::Achievement::SmoteHisRuin));
  EXPECT_FALSE(social_->IsAchievementCompleted(SocialManager::Achievement::LearnToFly));
}

TEST_F(CollisionDeathTest, ThePlayerOffACliffLearnsToFly) {
  Drop("cliff").OnTriggerEnter(Body(*fight_->warriorOne));
  EXPECT_TRUE(fight_->warriorOne->IsDead());
  EXPECT_EQ(fight_->statusText, "You have died");
  EXPECT_TRUE(social_->IsAchievementCompleted(SocialManager::Achievement::LearnToFly));
}

TEST_F(CollisionDeathTest, APlatformFallEarnsNothingAndALaterFallIsIgnored) {
  Drop("platform").OnTriggerEnter(Body(*fight_->warriorTwo));
  EXPECT_TRUE(fight_->warriorTwo->IsDead());
  EXPECT_FALSE(social_->IsAchievementCompleted(SocialManager::Achievement::SmoteHisRuin));
  EXPECT_EQ(fight_->lastFall, "platform");
  // The fight is over: the winner falling after it lives on.
  Drop("cliff").OnTriggerEnter(Body(*fight_->warriorOne));
  EXPECT_TRUE(fight_->warriorOne->IsAlive());
  EXPECT_FALSE(social_->IsAchievementCompleted(SocialManager::Achievement::LearnToFly));
}

// The crate's collider belongs to neither fighter, so the drop must not end the fight or record a
// fall.
TEST_F(CollisionDeathTest, SomethingElseFallingChangesNothing) {
  auto& crate = platform::GameObject::Create("Crate");
  auto& box = crate.AddComponent<platform::BoxCollider>();
  Drop("cliff").OnTriggerEnter(box);
  EXPECT_EQ(Combat::state, Gamestate::Play);
  EXPECT_TRUE(fight_->lastFall.empty());
  EXPECT_TRUE(fight_->warriorOne->IsAlive() && fight_->warriorTwo->IsAlive());
}

TEST_F(ArenaPlacesTest, TheCliffsideDropKillsWhoeverFallsIn) {
  Combat& fight = FightUnderWay("Arena-Cliffside");
  Warrior& two = *fight.warriorTwo;
  // No trigger is called by hand here. The fighter is put inside the arena's own drop, and three
  // frames give the physics time to report the contact.
  two.transform().SetPosition({14.0f, -5.5f, 0.0f});
  engine_->RunFrames(3);
  EXPECT_TRUE(two.IsDead());
  EXPECT_EQ(fight.lastFall, "cliff");
  EXPECT_EQ(Combat::state, Gamestate::Over);
}

}  // namespace
}  // namespace kelvard::test
