/*
 * Checks where the fight camera stands and looks: on its tour in the intro, following the fighters
 * in play, and held in place afterwards. Tests set Combat::state and the fighters' positions or
 * flags, run frames at 60 a second, and read the camera's transform and working values.
 * ClampOutside is also tested by itself with plain bodies, and the running camera must keep the
 * same limits. Camera movement is gradual, so the tests of a resting position first run enough
 * frames for it to settle.
 */
#include <gtest/gtest.h>

#include <array>

#include "WarriorTestSupport.h"
#include "combat/CombatCamera.h"
#include "platform/engine/Camera.h"

namespace kelvard::test {
namespace {

class FightCameraTest : public FightTest {
 protected:
  void SetUp() override {
    FightTest::SetUp();
    MakePair(2.0f);
    platform::GameObject& object = platform::GameObject::Create("Main Camera");
    object.tag = "MainCamera";
    object.AddComponent<platform::Camera>();
    camera = &object.AddComponent<CombatCamera>();
    camera->warriorOne = one;
    camera->warriorTwo = two;
    // A place far from where the camera would go, so a camera that has not moved is easy to
    // recognise.
    object.transform().SetPosition({10, 10, 10});
  }
  // Camera frames only: the fighters stand still.
  void Run(int frames) { engine.RunFrames(frames); }

