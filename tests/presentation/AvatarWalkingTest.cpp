// The avatar's walk to a point or an object, the activation on contact, the
// tap outlines and the activation forwarder, driven as the player controller
// and the adventure list drive them.

#include <gtest/gtest.h>

#include "PresentationTestSupport.h"
#include "core/Game.h"
#include "platform/anim/Animation.h"
#include "platform/anim/AnimationClip.h"
#include "platform/engine/ModelRenderer.h"
#include "platform/engine/QualitySettings.h"
#include "platform/engine/Trace.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "presentation/ActivationForwarder.h"
#include "presentation/CharacterMover.h"
#include "presentation/LoadingScreen.h"
#include "presentation/OutlineCMFindRenderer.h"
#include "presentation/OutlineColorManager.h"
#include "presentation/PlayerActivation.h"

namespace kelvard {
namespace {

using namespace platform;

// Counts the activation messages its object receives, so the tests can tell one activation from
// none or from several.
class Activated : public Component {
 public:
  Activated() {
    RegisterMessage("OnPlayerActivate", [this](const std::any&) { ++count; });
  }
  int count = 0;
};

class AvatarWalkingTest : public test::PresentationTest {
 protected:
  AvatarWalkingTest() {
    // Activation needs the Play state, no pause and no loading screen. All three are static or
    // shared, so they are set before each test and the last two are cleared again afterwards.
    Game::Instance()->SetState(Gamestate::Play);
    Game::SetIsPaused(false);
    LoadingScreen::loading = false;
    GameObject& ground = GameObject::Create("Ground");
    // The box is one unit high and centred at -0.5, which puts its top exactly at y = 0, the
    // height the walking tests expect the avatar to keep.
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().size = {80, 1, 80};
  }
  ~AvatarWalkingTest() override {
    LoadingScreen::loading = false;
    Game::SetIsPaused(false);
  }

