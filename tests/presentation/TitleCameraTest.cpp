// The title camera's tour of viewpoints.

#include <gtest/gtest.h>

#include "PresentationTestSupport.h"
#include "platform/anim/Animation.h"
#include "platform/anim/AnimationClip.h"
#include "platform/engine/Camera.h"
#include "platform/engine/QualitySettings.h"
#include "platform/engine/Random.h"
#include "presentation/CameraHighlightPosition.h"
#include "presentation/MainMenuCamera.h"

namespace kelvard {
namespace {

using namespace platform;
using Type = CameraHighlightPosition::CameraType;

// Notes which viewpoint the tour arrives at and leaves.
class Watcher : public Component {
 public:
  // The tour reaches a viewpoint by message, so a second component on the same object can count
  // visits without changing the viewpoint.
  Watcher() {
    RegisterMessage("ActivatePosition", [this](const std::any&) { ++arrived; });
    RegisterMessage("DeactivatePosition", [this](const std::any&) { ++left; });
  }
  int arrived = 0;
  int left = 0;
};

class TitleCameraTest : public test::PresentationTest {
 protected:
  // Tests fill in positions and firstPosition after this returns and before the next frame,
  // because the tour starts with that frame.
  MainMenuCamera& Tour(bool randomize = false) {
    GameObject& o = GameObject::Create("Main Camera");
    o.tag = "MainCamera";
    o.AddComponent<Camera>();
    auto& tour = o.AddComponent<MainMenuCamera>();
    tour.randomize = randomize;
    return tour;
  }
  // The time is in seconds, so a viewpoint with 1 is shown for about 60 frames.
  CameraHighlightPosition& Point(const std::string& name, Type type = Type::Rotate, float time = 10) {
    GameObject& o = GameObject::Create(name);
    o.AddComponent<Watcher>();
    auto& p = o.AddComponent<CameraHighlightPosition>();
    p.type = type;
    p.time = time;
    return p;
  }
  static int Arrived(const CameraHighlightPosition& p) { return p.GetComponent<Watcher>()->arrived; }
};

TEST_F(TitleCameraTest, InstanceIsSetWhileEnabledOnly) {
  auto& tour = Tour();
  EXPECT_EQ(MainMenuCamera::Instance(), &tour);
  tour.SetEnabled(false);
  EXPECT_EQ(MainMenuCamera::Instance(), nullptr);
  tour.SetEnabled(true);
  EXPECT_EQ(MainMenuCamera::Instance(), &tour);
}

TEST_F(TitleCameraTest, TheFirstViewpointOpensTheTourThenTakesItsTurnAtTheEnd) {
  // A level above the lowest, as the first viewpoint is left out at level 0.
  QualitySettings::SetQualityLevel(2);
  auto& tour = Tour();
  auto& a = Point("A", Type::Rotate, 1);
  auto& b = Point("B", Type::Rotate, 1);
  auto& first = Point("First", Type::Rotate, 1);
  // A is listed by hand, B joins by registering itself, and First goes to the end once it has
  // opened the tour. The order is then A, B, First.
  tour.positions = {MainMenuCamera::Position(a)};
  tour.firstPosition = first;
  Frames(1);  // b registers itself at its start
  EXPECT_EQ(tour.current.get(), &first);
  EXPECT_EQ(Arrived(first), 1);
  ASSERT_EQ(tour.tour().size(), 3u);
  EXPECT_EQ(tour.tour().back().get(), &first);
  // Seventy frames are a little more than one viewpoint's second, so each wait moves the tour on
  // by one. The surplus adds up to about 30 frames after three waits, still inside the stop that
  // is checked.
  Frames(70);
  EXPECT_EQ(tour.current.get(), &a);
  Frames(70);
  EXPECT_EQ(tour.current.get(), &b);
  Frames(70);
  EXPECT_EQ(tour.current.get(), &first);
  EXPECT_EQ(first.GetComponent<Watcher>()->left, 1);
}

TEST_F(TitleCameraTest, AtTheLowestLevelTheFirstViewpointIsNeverShown) {
  QualitySettings::SetQualityLevel(0);
  auto& tour = Tour();
  auto& a = Point("A", Type::Rotate, 1);
  auto& first = Point("First", Type::Rotate, 1);
  tour.positions = {MainMenuCamera::Position(a)};
  tour.firstPosition = first;
  // Over three seconds, enough for A with its single second to come round at least twice.
  Frames(200);
  EXPECT_EQ(Arrived(first), 0);
  EXPECT_GE(Arrived(a), 2);
}

TEST_F(TitleCameraTest, ARotateViewpointCirclesAtItsDistanceAndHeightForItsTime) {
  auto& tour = Tour();
  auto& p = Point("P");
  p.transform().localPosition = {5, 0, 5};
  tour.positions = {MainMenuCamera::Position(p)};
  Frames(2);
  const Vector3 offset = tour.transform().position() - p.transform().position();
  // The viewpoint's default settings put the camera 10 above it and 30 away. The 30 is measured on
  // the ground plane, so height is checked on its own.
  EXPECT_NEAR(offset.y, 10, 1e-3);
  EXPECT_NEAR(std::sqrt(offset.x * offset.x + offset.z * offset.z), 30, 1e-3);
  EXPECT_NEAR(tour.GetComponent<Camera>()->farClipPlane, 50, 1e-6);
  // Together with the two frames above this makes 600, the full ten seconds, and the first visit
  // must still be running. Three more frames carry it over.
  Frames(598);  // 10 seconds
  EXPECT_EQ(Arrived(p), 1);
  Frames(3);
  EXPECT_EQ(Arrived(p), 2);  // a tour of one goes round to itself
}

TEST_F(TitleCameraTest, AnAnimationViewpointRidesItsMountUntilTheClipEnds) {
  auto& tour = Tour();
  auto& p = Point("Flight", Type::Animation, 10);
  GameObject& mount = GameObject::Create("Mount");
  auto& anim = mount.AddComponent<Animation>();
  anim.clip = std::make_shared<AnimationClip>("ride", 4.0f, WrapMode::Once);
  p.animationParent = mount;
  auto& after = Point("After", Type::Rotate, 100);
  tour.positions = {MainMenuCamera::Position(p), MainMenuCamera::Position(after)};
  Frames(2);
  EXPECT_EQ(tour.transform().parent(), &mount.transform());
  // The clip's four seconds are shorter than the viewpoint's ten, so the clip decides, with five
  // frames to spare.
  Frames(60 * 4 + 5);
  EXPECT_EQ(tour.current.get(), &after);
  // The camera must be detached on leaving, or it would go on moving with the mount.
  EXPECT_EQ(tour.transform().parent(), nullptr);

  // With a time below the clip's length, the time ends the ride.
  p.time = 1;
  // Waits out the 100 seconds of After, so that the tour is back on the flight with its new time
  // of one second.
  Frames(60 * 100 + 10);
  EXPECT_EQ(tour.current.get(), &p);
  Frames(70);
  EXPECT_EQ(tour.current.get(), &after);
}

TEST_F(TitleCameraTest, ADestroyedViewpointOnShowMovesTheTourOn) {
  auto& tour = Tour();
  auto& a = Point("A");
  auto& b = Point("B");
  tour.positions = {MainMenuCamera::Position(a), MainMenuCamera::Position(b)};
  Frames(2);
  ASSERT_EQ(tour.current.get(), &a);
  // A has most of its ten seconds left, so the change to B within two frames comes from its
  // destruction and not from its time.
  GameObject::Destroy(a.gameObject());
  Frames(2);
  EXPECT_EQ(tour.current.get(), &b);
}

TEST_F(TitleCameraTest, ATourWithoutViewpointsHoldsStillUntilOneRegisters) {
  auto& tour = Tour();
  auto& a = Point("A");
  tour.positions = {MainMenuCamera::Position(a)};
  Frames(2);
  GameObject::Destroy(a.gameObject());
  // Lets the tour notice that its last viewpoint is gone before the resting position is taken.
  Frames(5);
  const Vector3 still = tour.transform().position();
  Frames(5);
  EXPECT_EQ(tour.transform().position(), still);
  EXPECT_FALSE(tour.current);
  auto& late = Point("Late");
  Frames(2);
  EXPECT_EQ(tour.current.get(), &late);
}

TEST_F(TitleCameraTest, ViewpointsJoinTheTourOnceAndRandomPlacesComeFromTheCosmeticStream) {
  Point("Lonely");
  Frames(1);  // no tour yet: nothing happens
  auto& tour = Tour(true);
  auto& first = Point("First");
  tour.firstPosition = first;
  Frames(1);
  // This is a copy of the generator's state, taken before A, B and C join at random places. If the
  // placing drew from the gameplay stream, the next numbers of the copy and of the stream would
  // differ at the end.
  const Random gameplayBefore = Random::Gameplay();
  auto& a = Point("A");
  Point("B");
  Point("C");
  Frames(1);
  // Lonely is not among the four: it registered when there was no tour and is not picked up later.
  EXPECT_EQ(tour.tour().size(), 4u);  // three and, shown first, the first viewpoint
  // Registering again must add nothing, neither for a listed viewpoint nor for the first one.
  MainMenuCamera::RegisterLocation(a);
  MainMenuCamera::RegisterLocation(first);
  EXPECT_EQ(tour.tour().size(), 4u);
  Random after = Random::Gameplay();
  Random before = gameplayBefore;
  EXPECT_EQ(after.Range(0, 1 << 30), before.Range(0, 1 << 30));
}

}  // namespace
}  // namespace kelvard
