/*
 * Plays text scripts of input steps against small scenes and checks both the parser and the
 * playback. Parse turns text into steps, or gives nothing and an error that starts with the line
 * number. A ScriptedInput built from steps is installed in the engine and advances as frames run,
 * holding at a step until its target can be used. The tests therefore change the scene between
 * runs of Frames and compare Done, Pending and the effects on buttons, fields and objects.
 */
#include <gtest/gtest.h>

#include "career/Home.h"

#include "core/Game.h"
#include "platform/engine/Camera.h"
#include "platform/physics/CharacterController.h"
#include "presentation/CharacterMover.h"
#include "platform/gui/GUI.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Image.h"
#include "platform/gui/InputField.h"
#include "platform/gui/RectTransform.h"
#include "platform/gui/Text.h"
#include "platform/gui/TextMesh.h"
#include "platform/engine/Trace.h"
#include "platform/physics/BoxCollider.h"
#include "presentation/GenericButton.h"
#include "presentation/ScriptedInput.h"
#include "presentation/TouchToMouseEvent.h"
#include "PresentationTestSupport.h"

namespace kelvard::test {
namespace {

using Kind = ScriptedInput::Step::Kind;

TEST(ScriptedInputParse, ReadsEachStepAndSkipsBlankAndCommentLines) {
  std::string error;
  // The text mixes a comment, an empty line, doubled and trailing spaces and a carriage return.
  // The stored line is the tidied form, "press Higher", which makes it fit for messages whatever
  // the spacing in the script.
  const auto steps = ScriptedInput::Parse("# start\npress  Higher \n\nkey keypadplus\nactivate Sauna\nwait 30\r\n", &error);
  ASSERT_TRUE(steps) << error;
  ASSERT_EQ(steps->size(), 4u);
  EXPECT_EQ((*steps)[0].kind, Kind::Press);
  EXPECT_EQ((*steps)[0].argument, "Higher");
  EXPECT_EQ((*steps)[0].line, "press Higher");
  EXPECT_EQ((*steps)[1].kind, Kind::Key);
  EXPECT_EQ((*steps)[2].kind, Kind::Activate);
  EXPECT_EQ((*steps)[3].frames, 30);
  EXPECT_EQ((*steps)[3].line, "wait 30");
}

// Lines are counted from 1, and the second case shows that the failing line is named and not the
// first one. A negative or non-numeric wait, an unknown key and a missing argument are refused
// while parsing, before any step could run.
TEST(ScriptedInputParse, ABadLineIsNamed) {
  struct Case {
    const char* text;
    const char* reason;
  };
  for (const Case c : {Case{"jump", "line 1: unknown step"}, Case{"wait 2\nwait -1", "line 2: wait needs"},
                       Case{"wait soon", "line 1: wait needs"}, Case{"key Hyper", "line 1: no key named"},
                       Case{"press", "line 1: press needs"}, Case{"activate ", "line 1: activate needs"},
                       Case{"type emailField", "line 1: type needs FIELD=TEXT"},
                       Case{"type =ragna", "line 1: type needs FIELD=TEXT"}}) {
    std::string error;
    EXPECT_FALSE(ScriptedInput::Parse(c.text, &error)) << c.text;
    // rfind with position 0 can match only at the start, so this tests that the message begins
    // with the reason and lets its remaining words vary.
    EXPECT_EQ(error.rfind(c.reason, 0), 0u) << c.text << " gave " << error;
  }
}

// The camera at z -10 looks along +z at a button at the origin, so a pointer tap can hit its
// collider. TouchToMouseEvent on the camera belongs to that path, and presses counts what finally
// arrives at the button. The constructor runs one frame so that these components have started
// before a script is installed.
class ScriptedInputTest : public PresentationTest {
 protected:
  ScriptedInputTest() {
    platform::GameObject& cam = platform::GameObject::Create("MenuCamera");
    cam.tag = "MainCamera";
    cam.transform().SetPosition({0, 0, -10});
    cam.AddComponent<platform::Camera>();
    cam.AddComponent<TouchToMouseEvent>();
    platform::GameObject& button = platform::GameObject::Create("Lower");
    button.AddComponent<platform::BoxCollider>().size = {2, 1, 0.2f};
    generic = &button.AddComponent<GenericButton>();
    generic->sound = false;
    generic->OnButtonPress.Add([this](GenericButton&) { ++presses; });
    caption = &platform::GameObject::Create("Caption");
    caption->transform().SetParent(&button.transform(), false);
    caption->AddComponent<platform::TextMesh>().text = "Lower";
    Frames(1);
  }
  GenericButton* generic = nullptr;
  platform::GameObject* caption = nullptr;
  int presses = 0;
};

TEST_F(ScriptedInputTest, PressTapsTheShown3DButtonThroughThePointerAndWaitsForIt) {
  // Only the caption is switched off; the button object and its collider stay active. The press
  // step still waits, because a button whose caption cannot be seen does not count as shown.
  caption->SetActive(false);  // not shown yet
  ScriptedInput script({ScriptedInput::PressStep("Lower"), ScriptedInput::PressStep("Lower")});
  script.Install(engine.engine());
  Frames(10);
  EXPECT_EQ(presses, 0);
  EXPECT_FALSE(script.Done());
  caption->SetActive(true);
  Frames(10);
  // Two equal steps must give two separate presses, so the pointer has to be released between them
  // instead of being held across both.
  EXPECT_EQ(presses, 2);
  EXPECT_TRUE(script.Done());
}

// A script does not give up or skip ahead: with no object called Nowhere its last step stays in
// Pending, in the words of the script, which tells the reader where it stopped.
TEST_F(ScriptedInputTest, ActivateTapsA3DButtonAndAStepNeverDoneStaysPending) {
  std::string error;
  auto steps = ScriptedInput::Parse("activate Lower\nwait 2\nactivate Nowhere\n", &error);
  ASSERT_TRUE(steps) << error;
  ScriptedInput script(std::move(*steps));
  script.Install(engine.engine());
  Frames(20);
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(script.Pending(), std::vector<std::string>{"activate Nowhere"});
}

// The same step needs no more than 20 frames without a region, as the test before shows, so here
// only the Home component holds it back. SetGameStarted is what lets it go on, and the tap then
// arrives within 10 frames.
TEST_F(ScriptedInputTest, InARegionActivateWaitsUntilTheRegionHasStarted) {
  auto& root = platform::GameObject::Create("Home");
  Home& home = root.AddComponent<Home>();
  std::string error;
  auto steps = ScriptedInput::Parse("activate Lower\n", &error);
  ASSERT_TRUE(steps) << error;
  ScriptedInput script(std::move(*steps));
  script.Install(engine.engine());
  Frames(20);
  EXPECT_EQ(presses, 0) << "the region is still setting itself up";
  home.SetGameStarted();
  Frames(10);
  EXPECT_EQ(presses, 1);
  EXPECT_TRUE(script.Done());
}

TEST_F(ScriptedInputTest, ActivateWalksTheAvatarToAnObjectThatIsNoButton) {
  Game::Instance()->SetState(Gamestate::Play);
  platform::GameObject& ground = platform::GameObject::Create("Ground");
  // The box is 1 high and centred at y -0.5, so its top lies at 0, where the avatar stands and the
  // sauna's box, 2 high around y 1, begins.
  ground.transform().SetPosition({0, -0.5f, 20});
  ground.AddComponent<platform::BoxCollider>().size = {40, 1, 40};
  platform::GameObject& avatar = platform::GameObject::Create("Avatar");
  avatar.transform().SetPosition({0, 0, 20});
  avatar.AddComponent<platform::CharacterController>().center = {0, 1, 0};
  avatar.AddComponent<CharacterMover>().speed = 4;
  platform::GameObject& sauna = platform::GameObject::Create("Sauna");
  sauna.transform().SetPosition({4, 1, 20});
  sauna.AddComponent<platform::BoxCollider>().size = {1, 2, 1};
  int activations = 0;
  // Stands in for an object that reacts to activation without being a button. The handler writes
  // through count, so the pointer must be set before a message can arrive; here that happens right
  // after the component is added.
  struct Activated : platform::Component {
    int* count = nullptr;
    Activated() {
      RegisterMessage("OnPlayerActivate", [this](const std::any&) { ++*count; });
    }
  };
  sauna.AddComponent<Activated>().count = &activations;
  Frames(2);
  std::string error;
  ScriptedInput script(*ScriptedInput::Parse("activate Sauna\n", &error));
  script.Install(engine.engine());
  // The sauna's near side is at x 3.5, and at speed 4 the walk takes less than 0.9 s. The 120
  // frames are 2 s, enough to arrive, and the count of 1 shows that the step does not activate
  // again while the avatar stands there.
  Frames(120);
  EXPECT_EQ(activations, 1);
  EXPECT_TRUE(script.Done());
}

// An immediate-mode screen with one button.
class OkScreen : public platform::Component {
 public:
  // Button reports a click only in the pass that handles it, so the count also shows whether one
  // press step clicks more than once.
  void OnGUI() override {
    if (platform::GUI::Button({100, 100, 200, 50}, "OK")) ++clicks;
  }
  int clicks = 0;
};

TEST_F(ScriptedInputTest, PressClicksAnImmediateButtonInTheNextPass) {
  auto& screen = platform::GameObject::Create("Screen").AddComponent<OkScreen>();
  ScriptedInput script({ScriptedInput::PressStep("OK")});
  script.Install(engine.engine());
  Frames(4);
  EXPECT_EQ(screen.clicks, 1);
  EXPECT_TRUE(script.Done());
  // The fixture's 3D button is in the scene too; its count of 0 shows that the press went to the
  // button with the matching text.
  EXPECT_EQ(presses, 0);
}

}  // namespace
}  // namespace kelvard::test

