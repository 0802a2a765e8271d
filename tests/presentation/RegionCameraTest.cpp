/*
 * Checks the region camera's three views, the switching between them and the taps that reach
 * objects in the world, and also the map flight's details. Input is queued on the driver and
 * played by RunQueued, after which the tests read the positions and momentum that the views
 * expose. The expected distances rest on the headless step of 1/60 s. The controller keeps one
 * view enabled at a time and sets the game state to match, so tests change the view through it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

#include "career/Region.h"
#include "core/Game.h"
#include "platform/engine/Camera.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "presentation/CameraController.h"
#include "presentation/MapFlyThrough.h"
#include "PresentationTestSupport.h"
#include "support/InputDriver.h"

namespace kelvard::test {
namespace {

using platform::GameObject;
using platform::Vector2;
using platform::Vector3;

// Writes down the activations its object receives.
class ActivationLog : public platform::Component {
 public:
  // Listens by message name, the way the game's own objects are activated, and ignores the
  // payload.
  ActivationLog() {
    RegisterMessage("OnPlayerActivate", [this](const std::any&) { ++count; });
  }
  int count = 0;
};

class RegionCameraTest : public PresentationTest {
 protected:
  RegionCameraTest() : input(engine.engine()) {
    // Set before the controller is added, because the region decides the view in which the camera
    // starts. It is a static, so the destructor sets it back.
    Region::current = RegionId::Home;
    GameObject& rig = GameObject::Create("RegionCamera");
    rig.tag = "MainCamera";
    rig.transform().SetPosition({0, 10, 0});
    rig.AddComponent<platform::Camera>();
    topView = &rig.AddComponent<CameraTopView>();
    // Wide enough that the pans in these tests don't reach the border, where the position would be
    // held.
    topView->minPos = {-100, -100};
    topView->maxPos = {100, 100};
    follow = &rig.AddComponent<CameraFollowCharacter>();
    zoom = &rig.AddComponent<CameraCharacterZoom>();
    controller = &rig.AddComponent<CameraController>();
    figure = &GameObject::Create("Figure");
    // Lets the components start, so that the controller has chosen its view before the test body
    // begins.
    Frames(2);
  }
  ~RegionCameraTest() override { Region::current = RegionId::Home; }

  InputDriver input;
  CameraTopView* topView = nullptr;
  CameraFollowCharacter* follow = nullptr;
  CameraCharacterZoom* zoom = nullptr;
  CameraController* controller = nullptr;
  GameObject* figure = nullptr;
};

TEST_F(RegionCameraTest, AtHomeTheCameraStartsInTheTopViewInPlay) {
  EXPECT_EQ(controller->mode, CameraController::Mode::TopView);
  EXPECT_TRUE(topView->enabled());
  EXPECT_FALSE(follow->enabled());
  EXPECT_FALSE(zoom->enabled());
  EXPECT_EQ(Game::Instance()->State(), Gamestate::Play);
}

TEST_F(RegionCameraTest, ZoomAndUnZoomReturnToTheModeBefore) {
  controller->Zoom(figure);
  EXPECT_EQ(controller->mode, CameraController::Mode::CharacterZoom);
  EXPECT_TRUE(zoom->enabled());
  EXPECT_FALSE(topView->enabled());
  // The close-up takes the game out of play, and UnZoom has to bring it back along with the view.
  EXPECT_EQ(Game::Instance()->State(), Gamestate::Uninteractive);
  controller->UnZoom();
  EXPECT_EQ(controller->mode, CameraController::Mode::TopView);

  controller->Follow(*figure);
  // Without a target the close-up takes the character being followed.
  controller->Zoom(nullptr);
  EXPECT_EQ(zoom->target.get(), figure);
  controller->UnZoom();
  EXPECT_EQ(controller->mode, CameraController::Mode::CharacterFollow);
  EXPECT_EQ(follow->target.get(), figure);
  EXPECT_EQ(Game::Instance()->State(), Gamestate::Play);
  // Zoom from the close-up itself: back to the top view.
  controller->Zoom(figure);
  controller->Zoom(figure);
  // The mode to return to must not be the close-up itself, or UnZoom would never leave it. The
  // second Zoom therefore falls back to the top view.
  controller->UnZoom();
  EXPECT_EQ(controller->mode, CameraController::Mode::TopView);
}

TEST_F(RegionCameraTest, TopViewTiltsWithItsHeight) {
  struct Case {
    float height;
    float pitch;
  };
  // The pitch rises evenly from 45 degrees at height 5 to 75 at height 20, which is 2 degrees per
  // unit. Height 12.5 lies halfway, at 60.
  for (const Case c : {Case{5, 45}, Case{12.5f, 60}, Case{20, 75}}) {
    topView->currentHeight = c.height;
    Frames(1);
    EXPECT_NEAR(topView->transform().eulerAngles().x, c.pitch, 0.05f) << c.height;
  }
}

TEST_F(RegionCameraTest, ADragOf100PixelsAtHeight10PansByFourAndAHalfUnits) {
  const float x = topView->position.x;
  input.Press({400, 300});
  // Four samples of 25 pixels make up the 100. At height 10 a pixel is worth 0.045 units, so each
  // sample moves the camera by 1.125.
  for (int i = 1; i <= 4; ++i) {
    engine.engine().QueueInput([i](platform::InputState& in) {
      in.mousePosition = {400.0f + 25.0f * static_cast<float>(i), 300, 0};
      in.mouseHeld[0] = true;
    });
  }
  input.RunQueued();
  // The camera moves against the drag, so the ground seems to follow the finger.
  EXPECT_NEAR(topView->position.x, x - 4.5f, 1e-3f);
}

TEST_F(RegionCameraTest, HoldingStillLeavesNoGlideAndAFlickGlidesThenStops) {
  input.Hold({400, 300}, 5);
  input.RunQueued();
  EXPECT_EQ(topView->momentum, Vector3{});

  input.Drag({400, 300}, {600, 300}, 4);
  input.RunQueued();
  EXPECT_GT(topView->momentum.x, 0.0f);
  const float afterFlick = topView->position.x;
  Frames(2);
  // Momentum points along the drag and the position moves against it, so x goes on falling after
  // the release.
  EXPECT_LT(topView->position.x, afterFlick);
  Frames(120);
  // After two seconds the momentum must be exactly zero, not merely small, so the camera comes to
  // a real rest.
  EXPECT_EQ(topView->momentum, Vector3{});
}

TEST_F(RegionCameraTest, DragSamplesWithoutElapsedTimeAreSkipped) {
  // A step of zero makes frames pass without time. A drag speed is distance over time, and
  // dividing by zero here would put infinite values into the momentum. The step is set back before
  // the checks.
  engine.backend().SetStep(0.0f);
  input.Drag({400, 300}, {500, 300}, 3);
  input.RunQueued();
  engine.backend().SetStep(1.0f / 60.0f);
  for (const Vector3& v : topView->touchMemory) {
    EXPECT_TRUE(std::isfinite(v.x)) << "a velocity over no time";
  }
  EXPECT_TRUE(std::isfinite(topView->momentum.x));
}

TEST_F(RegionCameraTest, PinchingApartRaisesTheCameraAndKeypadMinusLowersIt) {
  topView->currentHeight = 10;
  // The touches go from 200 to 300 pixels apart, and a wider pinch raises the camera.
  input.TwoTouches({500, 300}, {700, 300}, {450, 300}, {750, 300}, 3);
  input.RunQueued();
  EXPECT_GT(topView->currentHeight, 10.0f);
  const float raised = topView->currentHeight;
  input.Key(platform::KeyCode::KeypadMinus, 10);
  input.RunQueued();
  EXPECT_LT(topView->currentHeight, raised);
}

// Puts the camera at a fixed place with its objects in plain view and drives the tap handling
// alone, so panning can't shift the points that are tapped.
class TopViewTapTest : public RegionCameraTest {
 protected:
  TopViewTapTest() {
    GameObject& camera = *GameObject::Find("RegionCamera");
    camera.transform().SetPosition({0, 0, -10});
    camera.transform().SetRotation({});
    // A disabled view gets no updates of its own, so the hook below calls HandleTaps once after
    // each update.
    topView->SetEnabled(false);  // hold the camera still; taps only
    GameObject& prop = GameObject::Create("Sauna");
    prop.AddComponent<platform::BoxCollider>().size = {2, 2, 2};
    activations = &prop.AddComponent<ActivationLog>();
    // A tap on the body's child collider activates the body's object.
    GameObject& boat = GameObject::Create("Boat");
    boat.transform().SetPosition({4, 0, 0});
    // Kinematic, so the boat stays where the tap points were worked out.
    boat.AddComponent<platform::Rigidbody>().isKinematic = true;
    boatLog = &boat.AddComponent<ActivationLog>();
    GameObject& hull = GameObject::Create("Hull");
    hull.transform().SetParent(&boat.transform(), false);
    hull.AddComponent<platform::BoxCollider>().size = {2, 2, 2};
    hullLog = &hull.AddComponent<ActivationLog>();
    hook = engine.engine().AddPhaseHook(platform::Engine::Phase::AfterUpdate, [this] { topView->HandleTaps(); });
    Frames(1);
  }
  // The hook holds this fixture's pointer and must be removed before the fixture goes away.
  ~TopViewTapTest() override { engine.engine().RemovePhaseHook(hook); }
  // Works out the point from where the object is now, so it has to be called while the object
  // still exists.
  Vector2 At(const char* name) {
    if (std::string_view(name) == "Hull") return InputDriver::ScreenPointOf(hullLog->gameObject());
    return InputDriver::ScreenPointOf(*GameObject::Find(name));
  }

  ActivationLog* activations = nullptr;
  ActivationLog* boatLog = nullptr;
  ActivationLog* hullLog = nullptr;
  int hook = 0;
};

TEST_F(TopViewTapTest, AShortTapActivatesAndALongPressOrAReleaseElsewhereDoesNot) {
  input.Tap(At("Sauna"));
  input.RunQueued();
  EXPECT_EQ(activations->count, 1);
  input.Hold(At("Sauna"), 40);  // two thirds of a second
  input.RunQueued();
  EXPECT_EQ(activations->count, 1);
  input.Press(At("Sauna"));
  // Pressed on one object and released on another: neither of them may be activated.
  input.Release(At("Hull"));
  input.RunQueued();
  EXPECT_EQ(activations->count, 1);
  EXPECT_EQ(boatLog->count, 0);
}

TEST_F(TopViewTapTest, ATapOnABodysColliderActivatesTheBodysObject) {
  input.Tap(At("Hull"));
  input.RunQueued();
  EXPECT_EQ(boatLog->count, 1);
  EXPECT_EQ(hullLog->count, 0);
}

TEST_F(TopViewTapTest, AColliderDestroyedDuringThePressActivatesNothing) {
  // Taken before the object is destroyed, so that the release lands on the same point as the
  // press.
  const Vector2 sauna = At("Sauna");
  input.Press(sauna);
  input.RunQueued();
  GameObject::Destroy(activations->gameObject());
  Frames(1);
  input.Release(sauna);
  input.RunQueued();
  // The view still refers to the pressed collider when it is destroyed, and that reference must
  // read as empty instead of pointing at the dead collider.
  EXPECT_FALSE(topView->touchCol);
}

TEST_F(RegionCameraTest, TheFollowViewNeverLagsMoreThanItsLimit) {
  controller->Follow(*figure);
  figure->transform().SetPosition({80, 0, 0});
  Frames(1);
  const Vector3 goal = Vector3{80, 0, 0} + follow->offset;
  // The jump of 80 units leaves the camera further behind than the limit of 50, so it is pulled up
  // to exactly that distance in one frame.
  EXPECT_NEAR(Vector3::Distance(follow->transform().position(), goal), 50.0f, 0.01f);
  Frames(1);
  // Inside the limit the camera closes in at 15 units a second, a quarter of a unit per frame,
  // which leaves 49.75.
  EXPECT_NEAR(Vector3::Distance(follow->transform().position(), goal), 50.0f - 15.0f / 60.0f, 0.01f);
}

TEST_F(RegionCameraTest, TheCloseUpCirclesTheCharacter) {
  figure->transform().SetPosition({3, 0, 3});
  controller->Zoom(figure);
  // At angle zero the goal lies 2 units from the figure along z, at 3 + 2 = 5, and 2.5 units up.
  const Vector3 goal = zoom->GoalAt(0.0f);
  EXPECT_NEAR(goal.x, 3.0f, 1e-4f);
  EXPECT_NEAR(goal.z, 5.0f, 1e-4f);
  EXPECT_NEAR(goal.y, 2.5f, 1e-4f);
  const Vector3 before = zoom->transform().position();
  Frames(1);
  // The camera travels towards its goal at 1 unit a second and does not jump there.
  EXPECT_NEAR(Vector3::Distance(before, zoom->transform().position()), 1.0f / 60.0f, 1e-3f);
}

TEST_F(PresentationTest, MapFlightShowsOneDetailAtATime) {
  GameObject& flight = GameObject::Create("Flight");
  auto& fly = flight.AddComponent<MapFlyThrough>();
  GameObject& a = GameObject::Create("A");
  GameObject& b = GameObject::Create("B");
  b.SetActive(false);
  fly.details = {&a, &b};
  fly.SetDetail(0);
  // Sent by name with the index as an int inside std::any, as an animation event would do it. It
  // must have the same effect as the direct call.
  flight.SendMessage("SetDetail", std::any(1));
  EXPECT_EQ(fly.selected.get(), &b);
  EXPECT_TRUE(b.activeSelf());
  EXPECT_FALSE(a.activeSelf());
  // An index past either end is ignored, so the detail shown last stays selected.
  fly.SetDetail(5);
  fly.SetDetail(-1);
  EXPECT_EQ(fly.selected.get(), &b);
}

}  // namespace
}  // namespace kelvard::test
