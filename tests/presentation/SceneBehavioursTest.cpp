// The small scene components: decorations for new characters, the clan
// banner, speed limits, memories, turning, facing, scrolling, anchoring,
// timed removal and the component search of an object tree.

#include <gtest/gtest.h>

#include "PresentationTestSupport.h"
#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/Player.h"
#include "core/PlayerController.h"
#include "core/TotalStats.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ModelRenderer.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "presentation/BannerSwitcher.h"
#include "presentation/ConstantRotation.h"
#include "presentation/LookAtCamera.h"
#include "presentation/OnlyOnGameStart.h"
#include "presentation/RiverRenderer.h"
#include "presentation/RigidbodySpeedLimiter.h"
#include "presentation/SceneObjectTools.h"
#include "presentation/ScreenAnchor.h"
#include "presentation/SpawnIfMemory.h"
#include "presentation/TimedDestruction.h"
#include "presentation/TransformArray.h"

namespace kelvard {
namespace {

using namespace platform;
using Start = OnlyOnGameStart::StartType;

// Player::Instance() and the run behind it are static, so the fixture resets them before and after
// a test. Otherwise one test's deaths or career would decide what the next test's components do.
class SceneBehavioursTest : public test::PresentationTest {
 protected:
  SceneBehavioursTest() { Player::ResetRun(); }
  ~SceneBehavioursTest() override { Player::ResetRun(); }

