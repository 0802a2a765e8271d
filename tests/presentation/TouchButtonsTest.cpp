/*
 * Tests the way from pointer input to menu widgets, then a few layout and text components. Input
 * is queued frame by frame and played by RunQueued; TouchToMouseEvent on the camera finds the
 * object under the pointer and sends it press, held and release messages, which the buttons turn
 * into events. The main fixture sets two box colliders before a camera, so a screen point can hit
 * A, B or neither. The loading flag, the drawing lock, the fight's state and the text table are
 * static, so tests that change them must put them back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/Combat.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ModelRenderer.h"
#include "platform/gui/RectTransform.h"
#include "platform/gui/TextMesh.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "presentation/ButtonHighlight.h"
#include "presentation/DragArea.h"
#include "presentation/FollowTarget.h"
#include "presentation/GenericButton.h"
#include "presentation/KeyboardButton.h"
#include "presentation/Localization.h"
#include "presentation/LoadingScreen.h"
#include "presentation/TopBarPositionManager.h"
#include "presentation/TouchToMouseEvent.h"
#include "presentation/VerticalListController.h"
#include "menus/CharacterMenuDetailsPanel.h"
#include "PresentationTestSupport.h"
#include "support/InputDriver.h"

namespace kelvard::test {
namespace {

using platform::GameObject;
using platform::Vector2;
using platform::Vector3;

// Writes down the touch messages its object receives.
class MessageLog : public platform::Component {
 public:
  MessageLog() {
    for (const char* m : {TouchToMouseEvent::kMouseDown, TouchToMouseEvent::kMouseUpAsButton, TouchToMouseEvent::kMouseUp,
                          TouchToMouseEvent::kMouse}) {
      // The handler copies the pointer m, so it writes down its own message name. The log keeps
      // the order of arrival, which the tests compare as a whole.
      RegisterMessage(m, [this, m](const std::any&) { received.emplace_back(m); });
    }
  }
  std::vector<std::string> received;
};

// A menu camera looking down +z at two 3D buttons, left ("A") and right ("B").
class TouchButtonsTest : public PresentationTest {
 protected:
  TouchButtonsTest() : input(engine.engine()) {
    GameObject& camObject = GameObject::Create("MenuCamera");
    camObject.tag = "MainCamera";
    camObject.transform().SetPosition({0, 0, -10});
    camera = &camObject.AddComponent<platform::Camera>();
    touch = &camObject.AddComponent<TouchToMouseEvent>();
    // The buttons are two wide and six apart, which leaves a clear gap between them for points
    // that hit neither.
    a = &MakeButton("A", {-3, 0, 0});
    b = &MakeButton("B", {3, 0, 0});
    // One frame lets the new components start before a test queues any input.
    Frames(1);
    // The flag is static and stops touches from being handled, so a value left over from elsewhere
    // would silence these tests.
    LoadingScreen::loading = false;
  }
  ~TouchButtonsTest() override { LoadingScreen::loading = false; }

  GameObject& MakeButton(const std::string& name, Vector3 at) {
    GameObject& o = GameObject::Create(name);
    o.transform().SetPosition(at);
    o.AddComponent<platform::BoxCollider>().size = {2, 2, 1};
    o.AddComponent<MessageLog>();
    return o;
  }
  // Returns the log itself and not a copy, so a test can clear it between two phases. The object
  // must carry a MessageLog.
  static std::vector<std::string>& Log(GameObject& o) { return o.GetComponent<MessageLog>()->received; }
  Vector2 At(GameObject& o) const { return InputDriver::ScreenPointOf(o, camera); }
  // A screen point over neither button.
  static Vector2 Empty() { return {640, 700}; }

  InputDriver input;
  platform::Camera* camera = nullptr;
  TouchToMouseEvent* touch = nullptr;
  GameObject* a = nullptr;
  GameObject* b = nullptr;
};

using Messages = std::vector<std::string>;

TEST_F(TouchButtonsTest, TapSendsDownThenUpAsButtonToTheSameObject) {
  input.Tap(At(*a));
  input.RunQueued();
  EXPECT_EQ(Log(*a), (Messages{"OnMouseDownCustom", "OnMouseUpAsButtonCustom"}));
  EXPECT_TRUE(Log(*b).empty());
  // The release hit an object, so isTouched stays set after the tap, while touchCol is cleared
  // because the press is finished.
  EXPECT_TRUE(touch->isTouched);
  EXPECT_FALSE(touch->touchCol);
}

TEST_F(TouchButtonsTest, ReleaseOverAnotherObjectTellsOnlyThePressedOne) {
  input.Press(At(*a));
  // A is told of the release by the plain up message, which does not count as a tap. B never had
  // the press and so hears nothing.
  input.Release(At(*b));
  input.RunQueued();
  EXPECT_EQ(Log(*a), (Messages{"OnMouseDownCustom", "OnMouseUpCustom"}));
  EXPECT_TRUE(Log(*b).empty());
}

TEST_F(TouchButtonsTest, ReleaseOverNothingKeepsThePressForTheNextReleaseOverAnObject) {
  input.Press(At(*a));
  // With no object under the pointer no message goes out, and A stays remembered as the pressed
  // object.
  input.Release(Empty());
  input.RunQueued();
  EXPECT_EQ(Log(*a), (Messages{"OnMouseDownCustom"}));
  EXPECT_FALSE(touch->isTouched);
  // A press over nothing replaces nothing; its release over A ends A's press.
  input.Press(Empty());
  input.Release(At(*a));
  input.RunQueued();
  EXPECT_EQ(Log(*a), (Messages{"OnMouseDownCustom", "OnMouseUpAsButtonCustom"}));
}

TEST_F(TouchButtonsTest, HeldMouseOverAnObjectIsToldEveryFrame) {
  // The press frame sends the down message alone; the three frames after it send one held message
  // apiece, and the release ends the tap.
  input.Hold(At(*b), 3);
  input.RunQueued();
  EXPECT_EQ(Log(*b), (Messages{"OnMouseDownCustom", "OnMouseCustom", "OnMouseCustom", "OnMouseCustom",
                               "OnMouseUpAsButtonCustom"}));
}

TEST_F(TouchButtonsTest, TouchPressAndReleaseWorkLikeTheMouseAndACancelledTouchSendsNothing) {
  const Vector2 p = At(*a);
  auto touchAt = [&](platform::TouchPhase phase) {
    // Each call queues the input of one frame. The function runs later, inside RunQueued, so it
    // takes its values by copy, and it replaces the whole touch list so that no touch from the
    // frame before remains.
    engine.engine().QueueInput([p, phase](platform::InputState& in) {
      platform::Touch t;
      t.position = p;
      t.phase = phase;
      in.touches = {t};
    });
  };
  touchAt(platform::TouchPhase::Began);
  touchAt(platform::TouchPhase::Ended);
  touchAt(platform::TouchPhase::Began);
  touchAt(platform::TouchPhase::Canceled);
  input.RunQueued();
  EXPECT_EQ(Log(*a), (Messages{"OnMouseDownCustom", "OnMouseUpAsButtonCustom", "OnMouseDownCustom"}));
  // Cancelling sends no release and does not clear the press either: the down message is the last
  // one logged and touchCol still holds A.
  EXPECT_TRUE(touch->touchCol);
}

// The desktop's mouse arrives as the mouse and as the first touch at once; a
// phone's finger only as a touch. Only the pointer that is a mouse is "held".
TEST_F(TouchButtonsTest, TheHeldMessageFollowsTheMouseEvenWhenItAlsoComesAsATouch) {
  const Vector2 p = At(*a);
  auto frame = [&](platform::TouchPhase phase, bool mouse) {
    engine.engine().QueueInput([p, phase, mouse](platform::InputState& in) {
      platform::Touch t;
      t.position = p;
      t.phase = phase;
      in.touches = {t};
      in.mousePosition = {p.x, p.y, 0.0f};
      // The three flags follow a real button: held from the first frame up to the release, down in
      // the first frame, up in the last. For a finger all three stay false and the touch is the
      // sole sign of the press.
      in.mouseHeld[0] = mouse && phase != platform::TouchPhase::Ended;
      in.mouseDown[0] = mouse && phase == platform::TouchPhase::Began;
      in.mouseUp[0] = mouse && phase == platform::TouchPhase::Ended;
    });
  };
  for (const bool mouse : {true, false}) {
    SCOPED_TRACE(mouse ? "the desktop's mouse" : "a finger");
    // Both rounds use the same button, so the second must not see the messages of the first.
    Log(*a).clear();
    frame(platform::TouchPhase::Began, mouse);
    frame(platform::TouchPhase::Stationary, mouse);
    frame(platform::TouchPhase::Stationary, mouse);
    frame(platform::TouchPhase::Ended, mouse);
    input.RunQueued();
    // The two stationary frames give two held messages for the mouse. A finger resting just as
    // long gives none, but its tap still counts.
    const Messages held{"OnMouseDownCustom", "OnMouseCustom", "OnMouseCustom", "OnMouseUpAsButtonCustom"};
    const Messages tapped{"OnMouseDownCustom", "OnMouseUpAsButtonCustom"};
    EXPECT_EQ(Log(*a), mouse ? held : tapped);
  }
}

TEST_F(TouchButtonsTest, APressedObjectDestroyedBeforeTheReleaseGetsNothing) {
  input.Press(At(*a));
  input.RunQueued();
  EXPECT_TRUE(touch->touchCol);
  GameObject::Destroy(*a);
  // The frame completes the destruction, after which touchCol reads as empty. The release over B
  // then finds no press to end, and B, which was never pressed, gets nothing.
  Frames(1);
  EXPECT_FALSE(touch->touchCol);
  input.Release(At(*b));
  input.RunQueued();
  EXPECT_TRUE(Log(*b).empty());
}

TEST_F(TouchButtonsTest, LockedDrawingKeepsIsTouchedAndLoadingClearsIt) {
  input.Hold(At(*a), 1);
  input.RunQueued();
  ASSERT_TRUE(touch->isTouched);
  Log(*a).clear();

  // With drawing locked, touches are not handled at all. The tap over nothing would otherwise
  // clear isTouched, so its staying true shows that the handler did not run that far.
  ScreenManager::RenderOnGUI = false;
  input.Tap(Empty());
  input.RunQueued();
  EXPECT_TRUE(touch->isTouched);  // kept from before the lock
  input.Tap(At(*a));
  input.RunQueued();
  EXPECT_TRUE(Log(*a).empty());
  // The fixture's destructor resets the loading flag but not this one, so it has to be restored
  // here.
  ScreenManager::RenderOnGUI = true;

  // Loading blocks the messages too, but unlike the drawing lock it also sets isTouched to false.
  LoadingScreen::loading = true;
  input.Tap(At(*a));
  input.RunQueued();
  EXPECT_FALSE(touch->isTouched);
  EXPECT_TRUE(Log(*a).empty());
}

TEST_F(TouchButtonsTest, CalledManuallyItRunsOnlyWhenItsOwnerAsks) {
  // The frame that plays the press must send nothing, as the component now leaves the input to
  // whoever calls HandleTouch. That call has to come before another frame replaces the input.
  touch->callManually = true;
  input.Press(At(*a));
  input.RunQueued();
  EXPECT_TRUE(Log(*a).empty());
  touch->HandleTouch();  // the press is still this frame's input
  EXPECT_EQ(Log(*a), (Messages{"OnMouseDownCustom"}));
}

TEST_F(TouchButtonsTest, GenericButtonRaisesPressOnTapAndUpOnReleaseElsewhere) {
  auto& button = a->AddComponent<GenericButton>();
  button.message = "open";
  std::vector<std::string> events;
  button.OnButtonPress.Add([&](GenericButton& sender) { events.push_back("press " + sender.gameObject().name); });
  button.OnButtonDown.Add([&](GenericButton&) { events.push_back("down"); });
  button.OnButtonUp.Add([&](GenericButton&) { events.push_back("up"); });
  button.OnButtonSendMessage.Add([&](GenericButton&, const std::string& m) { events.push_back("message " + m); });

  // The tap ends over A, so it gives the press and then, as a message is set, the message event.
  // The second press ends over B and gives up in place of both.
  input.Tap(At(*a));
  input.Press(At(*a));
  input.Release(At(*b));
  input.RunQueued();
  EXPECT_EQ(events, (std::vector<std::string>{"down", "press A", "message open", "down", "up"}));
}

TEST_F(TouchButtonsTest, GenericButtonWithoutMessageOrDisabledRaisesLess) {
  auto& button = a->AddComponent<GenericButton>();
  int presses = 0;
  int messages = 0;
  button.OnButtonPress.Add([&](GenericButton&) { ++presses; });
  button.OnButtonSendMessage.Add([&](GenericButton&, const std::string&) { ++messages; });
  // Without a message text the tap still raises the press event, but no message event.
  input.Tap(At(*a));
  input.RunQueued();
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(messages, 0);

  button.message = "x";
  // The button now has a message but is disabled, so both counters must keep their values from the
  // first tap.
  button.SetEnabled(false);
  input.Tap(At(*a));
  input.RunQueued();
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(messages, 0);
}

// A perk button that extends the tap and still raises the base's events.
class ExtendedButton : public GenericButton {
 public:
  void OnMouseUpAsButtonCustom() override {
    ++ownTaps;
    // The base call raises the button's events. An override that leaves it out would count its own
    // tap, but OnButtonPress would stay silent.
    GenericButton::OnMouseUpAsButtonCustom();
  }
  int ownTaps = 0;
};

TEST_F(TouchButtonsTest, ASpecialButtonExtendsTheTap) {
  auto& button = a->AddComponent<ExtendedButton>();
  int presses = 0;
  button.OnButtonPress.Add([&](GenericButton&) { ++presses; });
  input.Tap(At(*a));
  input.RunQueued();
  EXPECT_EQ(button.ownTaps, 1);
  EXPECT_EQ(presses, 1);
}

TEST_F(TouchButtonsTest, KeyboardButtonRaisesItsKeyAndNoKeyDoesNothing) {
  auto& keyA = a->AddComponent<KeyboardButton>();
  keyA.key = platform::KeyCode::Q;
  // This button is given no key on purpose: its tap must add nothing to the list.
  auto& keyB = b->AddComponent<KeyboardButton>();
  std::vector<platform::KeyCode> pressed;
  keyA.OnPress.Add([&](platform::KeyCode k) { pressed.push_back(k); });
  keyB.OnPress.Add([&](platform::KeyCode k) { pressed.push_back(k); });
  input.Tap(At(*a));
  input.Tap(At(*b));
  input.RunQueued();
  EXPECT_EQ(pressed, (std::vector<platform::KeyCode>{platform::KeyCode::Q}));
}

TEST_F(TouchButtonsTest, HighlightShowsFromThePressUntilThePointerIsLetGo) {
  auto& renderer = a->AddComponent<platform::ModelRenderer>();
  renderer.model = "box";
  renderer.color = {0.5f, 0.5f, 0.5f, 1};
  auto& highlight = a->AddComponent<ButtonHighlight>();
  highlight.highlightMat = ButtonHighlight::Material{{1, 0.8f, 0.2f, 1}, ""};
  highlight.highlightMesh = "sphere";
  // The renderer has its normal look before this frame, because the highlight must be able to
  // bring that look back after the release.
  Frames(1);

  input.Press(At(*a));
  // The button stays held for two more frames, which gives the highlight time to change the
  // renderer.
  input.Wait(2);
  input.RunQueued();
  EXPECT_EQ(renderer.model, "sphere");
  EXPECT_EQ(renderer.color, (platform::Color{1, 0.8f, 0.2f, 1}));
  // Moving off the button while held keeps the pressed look.
  engine.engine().QueueInput([p = Empty()](platform::InputState& in) { in.mousePosition = {p.x, p.y, 0}; });
  input.RunQueued();
  Frames(1);
  EXPECT_EQ(renderer.model, "sphere");
  // Letting go over nothing sends A no release message, so the highlight has to learn from the
  // pointer itself that the press is over.
  input.Release(Empty());
  input.RunQueued();
  Frames(2);
  EXPECT_EQ(renderer.model, "box");
  EXPECT_EQ(renderer.color, (platform::Color{0.5f, 0.5f, 0.5f, 1}));
}

TEST_F(TouchButtonsTest, HighlightAlwaysFollowsTheHeldMouseOverTheButton) {
  auto& renderer = a->AddComponent<platform::ModelRenderer>();
  renderer.model = "box";
  auto& highlight = a->AddComponent<ButtonHighlight>();
  // With this set the look depends on the held pointer being over the button. Moving off, which
  // kept the look in the test before, now ends it although the button is still down.
  highlight.highlightAlways = true;
  highlight.highlightMesh = "sphere";
  Frames(1);
  input.Press(At(*a));
  input.Wait(2);
  input.RunQueued();
  EXPECT_EQ(renderer.model, "sphere");
  // Held, but no longer over the button.
  engine.engine().QueueInput([p = Empty()](platform::InputState& in) { in.mousePosition = {p.x, p.y, 0}; });
  input.RunQueued();
  Frames(1);
  EXPECT_EQ(renderer.model, "box");
}

TEST_F(TouchButtonsTest, HighlightWithoutItsMaterialOrMeshLeavesThatPartAlone) {
  auto& renderer = a->AddComponent<platform::ModelRenderer>();
  renderer.model = "box";
  renderer.color = {0.2f, 0.2f, 0.2f, 1};
  // Neither a material nor a mesh is set, so the highlight has nothing to show and must not write
  // empty values to the renderer.
  a->AddComponent<ButtonHighlight>();
  Frames(1);
  // Hold plays the press, two held frames and the release, so the checks cover both the change to
  // the pressed look and the way back.
  input.Hold(At(*a), 2);
  input.RunQueued();
  EXPECT_EQ(renderer.model, "box");
  EXPECT_EQ(renderer.color, (platform::Color{0.2f, 0.2f, 0.2f, 1}));
}

// ---- the drag area --------------------------------------------------------------------------

class DragAreaTest : public TouchButtonsTest {
 protected:
  DragAreaTest() {
    GameObject& areaObject = GameObject::Create("DragArea");
    areaObject.transform().SetPosition({0, 0, 0});
    areaObject.AddComponent<platform::BoxCollider>().size = {4, 1, 0.2f};
    GameObject& followerObject = GameObject::Create("Scrollbar");
    follower = &followerObject.AddComponent<FollowTarget>();
    area = &areaObject.AddComponent<DragArea>();
    // The follower is assigned before the first frame, because the area sets its target and offset
    // when it starts. The base fixture has already made the camera that drags need.
    area->follower = follower;
    Frames(2);
  }
  // The column's height in the measure that origPos and moveLimit use: it moves between origPos
  // and origPos + moveLimit.
  float ColumnY() const { return area->objectParent->transform().localPosition.y; }

  DragArea* area = nullptr;
  FollowTarget* follower = nullptr;
};

TEST_F(DragAreaTest, StartMakesTheColumnAndSizesTheArea) {
  ASSERT_TRUE(area->objectParent);
  EXPECT_EQ(area->objectParent->name, "objectParent");
  EXPECT_EQ(area->objectParent->transform().parent(), &area->transform());
  auto* body = area->objectParent->GetComponent<platform::Rigidbody>();
  ASSERT_NE(body, nullptr);
  // The column must be able to glide after a fling, so its body is not kinematic; without gravity
  // it does not sink, and the drag slows it down.
  EXPECT_FALSE(body->useGravity);
  EXPECT_FALSE(body->isKinematic);
  EXPECT_FLOAT_EQ(body->drag, 8.0f);
  // Grown from 1 to 10 high with its top edge kept: centre 4.5 lower.
  EXPECT_FLOAT_EQ(area->transform().localScale.y, 10.0f);
  // The area was centred at 0 with its top at 0.5. Ten high with the same top, its centre is 0.5 -
  // 10 / 2 = -4.5.
  EXPECT_FLOAT_EQ(area->origPos, -4.5f);
  EXPECT_FLOAT_EQ(area->moveLimit, 4.0f);
  EXPECT_FLOAT_EQ(follower->offset.y, 4.0f);
  EXPECT_FLOAT_EQ(follower->offset.z, -0.55f);
  EXPECT_EQ(follower->target.get(), area->objectParent.get());
}

TEST_F(DragAreaTest, DraggingUpRaisesTheColumnWithinItsRange) {
  const float start = ColumnY();
  EXPECT_GE(start, area->origPos);
  const Vector2 from = InputDriver::ScreenPointOf(area->gameObject(), camera);
  // Up 60 pixels over the area, held, then a long way up: capped at the top.
  input.Press(from);
  // The new position comes with the button still held, so the move counts as a drag and not as a
  // new press.
  engine.engine().QueueInput([from](platform::InputState& in) {
    in.mousePosition = {from.x, from.y + 60, 0};
    in.mouseHeld[0] = true;
  });
  input.Wait(3);
  input.RunQueued();
  const float raised = ColumnY();
  EXPECT_GT(raised, start);
  // The top of the range is -4.5 + 4 = -0.5. The first drag may not pass it, and the drag of 300
  // pixels further down is long enough to end exactly on it.
  EXPECT_LE(raised, area->origPos + area->moveLimit);
  engine.engine().QueueInput([from](platform::InputState& in) {
    in.mousePosition = {from.x, from.y + 300, 0};
    in.mouseHeld[0] = true;
  });
  input.Wait(3);
  input.RunQueued();
  EXPECT_FLOAT_EQ(ColumnY(), area->origPos + area->moveLimit);
}

TEST_F(DragAreaTest, ADragOffTheAreaStopsMovingTheColumn) {
  const Vector2 from = InputDriver::ScreenPointOf(area->gameObject(), camera);
  input.Press(from);
  input.Wait(2);
  input.RunQueued();
  // Checked first, because the false further down would prove nothing if the pointer had never hit
  // the area.
  ASSERT_TRUE(area->didHitLastFrame);
  engine.engine().QueueInput([](platform::InputState& in) {
    in.mousePosition = {5, 5, 0};  // far left, below the area
    in.mouseHeld[0] = true;
  });
  input.Wait(2);
  input.RunQueued();
  EXPECT_FALSE(area->didHitLastFrame);
  // Read once the pointer has left the area. The button is still held, so a column that moved in
  // the next five frames would be following a drag that has ended.
  const float y = ColumnY();
  Frames(5);
  EXPECT_FLOAT_EQ(ColumnY(), y);
}

TEST_F(DragAreaTest, ReleasingRightAfterADragStepFlingsTheColumn) {
  const Vector2 from = InputDriver::ScreenPointOf(area->gameObject(), camera);
  input.Press(from);
  input.Wait(2);
  // Three steps of 4 pixels keep the column moving up to the last frame before the release. The
  // total of 12 pixels is small, so it should still have room to rise.
  for (int i = 1; i <= 3; ++i) {
    engine.engine().QueueInput([from, i](platform::InputState& in) {
      in.mousePosition = {from.x, from.y + 4.0f * static_cast<float>(i), 0};
      in.mouseHeld[0] = true;
    });
  }
  // Released at the point of the last step, so the release adds no movement of its own.
  input.Release({from.x, from.y + 12});
  input.RunQueued();
  auto* body = area->objectParent->GetComponent<platform::Rigidbody>();
  EXPECT_GT(body->velocity().y, 0.0f);
  // The button is up by now, so a further rise comes from the body's velocity and not from the
  // pointer.
  const float y = ColumnY();
  Frames(3);
  EXPECT_GT(ColumnY(), y);  // it glides on
}

// ---- lists, bars and texts ------------------------------------------------------------------

TEST_F(PresentationTest, VerticalListStacksRowsAndTakesTheirHeight) {
  GameObject& list = GameObject::Create("List");
  auto& rect = list.AddComponent<platform::RectTransform>();
  rect.SetFixed({0, 0}, {300, 10});
  std::vector<platform::RectTransform*> rows;
  for (float h : {40.0f, 60.0f, 20.0f}) {
    GameObject& row = GameObject::Create("Row");
    row.transform().SetParent(&list.transform(), false);
    auto& r = row.AddComponent<platform::RectTransform>();
    // The rows all start with the same offset of 500, so the positions checked below can come only
    // from the stacking.
    r.SetFixed({0, 0}, {300, h}, {0, 500});
    rows.push_back(&r);
  }
  auto& controller = list.AddComponent<VerticalListController>();
  Frames(1);
  controller.UpdateList();
  const platform::Rect area = platform::RectTransform::LayoutRectOf(list);
  // The list was 10 high and takes the sum of its rows, 40 + 60 + 20 = 120. Its width stays as it
  // was set.
  EXPECT_FLOAT_EQ(area.height, 120.0f);
  EXPECT_FLOAT_EQ(area.width, 300.0f);
  // A row's top is the sum of the heights above it: 0, then 40, then 40 + 60 = 100, measured from
  // the top of the list.
  const float tops[] = {0, 40, 100};
  for (size_t i = 0; i < rows.size(); ++i) {
    const platform::Rect r = platform::RectTransform::LayoutRectOf(rows[i]->gameObject());
    EXPECT_FLOAT_EQ(r.y - area.y, tops[i]) << i;
  }
  // Stacking moves the rows but must not resize them.
  EXPECT_FLOAT_EQ(platform::RectTransform::LayoutRectOf(rows[1]->gameObject()).height, 60.0f);
}

TEST_F(PresentationTest, VerticalListRestacksWhenTheDetailsPanelChangesWhileEnabled) {
  GameObject& list = GameObject::Create("List");
  list.AddComponent<platform::RectTransform>().SetFixed({0, 0}, {100, 10});
  GameObject& row = GameObject::Create("Row");
  row.transform().SetParent(&list.transform(), false);
  auto& r = row.AddComponent<platform::RectTransform>();
  r.SetFixed({0, 0}, {100, 30});
  auto& controller = list.AddComponent<VerticalListController>();
  Frames(1);
  r.SetFixed({0, 0}, {100, 50});
  // No frame runs between this and the check, so the new height of 50 is set by the event's
  // handler itself.
  CharacterMenuDetailsPanel::DetailsPanelUpdated.Raise();
  EXPECT_FLOAT_EQ(platform::RectTransform::LayoutRectOf(list).height, 50.0f);
  controller.SetEnabled(false);
  r.SetFixed({0, 0}, {100, 70});
  // A disabled list no longer follows the event: the row is now 70 high, but the list keeps its
  // 50.
  CharacterMenuDetailsPanel::DetailsPanelUpdated.Raise();
  EXPECT_FLOAT_EQ(platform::RectTransform::LayoutRectOf(list).height, 50.0f);
}

TEST_F(PresentationTest, TopBarMovesAlongItsRightAxisOnlyWhileTheFightIsInPlay) {
  GameObject& bar = GameObject::Create("TopBar");
  bar.transform().localPosition = {1, 2, 3};
  auto& manager = bar.AddComponent<TopBarPositionManager>();
  manager.xOffset = 0.5f;
  // The state is static and shared with other tests, so it is saved here and put back at the end.
  const Gamestate saved = Combat::state;
  Combat::state = Gamestate::Intro;
  Frames(1);
  EXPECT_EQ(bar.transform().localPosition, (Vector3{1, 2, 3}));
  Combat::state = Gamestate::Play;
  // Two frames must give the same 1 + 0.5 = 1.5 as one would. The offset counts from the resting
  // position; adding it per frame would give 2.
  Frames(2);
  EXPECT_NEAR(bar.transform().localPosition.x, 1.5f, 1e-5f);
  Combat::state = Gamestate::Over;
  Frames(1);
  // Once the fight is over the bar returns to its resting x of 1.
  EXPECT_NEAR(bar.transform().localPosition.x, 1.0f, 1e-5f);
  Combat::state = saved;
}

TEST_F(PresentationTest, LocalizationReturnsTheKeyUnlessTheTableHoldsIt) {
  EXPECT_EQ(Localization::Text::Get("Start"), "Start");
  Localization::Text::textTable = {{"Start", "Begin"}};
  EXPECT_EQ(Localization::Text::Get("Start"), "Begin");
  EXPECT_EQ(Localization::Text::Get("Quit"), "Quit");

  GameObject& label = GameObject::Create("Label");
  auto& text = label.AddComponent<platform::TextMesh>();
  text.text = "Start";
  // The label's first text serves as its key. The component has to keep it, because the mesh soon
  // shows "Begin", which the next table does not hold.
  label.AddComponent<Localization::LocalizedTextMesh>();
  Frames(1);
  EXPECT_EQ(text.text, "Begin");
  Localization::Text::textTable = {{"Start", "Go"}};
  Localization::Text::OnLoadLanguage.Raise();
  EXPECT_EQ(text.text, "Go");
  // With an empty table the label falls back to its key "Start". Clearing also leaves the static
  // table empty for the tests that follow.
  Localization::Text::textTable.clear();
  Localization::Text::OnLoadLanguage.Raise();
  EXPECT_EQ(text.text, "Start");
}

}  // namespace
}  // namespace kelvard::test