  // Builds an avatar at the origin with a controller, three clips and the mover. The clips are
  // loaded by path but played by their last part, such as "walk", so the names given to the mover
  // must agree with the files.
  CharacterMover& Avatar() {
    GameObject& o = GameObject::Create("Avatar");
    auto& cc = o.AddComponent<CharacterController>();
    cc.center = {0, 1, 0};
    auto& anim = o.AddComponent<Animation>();
    // Keeps the animation from starting by itself, so that whichever clip is playing was chosen by
    // the mover.
    anim.playAutomatically = false;
    for (const char* clip : {"Animations/Avatar/walk", "Animations/Avatar/run", "Animations/Avatar/idle"}) {
      anim.AddClip(AnimationClip::Load(clip));
    }
    auto& mover = o.AddComponent<CharacterMover>();
    mover.speed = 3;
    mover.walkAnimation = "walk";
    mover.runAnimation = "run";
    mover.idleAnimation = "idle";
    Frames(2);  // settle on the ground
    return mover;
  }
  // A box two units high, placed by the tests at y = 1 so that it stands on the ground. Its sides
  // lie 0.5 from its centre.
  GameObject& Prop(const std::string& name, Vector3 at) {
    GameObject& o = GameObject::Create(name);
    o.transform().SetPosition(at);
    o.AddComponent<BoxCollider>().size = {1, 2, 1};
    o.AddComponent<Activated>();
    return o;
  }
  static int Activations(const GameObject& o) { return o.GetComponent<Activated>()->count; }
  static float Planar(const CharacterMover& m, Vector3 p) {
    return std::sqrt(CharacterMover::GetPlanarDistanceSqr(m.transform().position(), p));
  }
};

// The result stays squared: 3 * 3 + 4 * 4 = 25, and the height difference of 7 is left out.
// Callers that need a length take the root, as Planar does.
TEST_F(AvatarWalkingTest, PlanarDistanceIgnoresHeight) {
  EXPECT_FLOAT_EQ(CharacterMover::GetPlanarDistanceSqr({0, 5, 0}, {3, -2, 4}), 25.0f);
}

TEST_F(AvatarWalkingTest, AWalkToANearPointEndsAtOnceWithoutAnActivation) {
  auto& mover = Avatar();
  // The goal is 0.4 away, within the half unit that the next test accepts as arrival, so the walk
  // is over after its first frame.
  mover.MoveTo(mover.transform().position() + Vector3{0.4f, 0, 0});
  Frames(1);
  EXPECT_FALSE(mover.isMoving);
}

TEST_F(AvatarWalkingTest, TheFigureWalksToThePointWithTheWalkClipThenIdles) {
  auto& mover = Avatar();
  const Vector3 goal{6, 0, 0};
  mover.MoveTo(goal);
  Frames(10);
  EXPECT_TRUE(mover.isMoving);
  EXPECT_TRUE(mover.GetComponent<Animation>()->IsPlaying("walk"));
  EXPECT_GT(mover.transform().forward().x, 0.9f);  // faces where it goes
  // Six units at speed 3 take about two seconds, or 120 frames; the limit is twice that.
  ASSERT_TRUE(engine.RunUntil([&] { return !mover.isMoving; }, 240));
  EXPECT_LT(Planar(mover, goal), 0.5f);
  Frames(30);
  EXPECT_TRUE(mover.GetComponent<Animation>()->IsPlaying("idle"));
  EXPECT_NEAR(mover.transform().position().y, 0, 0.2f);  // stays on the ground
}

TEST_F(AvatarWalkingTest, ARunGoesTwiceAsFastWithTheRunClip) {
  auto& walker = Avatar();
  const Vector3 start = walker.transform().position();
  // The goal is too far to reach in a second at either pace, so both measurements cover pure
  // movement with no arrival in them.
  walker.MoveTo({40, 0, 0}, false);
  Frames(60);
  const float walked = Planar(walker, start);
  // Puts the avatar back at the same start, so the two distances can be compared. At speed 3 the
  // walk covers about 3 units in 60 frames and the run about 6.
  walker.transform().SetPosition(start);
  Frames(1);
  walker.MoveTo({40, 0, 0}, true);
  Frames(60);
  EXPECT_NEAR(Planar(walker, start), 2 * walked, 0.35f);
  EXPECT_TRUE(walker.GetComponent<Animation>()->IsPlaying("run"));
}

TEST_F(AvatarWalkingTest, TouchingTheTargetColliderActivatesItOnce) {
  auto& mover = Avatar();
  GameObject& hut = Prop("Hut", {5, 1, 0});
  Trace::SetEnabled(true);
  testing::internal::CaptureStdout();
  // Set before MoveTo, which keeps it. A walk without this collider ends by arriving; with it, the
  // first contact ends the walk and sends the activation.
  mover.targetCollider = hut.GetComponent<Collider>();
  mover.MoveTo({5, 0, 0});
  ASSERT_TRUE(engine.RunUntil([&] { return !mover.isMoving; }, 240));
  // The avatar still stands against the hut during these frames, so a second activation would
  // show. Clearing the target after the first contact is what prevents it.
  Frames(30);
  const std::string out = testing::internal::GetCapturedStdout();
  Trace::SetEnabled(false);
  EXPECT_EQ(Activations(hut), 1);
  EXPECT_FALSE(mover.targetCollider);
  EXPECT_NE(out.find("activate: Hut"), std::string::npos) << out;
  // The goal is the centre of the hut, whose near side is at x = 4.5. The avatar is held outside
  // the half unit that counts as arriving, so only the contact can have ended the walk.
  EXPECT_GT(Planar(mover, {5, 0, 0}), 0.5f);  // stopped by the touch, not by arriving
}

TEST_F(AvatarWalkingTest, TouchingAnotherObjectDoesNotStopTheWalk) {
  auto& mover = Avatar();
  // Its near side lies at z = 0.4, close beside the straight line to the hut, so the avatar passes
  // along it on the way.
  GameObject& post = Prop("Post", {3, 1, 0.9f});
  GameObject& hut = Prop("Hut", {12, 1, 0});
  mover.targetCollider = hut.GetComponent<Collider>();
  mover.MoveTo({12, 0, 0});
  // 90 frames at speed 3 are about 4.5 units, enough to have gone past the post at x = 3 but not
  // to have reached the hut.
  Frames(90);
  EXPECT_EQ(Activations(post), 0);
  ASSERT_TRUE(engine.RunUntil([&] { return Activations(hut) == 1; }, 400));
}

TEST_F(AvatarWalkingTest, NoActivationOutsidePlayOrWhileTheLoadingScreenLoads) {
  // Each pass blocks activation by one condition alone: first the loading screen, then a game
  // state other than Play.
  for (int which = 0; which < 2; ++which) {
    auto& mover = Avatar();
    GameObject& hut = Prop("Hut", {4, 1, 0});
    if (which == 0) {
      LoadingScreen::loading = true;
    } else {
      Game::Instance()->SetState(Gamestate::Uninteractive);
    }
    mover.targetCollider = hut.GetComponent<Collider>();
    mover.MoveTo({4, 0, 0});
    // Two seconds would cover 6 units, and the hut is 4 away, so the contact has certainly
    // happened. The target is kept, and the walk goes on pressing against the hut.
    Frames(120);
    EXPECT_EQ(Activations(hut), 0) << which;
    EXPECT_TRUE(mover.isMoving) << which;  // pressing on against it
    EXPECT_TRUE(mover.targetCollider) << which;
    // Both conditions are undone and the objects removed, so that the second pass starts clean and
    // its avatar does not meet the first one at the origin.
    LoadingScreen::loading = false;
    Game::Instance()->SetState(Gamestate::Play);
    GameObject::Destroy(mover.gameObject());
    GameObject::Destroy(hut);
    Frames(1);
  }
}

TEST_F(AvatarWalkingTest, NothingMovesWhileThePauseHolds) {
  auto& mover = Avatar();
  const Vector3 start = mover.transform().position();
  mover.MoveTo({8, 0, 0});
  // The pause comes after the order to walk. The order is kept, and the avatar goes on by itself
  // once the pause ends.
  Game::SetIsPaused(true);
  Frames(30);
  EXPECT_LT(Planar(mover, start), 1e-3f);
  Game::SetIsPaused(false);
  Frames(30);
  EXPECT_GT(Planar(mover, start), 1.0f);
}

TEST_F(AvatarWalkingTest, ADestroyedTargetCountsAsNone) {
  auto& mover = Avatar();
  GameObject& hut = Prop("Hut", {4, 1, 0});
  mover.targetCollider = hut.GetComponent<Collider>();
  // The goal lies beyond the hut. With the hut gone the walk ends by arriving, and the reference
  // to the destroyed collider reads as empty instead of dangling.
  mover.MoveTo({6, 0, 0});
  GameObject::Destroy(hut);
  ASSERT_TRUE(engine.RunUntil([&] { return !mover.isMoving; }, 300));
  EXPECT_FALSE(mover.targetCollider);
}

// ---- outlines --------------------------------------------------------------------

class OutlineTest : public test::PresentationTest {
 protected:
  // The quality level is set and the renderer is in place before the outline is added, and one
  // frame runs so that it can start. The material comes from the shared store, which lets the
  // tests see whether a pulse gives the renderer a copy of its own.
  OutlineColorManager& Outlined(int level) {
    QualitySettings::SetQualityLevel(level);
    GameObject& o = GameObject::Create("Well");
    renderer = &o.AddComponent<ModelRenderer>();
    renderer->SetSharedMaterial(Material::Load("Materials/tap_outline"));
    auto& outline = o.AddComponent<OutlineColorManager>();
    Frames(1);
    return outline;
  }
  Color Shown() const { return renderer->sharedMaterial()->GetColor("_OutlineColor"); }
  ModelRenderer* renderer = nullptr;
};

TEST_F(OutlineTest, APulseJumpsToTheSecondColourAndFadesBack) {
  auto& outline = Outlined(2);
  outline.gameObject().SendMessage("Pulse");
  Frames(1);
  // After one frame the fade has used 1/180 of its three seconds, so red is still about 0.994.
  EXPECT_GT(Shown().r, 0.99f);
  Frames(89);  // 1.5 s of 3
  // Frame 90 is half of the three seconds, so the colour is halfway back. The 100 frames after it
  // pass the end at frame 180.
  EXPECT_NEAR(Shown().r, 0.5f, 0.02f);
  Frames(100);
  EXPECT_NEAR(Shown().r, 0.0f, 1e-3f);
  EXPECT_TRUE(renderer->hasOwnMaterial());  // other users of the material keep their outline
  EXPECT_EQ(Material::Load("Materials/tap_outline")->GetColor("_OutlineColor"), Color::black());
}

TEST_F(OutlineTest, AtLevelOneOrBelowAPulseLeavesTheColour) {
  auto& outline = Outlined(1);
  outline.Pulse();
  Frames(10);
  EXPECT_EQ(Shown(), Color::black());
  // Level 1 is the highest at which a pulse is ignored; the test above shows one at level 2. No
  // copy of the material is made either, so the renderer goes on sharing it.
  EXPECT_FALSE(renderer->hasOwnMaterial());
}

TEST_F(OutlineTest, ResetEndsAFlash) {
  auto& outline = Outlined(3);
  outline.Pulse();
  Frames(5);
  outline.Reset();
  EXPECT_EQ(outline.timer, 0);
  EXPECT_EQ(Shown(), outline.colora);
  // Without the cleared timer, the fade would carry on in these frames and bring the second colour
  // back.
  Frames(5);
  EXPECT_EQ(Shown(), outline.colora);
}

TEST_F(OutlineTest, FindRendererLooksUpItsHouseASecondAfterStartAndOnInit) {
  QualitySettings::SetQualityLevel(3);
  GameObject& o = GameObject::Create("HomeOutline");
  auto& outline = o.AddComponent<OutlineCMFindRenderer>();
  outline.rendererObjectName = "House";
  test::LogCapture log;
  // Half a second is before the lookup. The 40 frames after it pass the one-second mark, where the
  // search finds no house and logs that once-missed renderer by the outline's own object name.
  Frames(30);
  EXPECT_FALSE(outline.objectRenderer);
  Frames(40);
  EXPECT_FALSE(outline.objectRenderer);
  EXPECT_TRUE(log.Contains("No renderer found for HomeOutline"));
  GameObject& house = GameObject::Create("House");
  auto& r = house.AddComponent<ModelRenderer>();
  // The timed lookup has already failed, so a house that appears later is found by calling Init,
  // which searches at once without waiting for a frame.
  outline.Init();
  EXPECT_EQ(outline.objectRenderer.get(), &r);
}

// ---- forwarding ------------------------------------------------------------------

TEST_F(AvatarWalkingTest, AForwarderPassesTheActivationToItsTargetOrItsParent) {
  GameObject& parent = Prop("Sauna", {0, 0, 10});
  GameObject& door = GameObject::Create("Door");
  door.transform().SetParent(&parent.transform());
  // No target is set on the door, so its activation goes to the parent. The sign has one and
  // passes it there instead.
  door.AddComponent<ActivationForwarder>();
  GameObject& sign = GameObject::Create("Sign");
  GameObject& portal = Prop("Portal", {0, 0, -10});
  sign.AddComponent<ActivationForwarder>().target = portal;
  GameObject& loose = GameObject::Create("Loose");
  loose.AddComponent<ActivationForwarder>();
  PlayerActivation::Send(door);
  PlayerActivation::Send(sign);
  PlayerActivation::Send(loose);  // no parent: nothing happens
  // Exactly one each: the message must be passed on once, and the loose object must not reach
  // either of the others.
  EXPECT_EQ(Activations(parent), 1);
  EXPECT_EQ(Activations(portal), 1);
}

}  // namespace
}  // namespace kelvard