  // The current life's records as the player facade hands them out.
  PlayerController& Life(bool withCharacter = true) {
    // Player and PlayerController sit on one object and are wired here, before a frame runs, so
    // that components find complete records in their first update. Passing false leaves
    // characterData null, the state of a career that has not picked a character. The returned
    // reference points into GameManager and dies with it, so a loop that destroys the scene must
    // call Life() again.
    GameObject& manager = GameObject::Create("GameManager");
    Player& player = manager.AddComponent<Player>();
    player.totalStats = std::make_shared<TotalStats>();
    auto& controller = manager.AddComponent<PlayerController>();
    player.controller = controller;
    controller.careerData = std::make_shared<CareerData>();
    if (withCharacter) {
      controller.characterData = std::make_shared<CharacterData>();
      controller.characterData->level = 1;
    }
    return controller;
  }
  // The type is set before a frame runs, because the component makes its decision during a frame.
  GameObject& Decoration(Start type) {
    GameObject& o = GameObject::Create("Decoration");
    o.AddComponent<OnlyOnGameStart>().startType = type;
    return o;
  }
  static bool Exists(const char* name) { return GameObject::Find(name) != nullptr; }
};

// Two cases share one death and differ in result: FirstGame looks at the account's deaths and
// removes the object, while GameStart ignores them and looks only at the career's gameStarted.
// Victories and level are likewise tested on both sides of their limit, 0 against 1 and 1 against
// 2.
TEST_F(SceneBehavioursTest, OnlyOnGameStartKeepsOrRemovesByTheCurrentLife) {
  struct Case {
    const char* name;
    Start type;
    // A plain function pointer is enough since the lambdas capture nothing. Records come in as
    // parameters because they are built anew for each case.
    void (*setUp)(PlayerController&, TotalStats&);
    bool stays;
  } cases[] = {
      {"first game of a new account", Start::FirstGame, [](PlayerController&, TotalStats&) {}, true},
      {"first game after a death", Start::FirstGame, [](PlayerController&, TotalStats& s) { s.deaths = 1; }, false},
      {"game start after a death", Start::GameStart, [](PlayerController&, TotalStats& s) { s.deaths = 1; }, true},
      {"started career", Start::GameStart, [](PlayerController& c, TotalStats&) { c.careerData->gameStarted = true; }, false},
      {"no victories", Start::NoVictories, [](PlayerController&, TotalStats&) {}, true},
      {"a victory", Start::NoVictories, [](PlayerController& c, TotalStats&) { c.careerData->victories = 1; }, false},
      {"level 1", Start::Level1, [](PlayerController&, TotalStats&) {}, true},
      {"level 2", Start::Level1, [](PlayerController& c, TotalStats&) { c.characterData->level = 2; }, false},
  };
  for (const auto& c : cases) {
    PlayerController& life = Life();
    // The records must be changed before the decoration sees a frame, since its decision is not
    // taken again later.
    c.setUp(life, *Player::Instance()->totalStats);
    Decoration(c.type);
    Frames(2);
    EXPECT_EQ(Exists("Decoration"), c.stays) << c.name;
    // Objects are looked up by name, so a decoration left over from one case would make Exists()
    // true in the next. The extra frame lets the removals take effect before the run is reset and
    // a new GameManager is created.
    for (GameObject* o : GameObject::AllObjects(true)) GameObject::Destroy(*o);
    Frames(1);
    Player::ResetRun();
  }
}

TEST_F(SceneBehavioursTest, OnlyOnGameStartWaitsForTheCharacterAndDecidesOnce) {
  PlayerController& life = Life(false);  // a new career has no character yet
  GameObject& decoration = Decoration(Start::Level1);
  Frames(3);
  // Three frames without a character must leave the question open. Deciding early would treat the
  // missing level as a wrong one and remove the decoration.
  EXPECT_FALSE(decoration.GetComponent<OnlyOnGameStart>()->isChecked);
  life.characterData = std::make_shared<CharacterData>();
  life.characterData->level = 1;
  Frames(1);
  EXPECT_TRUE(decoration.GetComponent<OnlyOnGameStart>()->isChecked);
  // Level 5 would fail the Level1 condition if it were tested again, so the object's survival
  // shows that isChecked stops further checks.
  life.characterData->level = 5;  // decided once
  Frames(2);
  EXPECT_TRUE(Exists("Decoration"));
}

// Darkness has no banner of its own and falls back to the clanless material. The lynx memory wins
// over the clan: the last case is Clanless, yet it gets banner_lynx instead of banner_clanless.
TEST_F(SceneBehavioursTest, TheBannerTakesTheClansMaterial) {
  struct Case {
    Clan clan;
    bool lynx;
    const char* material;
  } cases[] = {{Clan::Bear, false, "banner_bear"},       {Clan::Elk, false, "banner_elk"},
               {Clan::Eagle, false, "banner_eagle"},     {Clan::Darkness, false, "banner_clanless"},
               {Clan::Clanless, true, "banner_lynx"}};
  for (const auto& c : cases) {
    PlayerController& life = Life();
    life.characterData->clan = c.clan;
    if (c.lynx) life.careerData->memories.push_back("LYNX_BANNER");
    GameObject& banner = GameObject::Create("Banner");
    auto& r = banner.AddComponent<ModelRenderer>();
    auto& switcher = banner.AddComponent<BannerSwitcher>();
    // The pairs hold pointers to the switcher's material fields, so one loop fills all five from
    // resources named after the suffix. With every field set, a wrong choice shows up as a wrong
    // name and not as a null material.
    for (auto [field, name] : {std::pair{&switcher.elkMat, "elk"}, {&switcher.bearMat, "bear"},
                               {&switcher.eagleMat, "eagle"}, {&switcher.clanlessMat, "clanless"},
                               {&switcher.lynxMat, "lynx"}}) {
      *field = Material::Load(std::string("Materials/banner_") + name);
    }
    // Ten frames at 60 per second are 0.17 s, still short of the 0.25 s delay; the next ten bring
    // the time to 0.33 s, past it.
    Frames(10);
    EXPECT_EQ(r.sharedMaterial(), nullptr) << "not before a quarter second";
    Frames(10);
    ASSERT_TRUE(r.sharedMaterial());
    EXPECT_EQ(r.sharedMaterial()->name, c.material);
    for (GameObject* o : GameObject::AllObjects(true)) GameObject::Destroy(*o);
    Frames(1);
    Player::ResetRun();
  }
}

// Thirty frames are 0.5 s, twice the switcher's delay, so the renderer stays bare for lack of a
// character and not for lack of time. bearMat is set to give the switcher something it could
// wrongly apply.
TEST_F(SceneBehavioursTest, NoCharacterMeansNoClanTheme) {
  Life(false);
  GameObject& banner = GameObject::Create("Banner");
  auto& r = banner.AddComponent<ModelRenderer>();
  banner.AddComponent<BannerSwitcher>().bearMat = Material::Load("Materials/banner_bear");
  Frames(30);
  EXPECT_EQ(r.sharedMaterial(), nullptr);
}

TEST_F(SceneBehavioursTest, TheSpeedLimiterSlowsAFastBodyAndLeavesASlowOne) {
  GameObject& fast = GameObject::Create("Fast");
  fast.AddComponent<SphereCollider>();
  auto& fastBody = fast.AddComponent<Rigidbody>();
  // Gravity and drag are turned off on both bodies so that only the limiter can change their speed
  // between setting and measuring.
  fastBody.useGravity = false;
  fast.AddComponent<RigidbodySpeedLimiter>();
  GameObject& slow = GameObject::Create("Slow");
  // Ten units apart, the two colliders cannot touch and disturb each other's velocity.
  slow.transform().SetPosition({10, 0, 0});
  slow.AddComponent<SphereCollider>();
  auto& slowBody = slow.AddComponent<Rigidbody>();
  slowBody.useGravity = false;
  slowBody.drag = 0;
  fastBody.drag = 0;
  slow.AddComponent<RigidbodySpeedLimiter>();
  // One frame passes before the velocities are set, so the limiters are already running when they
  // first meet a fast body.
  Frames(1);
  fastBody.SetVelocity({0, -10, 0});
  fastBody.SetAngularVelocity({0, 5, 0});
  slowBody.SetVelocity({0, -5, 0});
  Frames(1);
  // A single frame brings 10 down to the limit of 6 and keeps the direction, hence y at -6. Spin
  // is limited separately, from 5 to 2. The slow body's 5 lies under 6 and passes through
  // unchanged.
  EXPECT_NEAR(fastBody.velocity().magnitude(), 6, 0.05f);
  EXPECT_NEAR(fastBody.velocity().y, -6, 0.05f);
  EXPECT_NEAR(fastBody.angularVelocity().magnitude(), 2, 0.05f);
  EXPECT_NEAR(slowBody.velocity().magnitude(), 5, 0.05f);
}

// Three objects cover the outcomes in one frame: a held memory spawns the template, a held memory
// with despawn set removes the object itself, and a memory the career lacks does nothing even
// though a template is present.
TEST_F(SceneBehavioursTest, SpawnIfMemoryAddsOrRemovesByTheCareersMemory) {
  PlayerController& life = Life();
  life.careerData->memories.push_back("LYNX_BANNER");
  GameObject& spot = GameObject::Create("Spot");
  spot.transform().SetPosition({3, 0, 1});
  auto& spawn = spot.AddComponent<SpawnIfMemory>();
  spawn.memory = "LYNX_BANNER";
  spawn.objectTemplate = ObjectTemplate::FromResource("Props/LynxShrine");
  GameObject& gone = GameObject::Create("Gone");
  auto& despawn = gone.AddComponent<SpawnIfMemory>();
  despawn.memory = "LYNX_BANNER";
  despawn.despawn = true;
  GameObject& other = GameObject::Create("Other");
  auto& unmet = other.AddComponent<SpawnIfMemory>();
  unmet.memory = "NEVER_HAPPENED";
  unmet.objectTemplate = ObjectTemplate::FromResource("Props/LynxShrine");
  Frames(1);
  // The spawned object becomes a child of the spot and takes its position. Spot is placed off the
  // origin so that a child left at world zero would fail the comparison.
  ASSERT_EQ(spot.transform().childCount(), 1);
  EXPECT_EQ(spot.transform().GetChild(0)->position(), spot.transform().position());
  EXPECT_FALSE(Exists("Gone"));
  EXPECT_EQ(other.transform().childCount(), 0);
}

TEST_F(SceneBehavioursTest, ConstantRotationTurnsInRealTimeEvenWhenTheGameIsStopped) {
  GameObject& o = GameObject::Create("Spinner");
  o.AddComponent<ConstantRotation>().rotation = {0, 90, 0};
  // With the time scale at 0 the game clock stands still, so a turn based on it would stay at 0
  // degrees. Thirty frames are 0.5 s of real time, and 90 degrees a second give 45.
  Time::timeScale = 0;
  Frames(30);
  EXPECT_NEAR(o.transform().eulerAngles().y, 45, 1.0f);
}

// The camera stands at z -10 and the sign at the origin, so facing away means looking along +z. A
// sign turned towards the camera would give -1.
TEST_F(SceneBehavioursTest, LookAtCameraFacesAwayFromTheCamera) {
  GameObject& cam = GameObject::Create("Main Camera");
  cam.tag = "MainCamera";
  cam.AddComponent<Camera>();
  cam.transform().SetPosition({0, 0, -10});
  GameObject& sign = GameObject::Create("Sign");
  sign.AddComponent<LookAtCamera>();
  Frames(1);
  EXPECT_NEAR(sign.transform().forward().z, 1, 1e-4f);
}

TEST_F(SceneBehavioursTest, TheRiverScrollsItsOwnMaterialAndWraps) {
  GameObject& river = GameObject::Create("River");
  auto& r = river.AddComponent<ModelRenderer>();
  // The asset is kept in its own variable to compare with the renderer's material later. The river
  // must scroll a copy, or other users of the same asset would move along with it.
  auto shared = Material::Load("Materials/river_water");
  r.SetSharedMaterial(shared);
  river.AddComponent<RiverRenderer>().speed = {0.3f, 0};
  Frames(120);  // 2 s: 0.3 x 2 x 2 = 1.2, wrapped to 0.2
  EXPECT_NEAR(r.sharedMaterial()->GetTextureOffset("_MainTex").x, 0.2f, 0.01f);
  EXPECT_FLOAT_EQ(shared->mainTextureOffset.x, 0);
}

TEST_F(SceneBehavioursTest, ScreenAnchorPinsToTheViewportKeepingDepth) {
  GameObject& cam = GameObject::Create("Main Camera");
  cam.tag = "MainCamera";
  auto& camera = cam.AddComponent<Camera>();
  GameObject& o = GameObject::Create("Panel");
  // The panel starts at viewport (0.3, 0.4), away from both anchors, and at depth 8, the one part
  // of its position that must survive.
  o.transform().SetPosition(camera.ViewportToWorldPoint({0.3f, 0.4f, 8}));
  auto& anchor = o.AddComponent<ScreenAnchor>();
  anchor.horizontal = ScreenAnchor::HorizontalAlignment::Right;
  anchor.vertical = ScreenAnchor::VerticalAlignment::Top;
  anchor.percentageOffset = {-0.1f, -0.05f};
  // Right is viewport x 1 and Top is y 1, and the offset is added as a fraction of the viewport: 1
  // - 0.1 = 0.9 and 1 - 0.05 = 0.95.
  Frames(1);
  Vector3 v = camera.WorldToViewportPoint(o.transform().position());
  EXPECT_NEAR(v.x, 0.9f, 1e-3f);
  EXPECT_NEAR(v.y, 0.95f, 1e-3f);
  EXPECT_NEAR(v.z, 8, 1e-3f);
  anchor.horizontal = ScreenAnchor::HorizontalAlignment::None;
  anchor.vertical = ScreenAnchor::VerticalAlignment::Bottom;
  anchor.percentageOffset = {};
  // Calling SetToPosition directly applies the new settings without waiting for a frame. Bottom
  // with no offset gives y 0.
  anchor.SetToPosition();
  v = camera.WorldToViewportPoint(o.transform().position());
  EXPECT_NEAR(v.x, 0.9f, 1e-3f);  // None keeps the axis
  EXPECT_NEAR(v.y, 0.0f, 1e-3f);
}

// Smoke has no target and so removes itself, while Holder removes Target and stays. At 60 frames a
// second the checks fall at 0.33 s, before both times; at 0.67 s, after 0.5 but before 1; and at
// 1.17 s, after both.
TEST_F(SceneBehavioursTest, TimedDestructionRemovesItsTargetAfterItsTime) {
  GameObject& self = GameObject::Create("Smoke");
  self.AddComponent<TimedDestruction>().time = 1;
  GameObject& holder = GameObject::Create("Holder");
  GameObject::Create("Target");
  auto& t = holder.AddComponent<TimedDestruction>();
  t.target = GameObject::Find("Target");
  t.time = 0.5f;
  Frames(20);
  EXPECT_TRUE(Exists("Target"));
  Frames(20);
  EXPECT_FALSE(Exists("Target"));
  EXPECT_TRUE(Exists("Holder"));
  EXPECT_TRUE(Exists("Smoke"));
  Frames(30);
  EXPECT_FALSE(Exists("Smoke"));
}

// The search goes depth first: Deep, a grandchild through the first child, is found before Second,
// a direct child of the root. Second gets its component first, so the order of adding cannot
// explain the result. A component on the root itself beats both, and a type found nowhere gives
// null.
TEST_F(SceneBehavioursTest, FindComponentInTreePrefersTheRootThenTheFirstChildsSubtree) {
  GameObject& root = GameObject::Create("Root");
  GameObject& first = GameObject::Create("First");
  first.transform().SetParent(&root.transform());
  GameObject& deep = GameObject::Create("Deep");
  deep.transform().SetParent(&first.transform());
  GameObject& second = GameObject::Create("Second");
  second.transform().SetParent(&root.transform());
  auto& inSecond = second.AddComponent<TransformArray>();
  auto& inDeep = deep.AddComponent<TransformArray>();
  EXPECT_EQ(SceneObjectTools::FindComponentInTree<TransformArray>(root), &inDeep);
  auto& own = root.AddComponent<TransformArray>();
  EXPECT_EQ(SceneObjectTools::FindComponentInTree<TransformArray>(root), &own);
  EXPECT_EQ(SceneObjectTools::FindComponentInTree<TransformArray>(second), &inSecond);
  EXPECT_EQ(SceneObjectTools::FindComponentInTree<ConstantRotation>(root), nullptr);
}

}  // namespace
}  // namespace kelvard
