/*
 * Runs small scenes through the physics layer and checks where bodies end up, which contact calls
 * arrive and what queries see. Scenes are built from a few helpers: boxes without a body, dynamic
 * balls and upright walkers. Time moves on only through the engine's frames or a direct simulate
 * call, so a check made without either tests an effect that must be immediate. The expected
 * positions follow from the shapes' sizes, and their tolerances leave room for the solver's small
 * overlaps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Collision.h"
#include "platform/physics/FixedJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "support/TestEngine.h"

using namespace platform;
using kelvard::test::LogCapture;
using kelvard::test::TempDir;
using kelvard::test::TestEngine;

namespace {

// Writes down every contact call its object receives.
class ContactLog : public Component {
 public:
  // Holds the other object's name as a copy, so an entry can still be read after that object is
  // destroyed.
  struct Entry {
    std::string what;
    std::string other;
  };
  // Entries stay in order of arrival, so the first and last can be checked as well as the counts.
  std::vector<Entry> entries;
  std::vector<Collision> collisionsEntered;

  // Each comparison adds 0 or 1 to the total.
  int Count(const std::string& what) const {
    int n = 0;
    for (const auto& e : entries) n += e.what == what;
    return n;
  }
  void OnTriggerEnter(Collider& other) override { entries.push_back({"TriggerEnter", other.gameObject().name}); }
  void OnTriggerStay(Collider& other) override { entries.push_back({"TriggerStay", other.gameObject().name}); }
  void OnTriggerExit(Collider& other) override { entries.push_back({"TriggerExit", other.gameObject().name}); }
  void OnCollisionEnter(const Collision& c) override {
    entries.push_back({"CollisionEnter", c.gameObject().name});
    collisionsEntered.push_back(c);
  }
  void OnCollisionStay(const Collision& c) override { entries.push_back({"CollisionStay", c.gameObject().name}); }
  void OnCollisionExit(const Collision& c) override { entries.push_back({"CollisionExit", c.gameObject().name}); }
};

// Size is the full edge length around the object's position: a floor at y = 0 with height 1 has
// its top at 0.5. No Rigidbody is added, so the box is static unless the caller adds one.
GameObject& MakeBox(const std::string& name, Vector3 position, Vector3 size, bool trigger = false) {
  GameObject& o = GameObject::Create(name);
  o.transform().localPosition = position;
  auto& box = o.AddComponent<BoxCollider>();
  box.size = size;
  box.isTrigger = trigger;
  return o;
}

// The ball is dynamic and falls under gravity from the first step unless the test changes its
// body.
GameObject& MakeBall(const std::string& name, Vector3 position, float radius = 0.5f, float mass = 1.0f) {
  GameObject& o = GameObject::Create(name);
  o.transform().localPosition = position;
  o.AddComponent<SphereCollider>().radius = radius;
  o.AddComponent<Rigidbody>().mass = mass;
  return o;
}

// A fighter-like figure: feet at the object's position.
CharacterController& MakeWalker(const std::string& name, Vector3 feet) {
  GameObject& o = GameObject::Create(name);
  o.transform().localPosition = feet;
  auto& cc = o.AddComponent<CharacterController>();
  // With the centre 1 above the feet and a height of 2, the capsule's bottom is at 1 - 2 / 2 = 0,
  // exactly at the object's position.
  cc.center = {0, 1, 0};
  cc.radius = 0.5f;
  cc.height = 2.0f;
  return cc;
}

// Sixty frames cover 50 fixed steps of 0.02 s, so a single frame may run no step at all, while two
// frames together last longer than one step.
constexpr int kFramesPerSecond = 60;

// GoogleTest builds a new fixture for each test, so each one gets its own engine.
class PhysicsTest : public ::testing::Test {
 protected:
  TestEngine engine;
};

}  // namespace

TEST_F(PhysicsTest, SphereDroppedOnBoxComesToRestOnIt) {
  MakeBox("Floor", {0, 0, 0}, {10, 1, 10});
  GameObject& ball = MakeBall("Ball", {0, 3, 0});
  auto& log = ball.AddComponent<ContactLog>();
  engine.RunFrames(3 * kFramesPerSecond);

  EXPECT_NEAR(ball.transform().position().y, 1.0f, 0.02f);  // floor top 0.5 + radius
  EXPECT_NEAR(ball.transform().position().x, 0.0f, 1e-3f);
  EXPECT_LT(ball.GetComponent<Rigidbody>()->velocity().magnitude(), 0.05f);
  // One enter, no exit and many stays: the contact must hold without a break while the ball
  // settles. A bounce that lost contact would show up as a second enter.
  EXPECT_EQ(log.Count("CollisionEnter"), 1);
  EXPECT_EQ(log.Count("CollisionExit"), 0);
  EXPECT_GT(log.Count("CollisionStay"), 10);
  // Guards the front() call below, which must not run on an empty vector.
  ASSERT_EQ(log.collisionsEntered.size(), 1u);
  const Collision& hit = log.collisionsEntered.front();
  EXPECT_EQ(hit.gameObject().name, "Floor");
  // The floor has only a collider, so the collision has no body to name.
  EXPECT_EQ(hit.rigidbody, nullptr);
  // It fell 2 m before touching: the floor comes at it at about 6.3 m/s.
  EXPECT_NEAR(hit.relativeVelocity.y, std::sqrt(2 * 9.81f * 2.0f), 0.4f);
  ASSERT_FALSE(hit.contacts.empty());
  EXPECT_GT(hit.contacts.front().normal.y, 0.99f);  // pushes the ball up
}

TEST_F(PhysicsTest, CollisionEndsWhenTheBodyIsLiftedAway) {
  MakeBox("Floor", {0, 0, 0}, {10, 1, 10});
  // The ball rests at y = 1.0, so it has 0.2 m to fall. That takes about 0.2 s, well within the
  // second that follows.
  GameObject& ball = MakeBall("Ball", {0, 1.2f, 0});
  auto& log = ball.AddComponent<ContactLog>();
  auto& floorLog = GameObject::Find("Floor")->AddComponent<ContactLog>();
  engine.RunFrames(kFramesPerSecond);
  ASSERT_EQ(log.Count("CollisionEnter"), 1);
  EXPECT_EQ(floorLog.Count("CollisionEnter"), 1);  // the static side hears it too
  ball.transform().SetPosition({0, 5, 0});          // a teleport
  engine.RunFrames(2);
  EXPECT_EQ(log.Count("CollisionExit"), 1);
  EXPECT_EQ(floorLog.Count("CollisionExit"), 1);
}

TEST_F(PhysicsTest, TriggerReportsEnterOnceAndExitOnce) {
  GameObject& zone = MakeBox("Zone", {0, 0, 0}, {2, 2, 2}, true);
  auto& zoneLog = zone.AddComponent<ContactLog>();
  // The zone spans y from -1 to 1. Two seconds of free fall cover about 19.6 m, so the ball enters
  // at the top and is far below the zone when the test looks.
  GameObject& ball = MakeBall("Ball", {0, 4, 0}, 0.25f);
  auto& ballLog = ball.AddComponent<ContactLog>();
  engine.RunFrames(2 * kFramesPerSecond);

  ASSERT_LT(ball.transform().position().y, -3.0f);  // fell straight through
  EXPECT_EQ(zoneLog.Count("TriggerEnter"), 1);
  EXPECT_EQ(zoneLog.Count("TriggerExit"), 1);
  EXPECT_GE(zoneLog.Count("TriggerStay"), 1);
  EXPECT_EQ(zoneLog.Count("CollisionEnter"), 0);
  EXPECT_EQ(ballLog.Count("TriggerEnter"), 1);
  EXPECT_EQ(ballLog.Count("TriggerExit"), 1);
  // Enter comes first, exit last.
  EXPECT_EQ(zoneLog.entries.front().what, "TriggerEnter");
  EXPECT_EQ(zoneLog.entries.front().other, "Ball");
  EXPECT_EQ(zoneLog.entries.back().what, "TriggerExit");
}

TEST_F(PhysicsTest, TriggerExitWhenTheColliderInsideIsDisabledOrDestroyed) {
  GameObject& zone = MakeBox("Zone", {0, 0, 0}, {4, 4, 4}, true);
  auto& zoneLog = zone.AddComponent<ContactLog>();
  GameObject& ball = MakeBall("Ball", {0, 0, 0});
  // A kinematic ball stays where it is, so the enters and exits below come only from switching or
  // destroying its collider.
  ball.GetComponent<Rigidbody>()->isKinematic = true;
  engine.RunFrames(3);
  ASSERT_EQ(zoneLog.Count("TriggerEnter"), 1);

  ball.GetComponent<SphereCollider>()->SetEnabled(false);
  EXPECT_EQ(zoneLog.Count("TriggerExit"), 1);  // at once, not at the next step
  engine.RunFrames(3);
  // The steps that follow must not report the same exit a second time.
  EXPECT_EQ(zoneLog.Count("TriggerExit"), 1);

  ball.GetComponent<SphereCollider>()->SetEnabled(true);
  engine.RunFrames(3);
  // Once the collider is back, the overlap counts as new, even though nothing has moved.
  EXPECT_EQ(zoneLog.Count("TriggerEnter"), 2);

  GameObject::Destroy(ball);
  engine.RunFrames(1);
  EXPECT_EQ(zoneLog.Count("TriggerExit"), 2);
  engine.RunFrames(3);
  // The destroyed ball must not leave a shape behind that enters the zone again.
  EXPECT_EQ(zoneLog.Count("TriggerEnter"), 2);
}

TEST_F(PhysicsTest, DeactivatingTheTriggerObjectTellsTheOtherSide) {
  GameObject& zone = MakeBox("Zone", {0, 0, 0}, {4, 4, 4}, true);
  GameObject& ball = MakeBall("Ball", {0, 0, 0});
  ball.GetComponent<Rigidbody>()->isKinematic = true;
  auto& ballLog = ball.AddComponent<ContactLog>();
  engine.RunFrames(3);
  ASSERT_EQ(ballLog.Count("TriggerEnter"), 1);
  // No frame runs after this call, so the exit has to be delivered during the deactivation itself.
  zone.SetActive(false);
  EXPECT_EQ(ballLog.Count("TriggerExit"), 1);
}

// All three boxes overlap and two are triggers, but none has a Rigidbody, and a pair without any
// body reports nothing.
TEST_F(PhysicsTest, TwoStaticCollidersNeverReportContacts) {
  auto& log = MakeBox("Zone", {0, 0, 0}, {4, 4, 4}, true).AddComponent<ContactLog>();
  MakeBox("Crate", {0, 0, 0}, {1, 1, 1});
  MakeBox("OtherZone", {0.5f, 0, 0}, {1, 1, 1}, true);
  engine.RunFrames(5);
  EXPECT_TRUE(log.entries.empty());
}

TEST_F(PhysicsTest, TriggerOnAMovingBodyReportsTheBodyAsAttached) {
  GameObject& zone = MakeBox("Zone", {0, 0, 0}, {4, 4, 4}, true);
  auto& zoneLog = zone.AddComponent<ContactLog>();
  // A kinematic figure with its hit box on a child, as fighters have.
  GameObject& figure = GameObject::Create("Figure");
  figure.transform().localPosition = {10, 0, 0};
  figure.AddComponent<Rigidbody>().isKinematic = true;
  GameObject& hitBox = MakeBox("HitBox", {0, 1, 0}, {1, 2, 1}, true);
  // Passing false keeps the local position, so the hit box moves to (10, 1, 0), above the figure's
  // feet and well outside the zone, which ends at x = 2.
  hitBox.transform().SetParent(&figure.transform(), false);
  // The log keeps names only, and this test needs the collider itself to ask for its attached
  // body.
  Collider* entered = nullptr;
  struct Catcher : Component {
    Collider** out = nullptr;
    void OnTriggerEnter(Collider& other) override { *out = &other; }
  };
  zone.AddComponent<Catcher>().out = &entered;
  engine.RunFrames(2);
  EXPECT_TRUE(zoneLog.entries.empty());
  figure.transform().SetPosition({0, 0, 0});
  engine.RunFrames(2);
  ASSERT_NE(entered, nullptr);
  EXPECT_EQ(entered->gameObject().name, "HitBox");
  EXPECT_EQ(entered->attachedRigidbody(), figure.GetComponent<Rigidbody>());
  // The figure's object hears the hit box's contacts too.
  auto& figureLog = figure.AddComponent<ContactLog>();
  // The figure's log was added while the hit box was already inside the zone, so leaving is the
  // first change it can hear about.
  figure.transform().SetPosition({10, 0, 0});
  engine.RunFrames(2);
  EXPECT_EQ(figureLog.Count("TriggerExit"), 1);
  EXPECT_EQ(zoneLog.Count("TriggerExit"), 1);
}

TEST_F(PhysicsTest, CharacterControllerWalksIntoAWallAndStops) {
  MakeBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
  MakeBox("Wall", {3, 1, 0}, {1, 2, 10});  // its face at x = 2.5
  CharacterController& cc = MakeWalker("Walker", {0, 0, 0});
  CollisionFlags last = CollisionFlags::None;
  // The moves ask for 6 m in all, but the wall's face at 2.5 less the radius of 0.5 allows only
  // 2.0. The small downward part keeps the walker pressed to the floor, which gives the Below
  // flag. The limit is checked after each move, so passing into the wall for a moment fails too.
  for (int i = 0; i < 60; ++i) {
    engine.RunFrames(1);
    last = cc.Move({0.1f, -0.01f, 0});
    ASSERT_LE(cc.transform().position().x, 2.0f + 1e-3f);
  }
  EXPECT_NEAR(cc.transform().position().x, 2.0f, 0.03f);
  EXPECT_NEAR(cc.transform().position().y, 0.0f, 0.03f);
  EXPECT_TRUE(HasFlag(last, CollisionFlags::Sides));
  EXPECT_TRUE(HasFlag(last, CollisionFlags::Below));
  EXPECT_TRUE(cc.isGrounded());
  EXPECT_NEAR(cc.velocity().x, 0.0f, 0.05f);  // no longer getting anywhere

  // Into the wall at an angle it slides along it.
  const float z = cc.transform().position().z;
  engine.RunFrames(1);
  cc.Move({0.1f, 0, 0.1f});
  // Only the part of the move that goes into the wall is lost; the full 0.1 along z remains.
  EXPECT_NEAR(cc.transform().position().z - z, 0.1f, 0.01f);
  EXPECT_LE(cc.transform().position().x, 2.0f + 1e-3f);
}

TEST_F(PhysicsTest, CharacterControllerFallsWithSimpleMoveAndBecomesGrounded) {
  MakeBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
  CharacterController& cc = MakeWalker("Walker", {0, 3, 0});
  struct Walker : Component {
    CharacterController* cc = nullptr;
    std::vector<bool> grounded;
    // Called once a frame with no horizontal speed, so any movement is the fall that SimpleMove
    // adds by itself.
    void Update() override { grounded.push_back(cc->SimpleMove({0, 0, 0})); }
  };
  auto& walker = cc.gameObject().AddComponent<Walker>();
  walker.cc = &cc;
  // Ten frames are a sixth of a second: the speed is then about 1.6 m/s and the walker has dropped
  // only some 0.14 m of its 3 m.
  engine.RunFrames(10);
  EXPECT_FALSE(cc.isGrounded());
  EXPECT_LT(cc.transform().position().y, 3.0f);
  EXPECT_LT(cc.velocity().y, -1.0f);
  engine.RunFrames(2 * kFramesPerSecond);
  EXPECT_TRUE(cc.isGrounded());
  EXPECT_NEAR(cc.transform().position().y, 0.0f, 0.03f);
  // Once down it stays down, frame after frame.
  ASSERT_GT(walker.grounded.size(), 20u);
  // The last 20 frames are checked one by one, because a grounded state that flickers could still
  // be true at the end.
  for (size_t i = walker.grounded.size() - 20; i < walker.grounded.size(); ++i) EXPECT_TRUE(walker.grounded[i]);
}

// Both obstacles begin at x = 2. The lower walker climbs onto the 0.2 step and goes on, while the
// other stops one radius short of the ledge, at 1.5. The controllers keep their default step
// height, so the result depends on that default lying between the two obstacles. The lanes are 8 m
// apart along z, so the walkers do not meet the other's obstacle.
TEST_F(PhysicsTest, CharacterControllerClimbsLowStepsButNotHighOnes) {
  MakeBox("Floor", {0, -0.5f, 0}, {40, 1, 40});
  MakeBox("Step", {3, 0.1f, 0}, {2, 0.2f, 4});    // 0.2 high
  MakeBox("Ledge", {3, 0.3f, 8}, {2, 0.6f, 4});   // 0.6 high
  CharacterController& low = MakeWalker("Low", {0, 0, 0});
  CharacterController& high = MakeWalker("High", {0, 0, 8});
  for (int i = 0; i < 40; ++i) {
    engine.RunFrames(1);
    // Pushing down by 0.2 each frame keeps the walkers on the ground, so they meet the obstacles
    // at floor level.
    low.Move({0.1f, -0.2f, 0});
    high.Move({0.1f, -0.2f, 0});
  }
  EXPECT_NEAR(low.transform().position().y, 0.2f, 0.03f);
  EXPECT_GT(low.transform().position().x, 3.0f);
  EXPECT_NEAR(high.transform().position().y, 0.0f, 0.03f);
  EXPECT_NEAR(high.transform().position().x, 1.5f, 0.03f);
}

TEST_F(PhysicsTest, CharacterControllerIsBlockedByAnotherAndIgnoresItsOwnColliders) {
  MakeBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
  CharacterController& a = MakeWalker("A", {0, 0, 0});
  MakeWalker("B", {3, 0, 0});
  // A solid shield hanging off A itself does not stop A.
  GameObject& shield = MakeBox("Shield", {0.8f, 1, 0}, {0.2f, 1, 1});
  // The shield covers x from 0.7 to 0.9 in front of A, beyond its radius of 0.5, so a sweep that
  // counted it would block the very first move.
  shield.transform().SetParent(&a.transform(), false);
  for (int i = 0; i < 40; ++i) {
    engine.RunFrames(1);
    a.Move({0.1f, -0.1f, 0});
  }
  EXPECT_NEAR(a.transform().position().x, 2.0f, 0.03f);  // two radii short of B
}

TEST_F(PhysicsTest, CharacterControllerEntersTriggers) {
  MakeBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
  // Neither the zone nor the walker has a Rigidbody. The controller alone is enough for the
  // trigger to report it, unlike two plain colliders.
  auto& log = MakeBox("Zone", {3, 1, 0}, {2, 2, 2}, true).AddComponent<ContactLog>();
  CharacterController& cc = MakeWalker("Walker", {0, 0, 0});
  // Sixty moves of 0.1 make 6 m. The zone ends at x = 4, so the walker's trailing edge has left it
  // once its centre passes 4.5.
  for (int i = 0; i < 60; ++i) {
    engine.RunFrames(1);
    cc.Move({0.1f, -0.1f, 0});
  }
  EXPECT_GT(cc.transform().position().x, 5.5f);  // walked right through
  EXPECT_EQ(log.Count("TriggerEnter"), 1);
  EXPECT_EQ(log.Count("TriggerExit"), 1);
}

TEST_F(PhysicsTest, MoveOnADisabledControllerIsAnErrorAndMovesNothing) {
  CharacterController& cc = MakeWalker("Walker", {0, 0, 0});
  cc.SetEnabled(false);
  LogCapture logs;
  EXPECT_EQ(cc.Move({1, 0, 0}), CollisionFlags::None);
  EXPECT_EQ(cc.transform().position().x, 0.0f);
  EXPECT_TRUE(logs.Contains("inactive controller"));
}

TEST_F(PhysicsTest, RaycastsHonourLayerMasksAndMaxDistance) {
  // The boxes lie along z, each with its near face half a metre before its centre: Hidden at 1.5,
  // Zone at 2.5, Near at 4.5 and Far at 9.5. Each case takes some of them out by mask, trigger
  // rule or length, and the nearest one left must be hit.
  const int combat = LayerMask::NameToLayer("CombatCollision");
  MakeBox("Near", {0, 0, 5}, {1, 1, 1});
  GameObject& far = MakeBox("Far", {0, 0, 10}, {1, 1, 1});
  far.layer = combat;
  GameObject& hidden = MakeBox("Hidden", {0, 0, 2}, {1, 1, 1});
  hidden.layer = Physics::kIgnoreRaycastLayer;
  MakeBox("Zone", {0, 0, 3}, {1, 1, 1}, true);

  struct Case {
    const char* name;
    float maxDistance;
    int mask;
    QueryTriggerInteraction triggers;
    const char* expected;  // nullptr: nothing
    float distance;
  };
  const Case cases[] = {
      {"default mask stops at the trigger", Physics::kInfinity, Physics::kDefaultRaycastLayers,
       QueryTriggerInteraction::UseGlobal, "Zone", 2.5f},
      {"triggers ignored", Physics::kInfinity, Physics::kDefaultRaycastLayers, QueryTriggerInteraction::Ignore, "Near",
       4.5f},
      {"only the combat layer", Physics::kInfinity, 1 << combat, QueryTriggerInteraction::Ignore, "Far", 9.5f},
      {"all layers see the ignore-raycast box", Physics::kInfinity, Physics::kAllLayers,
       QueryTriggerInteraction::Ignore, "Hidden", 1.5f},
      {"too short", 4.4f, Physics::kDefaultRaycastLayers, QueryTriggerInteraction::Ignore, nullptr, 0},
      {"just long enough", 4.6f, Physics::kDefaultRaycastLayers, QueryTriggerInteraction::Ignore, "Near", 4.5f},
      {"no layer", Physics::kInfinity, 0, QueryTriggerInteraction::Collide, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    const bool got = Physics::Raycast({0, 0, 0}, {0, 0, 1}, c.maxDistance, c.mask, &hit, c.triggers);
    // A miss has no hit data to compare, so the case ends here.
    if (!c.expected) {
      EXPECT_FALSE(got);
      continue;
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(hit.collider->gameObject().name, c.expected);
    EXPECT_NEAR(hit.distance, c.distance, 0.01f);
    EXPECT_NEAR(hit.point.z, c.distance, 0.01f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 0.01f);
  }

  // With all layers and triggers included, the four boxes must come back sorted from nearest to
  // farthest.
  const auto all = Physics::RaycastAll(Ray{{0, 0, 0}, {0, 0, 1}}, 20.0f, Physics::kAllLayers,
                                       QueryTriggerInteraction::Collide);
  std::vector<std::string> names;
  for (const auto& h : all) names.push_back(h.collider->gameObject().name);
  EXPECT_EQ(names, (std::vector<std::string>{"Hidden", "Zone", "Near", "Far"}));

  // A ray that starts inside a collider does not report it.
  RaycastHit hit;
  // The ray starts at the centre of Near, so the next collider along it is Far.
  ASSERT_TRUE(Physics::Raycast({0, 0, 5}, {0, 0, 1}, hit, 20.0f, Physics::kAllLayers));
  EXPECT_EQ(hit.collider->gameObject().name, "Far");
  // A direction of zero length hits nothing, although a real one from this point would.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, 10.0f));
}

TEST_F(PhysicsTest, RaycastSeesBodiesAndReportsTheRightChildCollider) {
  GameObject& body = GameObject::Create("Body");
  body.AddComponent<Rigidbody>().isKinematic = true;
  GameObject& left = MakeBox("Left", {-2, 0, 5}, {1, 1, 1});
  GameObject& right = MakeBox("Right", {2, 0, 5}, {1, 1, 1});
  // Passing true keeps the world position, so both boxes stay at z = 5, to the left and right of
  // the body.
  left.transform().SetParent(&body.transform(), true);
  right.transform().SetParent(&body.transform(), true);
  right.layer = LayerMask::NameToLayer("CombatCollision");
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({2, 0, 0}, {0, 0, 1}, hit));
  // The hit names the child that was struck, while rigidbody() gives the parent's body, so callers
  // can tell which part of a figure was hit.
  EXPECT_EQ(hit.collider->gameObject().name, "Right");
  EXPECT_EQ(hit.rigidbody(), body.GetComponent<Rigidbody>());
  ASSERT_TRUE(Physics::Raycast({-2, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->gameObject().name, "Left");
  // Masks apply child by child.
  EXPECT_FALSE(Physics::Raycast({2, 0, 0}, {0, 0, 1}, 100.0f, 1 << 0));
  // Moving the body moves its colliders.
  body.transform().SetPosition({0, 10, 0});
  // No frame has run since the move, so queries have to pick up changed transforms by themselves.
  EXPECT_FALSE(Physics::Raycast({2, 0, 0}, {0, 0, 1}, hit));
  EXPECT_TRUE(Physics::Raycast({2, 10, 0}, {0, 0, 1}, hit));
}

// A collider belongs to a body above it in the hierarchy. That link has to follow a body that is
// added, disabled or enabled again, even when the collider itself is untouched. No frame runs in
// this test, so each change must be visible to the very next query.
TEST_F(PhysicsTest, ACollidersBodyFollowsBodiesComingAndGoingAboveIt) {
  GameObject& holder = GameObject::Create("Holder");
  GameObject& box = MakeBox("Box", {0, 0, 5}, {1, 1, 1});
  box.transform().SetParent(&holder.transform(), true);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.rigidbody(), nullptr) << "no body above it yet";

  // Nothing about the box or its objects changes: only a body arrives above it.
  Rigidbody& body = holder.AddComponent<Rigidbody>();
  body.isKinematic = true;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.rigidbody(), &body);
  holder.transform().SetPosition({0, 10, 0});
  EXPECT_TRUE(Physics::Raycast({0, 10, 0}, {0, 0, 1}, hit)) << "the box moves with its body";

  body.SetEnabled(false);
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.rigidbody(), nullptr) << "the body left: the box stands alone again";
  body.SetEnabled(true);
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.rigidbody(), &body);
}

TEST_F(PhysicsTest, OverlapSphereFindsWhatTouchesIt) {
  MakeBox("A", {0, 0, 0}, {1, 1, 1});
  MakeBox("B", {3, 0, 0}, {1, 1, 1});
  MakeBox("C", {1.2f, 0, 0}, {1, 1, 1}, true);
  std::vector<std::string> names;
  // The sphere covers x from 0.4 to 1.4. A ends at 0.5 and C begins at 0.7, so both touch it,
  // while B begins at 2.5. The comparison also fixes the order of the results.
  for (Collider* c : Physics::OverlapSphere({0.9f, 0, 0}, 0.5f)) names.push_back(c->gameObject().name);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "C"}));
  names.clear();
  for (Collider* c : Physics::OverlapSphere({0.9f, 0, 0}, 0.5f, Physics::kAllLayers, QueryTriggerInteraction::Ignore)) {
    names.push_back(c->gameObject().name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"A"}));
}

TEST_F(PhysicsTest, ForcesChangeVelocityByTheirMode) {
  struct Case {
    ForceMode mode;
    Vector3 amount;
    float mass;
    bool afterStep;
    float expectedVx;
  };
  // With a step of 0.02 s, a force of 10 on mass 2 gives 10 / 2 * 0.02 = 0.1 m/s, and the same
  // acceleration gives 0.2 whatever the mass.
  const float dt = Time::fixedDeltaTime;
  const Case cases[] = {
      {ForceMode::Impulse, {4, 0, 0}, 2.0f, false, 2.0f},         // impulse / mass, at once
      {ForceMode::VelocityChange, {4, 0, 0}, 2.0f, false, 4.0f},  // mass ignored
      {ForceMode::Force, {10, 0, 0}, 2.0f, true, 10.0f / 2.0f * dt},
      {ForceMode::Acceleration, {10, 0, 0}, 2.0f, true, 10.0f * dt},
  };
  // With automatic steps off, the Simulate call below is the only one that moves a body, so each
  // force acts for exactly one step.
  Physics::SetAutoSimulation(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    GameObject& o = MakeBall("Ball", {0, 0, 0}, 0.5f, c.mass);
    auto& rb = *o.GetComponent<Rigidbody>();
    rb.useGravity = false;
    rb.angularDrag = 0;
    rb.AddForce(c.amount, c.mode);
    if (c.afterStep) {
      EXPECT_EQ(rb.velocity().x, 0.0f);  // a force acts over the step
      Physics::Simulate(dt);
    }
    EXPECT_NEAR(rb.velocity().x, c.expectedVx, 1e-4f);
    EXPECT_NEAR(rb.velocity().y, 0.0f, 1e-6f);
    GameObject::Destroy(o);
    // Lets the destruction take effect before the next case puts its ball in the same place, where
    // the two would push each other apart.
    engine.RunFrames(1);
  }
}

TEST_F(PhysicsTest, TorqueImpulseSpinsAndDragSlows) {
  GameObject& o = MakeBall("Ball", {0, 0, 0});
  auto& rb = *o.GetComponent<Rigidbody>();
  rb.useGravity = false;
  rb.angularDrag = 0;
  rb.AddTorque({0, 1, 0}, ForceMode::VelocityChange);
  EXPECT_NEAR(rb.angularVelocity().y, 1.0f, 1e-5f);
  rb.AddTorque({0, 0.1f, 0}, ForceMode::Impulse);
  // An impulse is divided by the ball's inertia, which is not worked out here, so only the
  // direction of the change is checked.
  EXPECT_GT(rb.angularVelocity().y, 1.0f);

  rb.SetVelocity({10, 0, 0});
  rb.drag = 1.0f;
  engine.RunFrames(kFramesPerSecond);  // 50 steps of 0.02 s, each taking 2 % off
  // 0.98 to the power of 50 is about 0.364, which leaves about 3.6 of the 10 m/s.
  EXPECT_NEAR(rb.velocity().x, 10.0f * std::pow(0.98f, 50.0f), 0.05f);
  EXPECT_GT(o.transform().position().x, 5.0f);
}

TEST_F(PhysicsTest, KinematicBodiesIgnoreForcesAndFollowMovePosition) {
  GameObject& o = MakeBall("Ball", {0, 0, 0});
  auto& rb = *o.GetComponent<Rigidbody>();
  rb.isKinematic = true;
  rb.AddForce({100, 0, 0}, ForceMode::Impulse);
  engine.RunFrames(10);
  EXPECT_EQ(o.transform().position(), Vector3(0, 0, 0));  // no gravity, no push
  rb.MovePosition({1, 2, 3});
  // The body is moved by a physics step, not by the call itself, and two frames are long enough to
  // contain one.
  engine.RunFrames(2);
  EXPECT_EQ(o.transform().position(), Vector3(1, 2, 3));
  // Turned dynamic, it falls.
  rb.isKinematic = false;
  // Half a second of falling covers about 1.2 m, which takes the ball from y = 2 to below 1.
  engine.RunFrames(30);
  EXPECT_LT(o.transform().position().y, 1.0f);
}

TEST_F(PhysicsTest, AHiddenBodyBroughtInAndReleasedFallsFromRest) {
  // A death body waits far below, kinematic, then takes the fighter's place.
  MakeBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
  // The shield's near edge is at x = 0.6 and the corpse will reach out to 0.4, so they never touch
  // unless the corpse arrives with speed.
  GameObject& shield = MakeBox("Shield", {0.9f, 0.1f, 0}, {0.6f, 0.2f, 0.6f});
  shield.AddComponent<Rigidbody>().mass = 4;
  GameObject& corpse = MakeBall("Corpse", {0, -100, 0}, 0.4f);
  corpse.GetComponent<Rigidbody>()->isKinematic = true;
  engine.RunFrames(10);
  // Read as motion over one 0.02 s step, this jump of 101 m would be some 5000 m/s. The speed
  // check after one frame, and the shield staying where it is, show that it is not.
  corpse.transform().SetPosition({0, 1, 0});
  corpse.GetComponent<Rigidbody>()->isKinematic = false;
  corpse.GetComponent<Rigidbody>()->SetVelocity({0, 0, 0});
  engine.RunFrames(1);
  EXPECT_LT(corpse.GetComponent<Rigidbody>()->velocity().magnitude(), 1.0f);
  engine.RunFrames(kFramesPerSecond);
  EXPECT_NEAR(corpse.transform().position().y, 0.4f, 0.02f);
  EXPECT_NEAR(shield.transform().position().x, 0.9f, 0.05f);
}

TEST_F(PhysicsTest, AKinematicBodyMovedWithMovePositionPushesDynamicOnes) {
  MakeBox("Floor", {0, -0.5f, 0}, {40, 1, 40});
  GameObject& pusher = MakeBox("Pusher", {0, 0.5f, 0}, {1, 1, 1});
  auto& rb = pusher.AddComponent<Rigidbody>();
  rb.isKinematic = true;
  GameObject& crate = MakeBox("Crate", {1.2f, 0.5f, 0}, {1, 1, 1});
  crate.AddComponent<Rigidbody>();
  engine.RunFrames(5);
  for (int i = 0; i < kFramesPerSecond; ++i) {
    // The target is taken from the current position, so a frame without a step asks for the same
    // place again. Sixty frames therefore move the pusher 50 times 0.05 m, about 2.5 m, and not 3.
    rb.MovePosition(pusher.transform().position() + Vector3{0.05f, 0, 0});
    engine.RunFrames(1);
  }
  EXPECT_GT(pusher.transform().position().x, 2.0f);
  // Two boxes of width 1 in contact have their centres 1 m apart, and the limit of 0.9 allows for
  // a little overlap.
  EXPECT_GT(crate.transform().position().x, pusher.transform().position().x + 0.9f);
}

TEST_F(PhysicsTest, UseGravityOffFloats) {
  GameObject& o = MakeBall("Ball", {0, 5, 0});
  o.GetComponent<Rigidbody>()->useGravity = false;
  engine.RunFrames(kFramesPerSecond);
  // Exact equality is meant here: without gravity, nothing may change the height even by rounding.
  EXPECT_EQ(o.transform().position().y, 5.0f);
  // Now gravity is switched on for the body while the world's is zero, so the ball must still not
  // move.
  Physics::SetGravity({0, 0, 0});
  o.GetComponent<Rigidbody>()->useGravity = true;
  engine.RunFrames(kFramesPerSecond);
  EXPECT_EQ(o.transform().position().y, 5.0f);
  EXPECT_EQ(Physics::gravity(), Vector3(0, 0, 0));
}

// The capsules are 1 m long with centres at y = 3 and y = 2, so their ends meet at 2.5, where the
// hinge sits. The knee is then computed from each body's own transform, and the distance between
// the two results is how far the joint has come apart.
TEST_F(PhysicsTest, HingeJointKeepsTwoBodiesConnected) {
  MakeBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
  GameObject& upper = GameObject::Create("Upper");
  upper.transform().localPosition = {0, 3, 0};
  upper.AddComponent<CapsuleCollider>().height = 1.0f;
  upper.GetComponent<CapsuleCollider>()->radius = 0.2f;
  upper.AddComponent<Rigidbody>();
  GameObject& lower = GameObject::Create("Lower");
  lower.transform().localPosition = {0, 2, 0};
  lower.AddComponent<CapsuleCollider>().height = 1.0f;
  lower.GetComponent<CapsuleCollider>()->radius = 0.2f;
  lower.AddComponent<Rigidbody>();
  auto& hinge = lower.AddComponent<HingeJoint>();
  hinge.connectedBody = upper.GetComponent<Rigidbody>();
  hinge.anchor = {0, 0.5f, 0};  // the knee, between them
  hinge.axis = {1, 0, 0};
  hinge.useLimits = true;
  hinge.limits = {-90, 0};
  // Knock it so the joint has work to do.
  upper.GetComponent<Rigidbody>()->AddForce({3, 0, 1}, ForceMode::VelocityChange);
  float worst = 0;
  for (int i = 0; i < 3 * kFramesPerSecond; ++i) {
    engine.RunFrames(1);
    const Vector3 knee = lower.transform().TransformPoint(hinge.anchor);
    const Vector3 kneeOnUpper = upper.transform().TransformPoint({0, -0.5f, 0});
    // Keeps the largest gap of any frame, so a joint that tears open on impact and closes again
    // still fails.
    worst = std::max(worst, Vector3::Distance(knee, kneeOnUpper));
  }
  EXPECT_TRUE(hinge.isActive());
  EXPECT_LT(worst, 0.05f);
  EXPECT_LT(upper.transform().position().y, 2.0f);  // it all fell down
  // One degree of slack on each side of the -90 to 0 limits, since the solver holds them only
  // approximately.
  EXPECT_GE(hinge.angle(), -91.0f);
  EXPECT_LE(hinge.angle(), 1.0f);
}

TEST_F(PhysicsTest, FixedAndCharacterJointsHoldAndAWorldJointHangs) {
  GameObject& a = MakeBall("A", {0, 5, 0}, 0.2f);
  GameObject& b = MakeBall("B", {1, 5, 0}, 0.2f);
  b.AddComponent<FixedJoint>().connectedBody = a.GetComponent<Rigidbody>();
  GameObject& c = MakeBall("C", {0, 5, 3}, 0.2f);
  auto& limb = c.AddComponent<CharacterJoint>();  // tied to the world above it
  // Without a connected body the joint holds on to the fixed point (0, 6, 3). The ball already
  // hangs straight below it, so it should stay at y = 5.
  limb.anchor = {0, 1, 0};
  engine.RunFrames(kFramesPerSecond);
  EXPECT_LT(a.transform().position().y, 4.0f);
  // Both balls fall freely, and their distance has to stay at the 1 m they started with.
  EXPECT_NEAR(Vector3::Distance(a.transform().position(), b.transform().position()), 1.0f, 0.03f);
  EXPECT_NEAR(c.transform().position().y, 5.0f, 0.05f);
}

TEST_F(PhysicsTest, AJointPastItsBreakForceBreaksAndSaysSo) {
  GameObject& anchor = MakeBall("Anchor", {0, 5, 0}, 0.2f);
  anchor.GetComponent<Rigidbody>()->isKinematic = true;
  GameObject& weight = MakeBall("Weight", {0, 4, 0}, 0.2f, 50.0f);
  auto& joint = weight.AddComponent<FixedJoint>();
  joint.connectedBody = anchor.GetComponent<Rigidbody>();
  // The hanging weight pulls with about 50 * 9.81 = 490 N, far beyond this limit.
  joint.breakForce = 10.0f;  // less than the weight of 50 kg
  // A negative start value shows whether the message arrived at all.
  float brokenWith = -1;
  struct Listener : Component {
    float* out = nullptr;
    void Awake() override {
      // The handler reads the pointer only when the message comes, so setting it after
      // AddComponent is early enough. The any_cast throws if the message carries anything but a
      // float.
      RegisterMessage("OnJointBreak", [this](const std::any& a) { *out = std::any_cast<float>(a); });
    }
  };
  weight.AddComponent<Listener>().out = &brokenWith;
  engine.RunFrames(kFramesPerSecond);
  // The message reports the joint's limit of 10 and not the larger load that broke it.
  EXPECT_EQ(brokenWith, 10.0f);
  EXPECT_EQ(weight.GetComponent<FixedJoint>(), nullptr);
  EXPECT_LT(weight.transform().position().y, 3.0f);
}

TEST_F(PhysicsTest, IgnoredLayersPassThroughEachOther) {
  const int a = 8;
  const int b = 9;
  MakeBox("Floor", {0, 0, 0}, {10, 1, 10}).layer = a;
  GameObject& ball = MakeBall("Ball", {0, 2, 0});
  ball.layer = b;
  Physics::IgnoreLayerCollision(a, b);
  // Asked with the layers swapped: the setting belongs to the pair, whatever the order.
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(b, a));
  engine.RunFrames(kFramesPerSecond);
  EXPECT_LT(ball.transform().position().y, -1.0f);
  Physics::IgnoreLayerCollision(a, b, false);
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(a, b));
  LogCapture logs;
  // Layer 40 is out of range, which has to be logged.
  Physics::IgnoreLayerCollision(40, 1);
  EXPECT_TRUE(logs.Contains("between 0 and 31"));
}

TEST_F(PhysicsTest, IgnoreCollisionLetsOnePairPass) {
  GameObject& floor = MakeBox("Floor", {0, 0, 0}, {10, 1, 10});
  GameObject& ghost = MakeBall("Ghost", {-2, 2, 0});
  GameObject& ball = MakeBall("Ball", {2, 2, 0});
  // Only this one pair is ignored. The second ball lands on the same floor, which shows that the
  // floor is still solid for others.
  Physics::IgnoreCollision(*floor.GetComponent<Collider>(), *ghost.GetComponent<Collider>());
  engine.RunFrames(kFramesPerSecond);
  EXPECT_LT(ghost.transform().position().y, -1.0f);
  EXPECT_NEAR(ball.transform().position().y, 1.0f, 0.02f);
}

TEST_F(PhysicsTest, ColliderChangesTakeEffectAtTheNextStep) {
  GameObject& floor = MakeBox("Floor", {0, 0, 0}, {10, 1, 10});
  GameObject& ball = MakeBall("Ball", {0, 3, 0});
  engine.RunFrames(2 * kFramesPerSecond);
  ASSERT_NEAR(ball.transform().position().y, 1.0f, 0.02f);
  // The floor's top goes from 0.5 to 1.5, so the ball should come to rest at 1.5 + 0.5 = 2.0.
  floor.GetComponent<BoxCollider>()->size = {10, 3, 10};  // the floor rises under it
  // A body at rest may have gone to sleep, and a sleeping body would not react to the changed
  // floor.
  ball.GetComponent<Rigidbody>()->WakeUp();
  engine.RunFrames(kFramesPerSecond);
  EXPECT_NEAR(ball.transform().position().y, 2.0f, 0.05f);
  floor.GetComponent<BoxCollider>()->isTrigger = true;  // and becomes a ghost
  ball.GetComponent<Rigidbody>()->WakeUp();
  engine.RunFrames(kFramesPerSecond);
  EXPECT_LT(ball.transform().position().y, 0.0f);
}

TEST_F(PhysicsTest, BoundsFollowScaleAndRotation) {
  GameObject& o = MakeBox("Box", {1, 2, 3}, {2, 4, 6});
  // Half of size (2, 4, 6) is (1, 2, 3), and extents are half of that again: (0.5, 1, 1.5). The
  // quarter turn about y further down swaps the x and z extents.
  o.transform().localScale = {0.5f, 0.5f, 0.5f};
  Bounds b = o.GetComponent<Collider>()->bounds();
  EXPECT_EQ(b.center, Vector3(1, 2, 3));
  EXPECT_NEAR(b.extents.x, 0.5f, 1e-5f);
  EXPECT_NEAR(b.extents.y, 1.0f, 1e-5f);
  EXPECT_NEAR(b.extents.z, 1.5f, 1e-5f);
  o.transform().localRotation = Quaternion::Euler(0, 90, 0);
  b = o.GetComponent<Collider>()->bounds();
  EXPECT_NEAR(b.extents.x, 1.5f, 1e-4f);
  EXPECT_NEAR(b.extents.z, 0.5f, 1e-4f);
  // A scaled box is hit where its scaled face is.
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({1, 2, -10}, {0, 0, 1}, hit));
  // After the turn the box reaches 0.5 to each side along z, so its near face is at 3 - 0.5 = 2.5.
  EXPECT_NEAR(hit.point.z, 2.5f, 0.01f);
}

TEST_F(PhysicsTest, ExceptionsInContactCallsAreLoggedAndTheStepGoesOn) {
  struct Thrower : Component {
    void OnCollisionEnter(const Collision&) override { throw std::runtime_error("bad handler"); }
  };
  GameObject& floor = MakeBox("Floor", {0, 0, 0}, {10, 1, 10});
  // The throwing component is added before the log on the same object, and the log must still get
  // its call.
  floor.AddComponent<Thrower>();
  auto& log = floor.AddComponent<ContactLog>();
  MakeBall("Ball", {0, 1.2f, 0});
  LogCapture logs;
  engine.RunFrames(kFramesPerSecond);
  EXPECT_TRUE(logs.Contains("bad handler"));
  EXPECT_EQ(log.Count("CollisionEnter"), 1);
}

TEST(PhysicsDeterminismTest, TheSameSceneRunsTheSameTwice) {
  // Each run builds its own engine and copies the positions out as plain numbers before that
  // engine goes away, so the second run starts afresh.
  auto run = [] {
    TestEngine engine;
    MakeBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
    std::vector<GameObject*> balls;
    for (int i = 0; i < 6; ++i) {
      // The balls are stacked 1.1 m apart and shifted a little sideways each time, so they knock
      // into each other as they fall and a difference in solving order would spread.
      balls.push_back(&MakeBall("Ball" + std::to_string(i), {0.3f * static_cast<float>(i), 1.0f + 1.1f * i, 0.1f * i}));
    }
    engine.RunFrames(3 * kFramesPerSecond);
    std::vector<float> out;
    for (GameObject* b : balls) {
      const Vector3 p = b->transform().position();
      out.insert(out.end(), {p.x, p.y, p.z});
    }
    return out;
  };
  const auto first = run();
  const auto second = run();
  // The floats are compared exactly, as even a difference in the last bit would mean that the runs
  // were not the same.
  EXPECT_EQ(first, second);
}

TEST(PhysicsSceneTest, SceneFilesSetUpThePhysicsComponents) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "Scenes");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the engine loads the scene.
  std::ofstream(dir.path() / "Scenes" / "Drop.json") << R"({
    "objects": [
      { "name": "Floor", "position": [0, 0, 0],
        "components": [ { "type": "BoxCollider", "fields": { "size": [10, 1, 10] } } ] },
      { "name": "Anchor", "position": [0, 6, 0],
        "components": [ { "type": "Rigidbody", "fields": { "isKinematic": true } } ] },
      { "name": "Ball", "position": [0, 3, 0],
        "components": [
          { "type": "SphereCollider", "fields": { "radius": 0.25 } },
          { "type": "Rigidbody", "fields": { "mass": 2, "drag": 0.5 } } ] },
      { "name": "Chain", "position": [3, 5, 0],
        "components": [
          { "type": "CapsuleCollider", "fields": { "radius": 0.1, "height": 1, "direction": 1 } },
          { "type": "Rigidbody", "fields": {} },
          { "type": "HingeJoint", "fields": { "connectedBody": "Anchor", "anchor": [0, 0.5, 0],
                                              "useLimits": true, "limits": { "min": -10, "max": 10 } } } ] },
      { "name": "Zone", "position": [0, 2, 0],
        "components": [ { "type": "BoxCollider", "fields": { "size": [1, 1, 1], "isTrigger": true } } ] },
      { "name": "Walker", "position": [5, 0.5, 5],
        "components": [ { "type": "CharacterController", "fields": { "radius": 0.4, "height": 1.8,
                                                                       "center": [0, 0.9, 0], "stepOffset": 0.2 } } ] }
    ] })";
  TestEngine engine(dir.path());
  SceneManager::LoadScene("Drop");
  engine.RunFrames(2 * kFramesPerSecond);
  GameObject* ball = GameObject::Find("Ball");
  ASSERT_NE(ball, nullptr);
  // Floor top 0.5 plus the radius of 0.25 from the file. The ball gets there through the zone at y
  // = 2, so the trigger flag was applied as well.
  EXPECT_NEAR(ball->transform().position().y, 0.75f, 0.02f);
  EXPECT_EQ(ball->GetComponent<Rigidbody>()->mass, 2.0f);
  EXPECT_TRUE(GameObject::Find("Zone")->GetComponent<Collider>()->isTrigger);
  auto* hinge = GameObject::Find("Chain")->GetComponent<HingeJoint>();
  ASSERT_NE(hinge, nullptr);
  EXPECT_TRUE(hinge->isActive());
  // The file gives the connected body as an object's name, and loading must turn that into the
  // Rigidbody on that object.
  EXPECT_EQ(hinge->connectedBody.get(), GameObject::Find("Anchor")->GetComponent<Rigidbody>());
  auto* cc = GameObject::Find("Walker")->GetComponent<CharacterController>();
  ASSERT_NE(cc, nullptr);
  EXPECT_EQ(cc->stepOffset, 0.2f);
  EXPECT_EQ(cc->radius, 0.4f);
}