  CombatCamera* camera = nullptr;
};

using Bounds = CombatCamera::FighterBounds;
// Taken from the camera class, so the expected positions follow if the clearances change.
constexpr float kGround = CombatCamera::kGroundClearance;
constexpr float kAside = CombatCamera::kFighterClearance;

// How far p is from leaving a body (positive: inside by that much).
float Inside(platform::Vector3 p, const Bounds& body) {
  // A body is an upright cylinder widened by the clearance at the sides, above and below. At half
  // height and 0.1 from the axis of a body of radius 0.35, the result is 0.25 plus the clearance.
  // The 0.0001 taken off lets a camera resting exactly on the surface count as outside.
  const float top = body.feet.y + body.height + kAside;
  if (p.y >= top - 1e-4f || p.y <= body.feet.y - kAside) return 0.0f;
  const float distance = platform::Vector2{p.x - body.feet.x, p.z - body.feet.z}.magnitude();
  return std::max(body.radius + kAside - distance - 1e-4f, 0.0f);
}

TEST(FightCameraClamp, KeepsTheCameraAboveTheGroundAndOutOfEveryBody) {
  const Bounds player{{0, 0, 0}, 0.35f, 1.8f};
  const Bounds opponent{{0, 0, 1.5f}, 0.35f, 1.8f};
  // Its feet are at -12, far below the ground at 0. Lifting the camera to the ground already takes
  // it clear of this body, so no sideways push is expected.
  const Bounds fallen{{0, -12, 4}, 0.35f, 1.8f};
  // The shorter way out is expected: sideways at half height, upwards near the top of the head. On
  // the axis there is no direction to push in, and the camera goes towards positive x.
  struct Case {
    const char* what;
    platform::Vector3 position;
    std::vector<Bounds> bodies;
    platform::Vector3 expected;
  } const cases[] = {
      {"free: unchanged", {5, 3, 0}, {player, opponent}, {5, 3, 0}},
      {"under the sand: lifted", {5, -4.9f, 0}, {player}, {5, kGround, 0}},
      {"just over the sand: lifted to the clearance", {5, 0.1f, 0}, {}, {5, kGround, 0}},
      {"beside a body: pushed out sideways at the same height", {0.5f, 1.0f, 0}, {player},
       {0.35f + kAside, 1.0f, 0}},
      {"on a body's axis: pushed out to one side", {0, 1.0f, 0}, {player}, {0.35f + kAside, 1.0f, 0}},
      {"just under the top of a head: lifted over it", {0.1f, 2.3f, 0}, {player}, {0.1f, 1.8f + kAside, 0}},
      {"a fighter fallen below: the camera stays on the ground above", {0, -11, 4}, {fallen}, {0, kGround, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const platform::Vector3 got = CombatCamera::ClampOutside(c.position, 0.0f, c.bodies);
    EXPECT_NEAR(got.x, c.expected.x, 1e-4f);
    EXPECT_NEAR(got.y, c.expected.y, 1e-4f);
    EXPECT_NEAR(got.z, c.expected.z, 1e-4f);
  }
  // Between two fighters standing close, pushed out of one and not into the other.
  const std::array<Bounds, 2> close{player, opponent};
  // The bodies are 1.5 apart, and the three points lie near the player, midway and near the
  // opponent. A push straight away from one body could end in the other, so both are checked after
  // it.
  for (const float z : {0.3f, 0.75f, 1.2f}) {
    SCOPED_TRACE(z);
    const platform::Vector3 got = CombatCamera::ClampOutside({0.1f, 1.0f, z}, 0.0f, close);
    EXPECT_EQ(Inside(got, player), 0.0f);
    EXPECT_EQ(Inside(got, opponent), 0.0f);
    EXPECT_GE(got.y, kGround);
  }
}

TEST_F(FightCameraTest, TheIntroTourNeverEntersAFighterOrTheGround) {
  Combat::state = Gamestate::Intro;
  // 24 seconds at 60 frames a second is one full round of the tour, so no part of the path goes
  // unchecked.
  for (int frame = 0; frame < 24 * 60; ++frame) {
    Run(1);
    const platform::Vector3 at = camera->transform().position();
    ASSERT_GE(at.y, kGround - 1e-4f) << "frame " << frame;
    for (const Warrior* fighter : {one, two}) {
      const Bounds body{fighter->transform().position(), 0.35f, 1.8f};
      ASSERT_EQ(Inside(at, body), 0.0f) << fighter->gameObject().name << " at frame " << frame << " t "
                                        << camera->timer;
    }
  }
}

TEST_F(FightCameraTest, FollowingAFighterWhoFellOffTheEdgeTheCameraStaysAboveTheFloor) {
  Combat::state = Gamestate::Play;
  Run(1);
  // The opponent drops past the floor's edge, far below the sand.
  two->transform().SetPosition({0, -14, 31});
  for (int frame = 0; frame < 300; ++frame) {
    Run(1);
    ASSERT_GE(camera->transform().position().y, kGround - 1e-4f) << "frame " << frame;
  }
  EXPECT_GT(camera->transform().position().z, 10.0f) << "it still follows them";
}

TEST_F(FightCameraTest, AfterTheFightTheCameraIsStillKeptOutOfTheGround) {
  Combat::state = Gamestate::Over;
  camera->transform().SetPosition({4, -3, 4});
  // The camera is no longer steered in this state, but the clamp still runs: it lifts the height
  // and leaves x as it was.
  Run(1);
  EXPECT_NEAR(camera->transform().position().y, kGround, 1e-4f);
  EXPECT_EQ(camera->transform().position().x, 4.0f);
}

TEST_F(FightCameraTest, ZoomGoesFromFourCloseToSixFarApart) {
  // Up to 8 the zoom is 4 and from 28 it is 6, rising by 0.1 for each unit between: 18 gives 4 +
  // 10 * 0.1 = 5.
  EXPECT_FLOAT_EQ(camera->Zoom(0.0f), 4.0f);
  EXPECT_FLOAT_EQ(camera->Zoom(8.0f), 4.0f);
  EXPECT_FLOAT_EQ(camera->Zoom(18.0f), 5.0f);
  EXPECT_FLOAT_EQ(camera->Zoom(28.0f), 6.0f);
  EXPECT_FLOAT_EQ(camera->Zoom(100.0f), 6.0f);
}

TEST_F(FightCameraTest, WithNobodyLosingTheFocusSettlesHalfway) {
  Run(1);
  EXPECT_LT(camera->distanceX, 0.75f);
  Run(60);
  EXPECT_NEAR(camera->distanceX, 0.5f, 1e-4f) << "0.5 a second from 0.75 takes half a second";
}

TEST_F(FightCameraTest, CloseFightersAreWatchedFromFourToTheRightAndFourAbove) {
  // Four seconds, for the gradual movement to come to rest before positions are compared.
  Run(240);
  const platform::Vector3 focus = camera->focusPos;
  const platform::Vector3 position = camera->transform().position();
  const platform::Vector3 right = one->transform().right();
  EXPECT_NEAR(position.x, focus.x + right.x * 4.0f, 1e-3f);
  EXPECT_NEAR(position.z, focus.z + right.z * 4.0f, 1e-3f);
  EXPECT_NEAR(position.y, focus.y + 4.0f, 1e-3f);
  EXPECT_NEAR(focus.y, one->transform().position().y + 1.0f, 1e-3f);
}

TEST_F(FightCameraTest, FarApartTheCameraStandsSixAsideAndBaseHeightAbove) {
  two->transform().SetPosition({0, 0, 8});
  Run(240);
  const platform::Vector3 focus = camera->focusPos;
  const platform::Vector3 position = camera->transform().position();
  EXPECT_NEAR(position.y, focus.y + 4.8f, 1e-3f);
  // Six aside and 4.8 up make a straight distance of the root of 59.04, about 7.68. Using the
  // distance leaves the side the camera stands on out of this check.
  EXPECT_NEAR((position - focus).magnitude(), std::sqrt(36.0f + 4.8f * 4.8f), 1e-2f);
}

TEST_F(FightCameraTest, TheLoserIsFramed) {
  one->SetLosing(true);
  // Small values lean towards the first fighter, large ones towards the second. At 0.5 a second,
  // going from 0.75 to 0.2 takes 1.1 seconds and from 0.2 to 0.8 takes 1.2, so two seconds are
  // enough.
  Run(120);
  EXPECT_NEAR(camera->distanceX, 0.2f, 1e-4f);
  one->SetLosing(false);
  two->SetLosing(true);
  Run(120);
  EXPECT_NEAR(camera->distanceX, 0.8f, 1e-4f);
}

TEST_F(FightCameraTest, SwayIsCappedAndDecays) {
  camera->Sway(100.0f);
  EXPECT_FLOAT_EQ(camera->sway, 1.0f);
  camera->Sway(500.0f);
  EXPECT_FLOAT_EQ(camera->sway, 1.0f);
  Run(60);
  // One second takes 0.15 off, and the second push above did not add to the capped value.
  EXPECT_NEAR(camera->sway, 1.0f - 0.15f, 1e-3f);
}

TEST_F(FightCameraTest, TheShakeMessageShakesAndTheShakeFades) {
  camera->gameObject().SendMessage("Shake", 0.5f);
  EXPECT_FLOAT_EQ(camera->shakeAmount, 0.5f);
  Run(12);
  // 12 frames are 0.2 seconds, and at 1.25 a second the shake falls from 0.5 to 0.25.
  EXPECT_NEAR(camera->shakeAmount, 0.5f - 1.25f * 0.2f, 1e-3f);
  EXPECT_NE(camera->shakePos, platform::Vector3::zero());
  Run(30);
  // The shake is used up after 0.4 seconds. The last step may carry it a little below zero, but
  // the offset must be exactly zero or the camera would stay displaced.
  EXPECT_LE(camera->shakeAmount, 0.0f);
  EXPECT_EQ(camera->shakePos, platform::Vector3::zero());
}

TEST_F(FightCameraTest, APauseFreezesTheCamera) {
  Run(5);
  Game::SetIsPaused(true);
  // Without a real pause the comparison below would say nothing about pausing, so the test stops
  // here.
  if (!Game::IsPaused()) GTEST_FAIL() << "the test scene refuses pausing";
  // A shake would normally move the camera at once, which makes standing still a stronger check.
  camera->Shake(1.0f);
  const platform::Vector3 before = camera->transform().position();
  Run(30);
  EXPECT_EQ(camera->transform().position(), before);
  // The pause is a static flag of the game, so it is taken back for whatever runs next.
  Game::SetIsPaused(false);
}

TEST_F(FightCameraTest, TheIntroTourStartsAtTheOpponentAndLoops) {
  Combat::state = Gamestate::Intro;
  Run(1);
  const platform::Vector3 target = two->transform().position() + platform::Vector3::up() * 2.0f;
  EXPECT_EQ(camera->targetPos, target);
  const float t = camera->timer;
  // The camera starts two units in front of the opponent, looking at a point two above its feet.
  // At t = 1/60 the height offset is 0.3 * (1/60 - 1), about -0.295, so it begins slightly below
  // that point and then rises and draws back.
  const platform::Vector3 expected = target + two->transform().forward() * (2.0f * (1.0f + 0.2f * t)) +
                                     platform::Vector3::up() * (0.3f * (t - 1.0f));
  const platform::Vector3 at = camera->transform().position();
  EXPECT_NEAR(at.x, expected.x, 1e-3f);
  EXPECT_NEAR(at.y, expected.y, 1e-3f);
  EXPECT_NEAR(at.z, expected.z, 1e-3f);
  // With the first frame this makes 1446 frames, or 24.1 seconds, so the timer should have wrapped
  // to about 0.1.
  Run(24 * 60 + 5);
  EXPECT_LT(camera->timer, 1.0f) << "the tour starts over after 24 s";
}

TEST_F(FightCameraTest, OutsideIntroAndPlayTheCameraStays) {
  Combat::state = Gamestate::Over;
  Run(2);
  EXPECT_EQ(camera->transform().position(), (platform::Vector3{10, 10, 10}));
}

}  // namespace
}  // namespace kelvard::test