namespace kelvard::test {
namespace {

// Only the first equals sign separates, so a text may itself contain equals signs and spaces. An
// empty text is accepted, as a way to write nothing, while an empty field name is an error.
TEST(ScriptedInputParse, ATypeStepTakesTheFieldAndEverythingAfterTheFirstEquals) {
  std::string error;
  const auto steps = ScriptedInput::Parse("type passwordField=a=b c\ntype emailField=\n", &error);
  ASSERT_TRUE(steps) << error;
  ASSERT_EQ(steps->size(), 2u);
  EXPECT_EQ((*steps)[0].kind, ScriptedInput::Step::Kind::Type);
  EXPECT_EQ((*steps)[0].argument, "passwordField");
  EXPECT_EQ((*steps)[0].text, "a=b c");
  EXPECT_EQ((*steps)[1].argument, "emailField");
  EXPECT_EQ((*steps)[1].text, "");
}

class ScriptedTypingTest : public PresentationTest {
 protected:
  ScriptedTypingTest() {
    canvas = &platform::GameObject::Create("Form");
    canvas->AddComponent<platform::Canvas>();
  }
  // Builds a field the way a form would, with its text on a child object. That text ignores
  // raycasts, so without the background image the field has no graphic that a pointer could hit,
  // and the script must still manage to use it.
  platform::InputField& Field(const std::string& name, platform::Vector2 anchor, bool withBackground = true) {
    platform::GameObject& o = platform::GameObject::Create(name);
    o.transform().SetParent(&canvas->transform(), false);
    o.AddComponent<platform::RectTransform>().SetFixed(anchor, {300, 40});
    if (withBackground) o.AddComponent<platform::Image>();
    auto& field = o.AddComponent<platform::InputField>();
    platform::GameObject& label = platform::GameObject::Create(name + " text");
    label.transform().SetParent(&o.transform(), false);
    label.AddComponent<platform::RectTransform>();
    auto& text = label.AddComponent<platform::Text>();
    text.raycastTarget = false;
    field.textComponent = platform::Ref<platform::Text>(&text);
    return field;
  }
  platform::GameObject* canvas = nullptr;
};

TEST_F(ScriptedTypingTest, TypeWaitsForItsFieldTapsItAndTypesAndTracesAPasswordAsStars) {
  std::string error;
  auto steps = ScriptedInput::Parse("type emailField=ragna@example.com\ntype passwordField=oar-and-sail\n", &error);
  ASSERT_TRUE(steps) << error;
  ScriptedInput script(std::move(*steps));
  script.Install(engine.engine());
  // The script starts before the fields exist, so a missing field must make it wait and not fail.
  // The fields are then created between two runs of frames.
  Frames(5);
  EXPECT_FALSE(script.Done());  // no field yet
  auto& email = Field("emailField", {0.5f, 0.7f});
  auto& password = Field("passwordField", {0.5f, 0.3f}, /*withBackground=*/false);
  password.contentType = platform::InputField::ContentType::Password;
  // Tracing is switched on only around the frames whose output is captured, and off again
  // afterwards because the setting is global.
  platform::Trace::SetEnabled(true);
  ::testing::internal::CaptureStdout();
  Frames(20);
  const std::string traced = ::testing::internal::GetCapturedStdout();
  platform::Trace::SetEnabled(false);
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(email.text, "ragna@example.com");
  EXPECT_EQ(password.text, "oar-and-sail");
  EXPECT_NE(traced.find("input: type emailField=ragna@example.com"), std::string::npos) << traced;
  // The password's 12 characters become 12 stars, while the ordinary field is traced in plain
  // text. The last check makes sure that the password does not slip out anywhere else in the
  // trace.
  EXPECT_NE(traced.find("input: type passwordField=************"), std::string::npos) << traced;
  EXPECT_EQ(traced.find("oar-and-sail"), std::string::npos) << traced;
}

TEST_F(ScriptedTypingTest, AFieldThatCannotBeUsedOrIsCoveredKeepsTheStepPendingWithItsTextHidden) {
  auto& locked = Field("codeField", {0.5f, 0.5f});
  locked.interactable = false;
  ScriptedInput script({ScriptedInput::TypeStep("codeField=SKALD-25")});
  script.Install(engine.engine());
  Frames(10);
  EXPECT_EQ(locked.text, "");
  // Pending hides the text although this field is not a password field: the 8 characters show as 8
  // stars. The trace is less strict and hides only what goes into password fields.
  EXPECT_EQ(script.Pending(), std::vector<std::string>{"type codeField=********"});
  // Usable but under another canvas's panel: still waiting.
  locked.interactable = true;
  platform::GameObject& overlay = platform::GameObject::Create("Overlay");
  // The higher sorting order puts this canvas in front of the form, and its panel's image covers
  // the field in the middle of the screen. A real tap there would hit the panel, so the step must
  // go on waiting.
  overlay.AddComponent<platform::Canvas>().sortingOrder = 5;
  platform::GameObject& panel = platform::GameObject::Create("Panel");
  panel.transform().SetParent(&overlay.transform(), false);
  panel.AddComponent<platform::RectTransform>();
  panel.AddComponent<platform::Image>();
  Frames(10);
  EXPECT_EQ(locked.text, "");
  EXPECT_FALSE(script.Done());
  // Removing the cover is enough: the same waiting step then types its text without the script
  // being installed again.
  overlay.SetActive(false);
  Frames(10);
  EXPECT_EQ(locked.text, "SKALD-25");
  EXPECT_TRUE(script.Done());
}

}  // namespace
}  // namespace kelvard::test
