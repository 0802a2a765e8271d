/*
 * Drives text input fields through the engine as a player would: taps, keys and typed text go in
 * through InputSteps, frames are run, and the tests then look at the stored text, the focus, the
 * notices and what is drawn. Two fields on one canvas, one plain and one for passwords, let the
 * tests watch focus move between them. Focus is shared by all fields, and typing reaches only the
 * focused one. Input is checked after at least one frame has run, while direct calls such as
 * SetText or SetActive must work at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/InputSteps.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/EventSystem.h"
#include "platform/gui/GuiContext.h"
#include "platform/gui/Image.h"
#include "platform/gui/InputField.h"
#include "platform/gui/RectTransform.h"
#include "platform/gui/Text.h"
#include "platform/gui/UiQuery.h"
#include "support/InputDriver.h"
#include "support/TestEngine.h"

using namespace platform;

namespace {

class InputFieldTest : public ::testing::Test {
 protected:
  // Screen size, GUI context and event system are global, so they are put into a known state
  // before anything is built. The canvas comes before the fields because MakeField hangs them
  // under it. The two anchors lie 0.4 of the screen height apart, far more than a field is high,
  // so a tap on one misses the other.
  void SetUp() override {
    Screen::width = 800;
    Screen::height = 600;
    GuiContext::Current().Reset();
    EventSystem::Current().Reset();
    canvas = &GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    email = &MakeField("emailField", {0.5f, 0.7f});
    password = &MakeField("passwordField", {0.5f, 0.3f});
    password->contentType = InputField::ContentType::Password;
    t.RunFrames(1);
  }
  void TearDown() override {
    Screen::width = 1280;
    Screen::height = 720;
    GuiContext::Current().Reset();
    EventSystem::Current().Reset();
  }

  // Builds a field the way a scene would: an object with an image and the InputField, plus two
  // children, one for the typed text and one for the hint. The field knows its children only
  // through textComponent and placeholder, so both have to be set here.
  InputField& MakeField(const std::string& name, Vector2 anchor) {
    GameObject& o = GameObject::Create(name);
    o.transform().SetParent(&canvas->transform(), false);
    o.AddComponent<RectTransform>().SetFixed(anchor, {300, 40});
    o.AddComponent<Image>();
    auto& field = o.AddComponent<InputField>();
    GameObject& label = GameObject::Create(name + " text");
    label.transform().SetParent(&o.transform(), false);
    label.AddComponent<RectTransform>();
    field.textComponent = Ref<Text>(&label.AddComponent<Text>());
    GameObject& hint = GameObject::Create(name + " hint");
    hint.transform().SetParent(&o.transform(), false);
    hint.AddComponent<RectTransform>();
    auto& hintText = hint.AddComponent<Text>();
    hintText.text = "Enter " + name;
    field.placeholder = Ref<Graphic>(&hintText);
    return field;
  }

  // A tap on the field's middle, through the pointer (engine pixels count from the bottom).
  void TapOn(const GameObject& o) {
    // Layout counts y from the top and the pointer from the bottom, hence the flip: with a height
    // of 600, a centre at y 180 is tapped at 420.
    const Vector2 c = RectTransform::LayoutRectOf(o).center();
    InputSteps::Tap(t.engine(), {c.x, static_cast<float>(Screen::height) - c.y});
    t.RunFrames(2);
  }
  void Type(const std::string& text) {
    InputSteps::Type(t.engine(), text);
    t.RunFrames(1);
  }
  // Returns the texts that are actually drawn, which can differ from a field's stored text, as
  // with passwords.
  static std::vector<std::string> ShownTexts() {
    std::vector<std::string> out;
    for (const auto& e : ui::CollectVisible()) {
      if (e.kind == ui::ElementKind::Text) out.push_back(e.text);
    }
    return out;
  }

  kelvard::test::TestEngine t;
  // Filled by SetUp; the fixture does not delete them.
  GameObject* canvas = nullptr;
  InputField* email = nullptr;
  InputField* password = nullptr;
};

TEST_F(InputFieldTest, ATapFocusesTheFieldAndTypingFillsItWithANoticePerChange) {
  std::vector<std::string> changes, ends;
  email->onValueChanged.Add([&](const std::string& v) { changes.push_back(v); });
  email->onEndEdit.Add([&](const std::string& v) { ends.push_back(v); });
  Type("ignored");  // nothing is focused yet
  EXPECT_EQ(email->text, "");
  TapOn(email->gameObject());
  ASSERT_TRUE(email->isFocused());
  EXPECT_EQ(InputField::Focused(), email);
  Type("ragna@");
  Type("fjord.example");
  EXPECT_EQ(email->text, "ragna@fjord.example");
  // Each typed piece gives one notice with the whole text so far, not one for each character, and
  // the text typed without focus gave none.
  EXPECT_EQ(changes, (std::vector<std::string>{"ragna@", "ragna@fjord.example"}));
  // The caret stands behind the last character: 6 for "ragna@" plus 13 for "fjord.example".
  EXPECT_EQ(email->caretPosition(), 19);
  EXPECT_TRUE(ends.empty());
  // A line break ends the edit and is not added to the text.
  Type("\n");
  EXPECT_FALSE(email->isFocused());
  EXPECT_EQ(ends, (std::vector<std::string>{"ragna@fjord.example"}));
  Type("more");
  EXPECT_EQ(email->text, "ragna@fjord.example");
}

TEST_F(InputFieldTest, TheTestDriverTypesIntoAFieldByName) {
  kelvard::test::InputDriver driver(t.engine());
  EXPECT_FALSE(driver.TypeInto("noSuchField", "x"));
  ASSERT_TRUE(driver.TypeInto("passwordField", "oar-and-sail"));
  ASSERT_TRUE(driver.TypeInto("emailField", "ragna@example.com"));
  // TypeInto only queues its steps; the texts are checked once the queue has run. The email field
  // was queued last, so it is the one left with the focus.
  driver.RunQueued();
  t.RunFrames(1);
  EXPECT_EQ(password->text, "oar-and-sail");
  EXPECT_EQ(email->text, "ragna@example.com");
  EXPECT_TRUE(email->isFocused());
}

TEST_F(InputFieldTest, TheReturnKeyAndEscapeEndTheEditToo) {
  for (const KeyCode key : {KeyCode::Return, KeyCode::Escape}) {
    int ends = 0;
    const int token = email->onEndEdit.Add([&](const std::string&) { ++ends; });
    email->ActivateInputField();
    InputSteps::Key(t.engine(), key);
    t.RunFrames(2);
    EXPECT_FALSE(email->isFocused());
    EXPECT_EQ(ends, 1);
    // The handler refers to this round's counter, which is gone in the next round, so it must be
    // removed before the loop goes on.
    email->onEndEdit.Remove(token);
  }
}

TEST_F(InputFieldTest, APasswordIsDrawnAsOneStarACharacterAndKeptAsTyped) {
  password->ActivateInputField();
  Type("sv\xc3\xa6rd-9");  // "sværd-9": æ is two bytes
  EXPECT_EQ(password->text, "sv\xc3\xa6rd-9");
  // Seven stars for seven characters, although the text is eight bytes long.
  EXPECT_EQ(password->DisplayText(), "*******");
  const auto shown = ShownTexts();
  EXPECT_NE(std::find(shown.begin(), shown.end(), "*******"), shown.end());
  // Looks through every drawn text, so a readable remainder of the password would be found
  // wherever it appeared.
  for (const auto& s : shown) EXPECT_EQ(s.find("rd-9"), std::string::npos) << s;
}

TEST_F(InputFieldTest, TheCharacterLimitCountsCharactersNotBytes) {
  email->characterLimit = 5;
  email->ActivateInputField();
  Type("\xc3\xb8\xc3\xb8xyzw");  // øøxyzw
  // Six characters were typed and five fit, which is seven bytes because each ø takes two.
  EXPECT_EQ(email->text, "\xc3\xb8\xc3\xb8xyz");
  int changes = 0;
  // Added after the first typing, so it counts only what follows: none for the refused "q" and one
  // for SetText, which cuts to the limit as well.
  email->onValueChanged.Add([&](const std::string&) { ++changes; });
  Type("q");  // full: nothing changes
  EXPECT_EQ(email->text, "\xc3\xb8\xc3\xb8xyz");
  EXPECT_EQ(changes, 0);
  email->SetText("abcdefgh");
  EXPECT_EQ(email->text, "abcde");
  EXPECT_EQ(changes, 1);
}

TEST_F(InputFieldTest, BackspaceAndTheArrowsWorkAtTheCaret) {
  email->ActivateInputField();
  Type("hall\xc3\xb8");  // hallø
  Type("\b");
  EXPECT_EQ(email->text, "hall");  // the whole two-byte character went
  InputSteps::Key(t.engine(), KeyCode::LeftArrow);
  t.RunFrames(2);
  InputSteps::Key(t.engine(), KeyCode::LeftArrow);
  t.RunFrames(2);
  // The caret went from 4 to 2, between "ha" and "ll", so the X lands there and moves it to 3. Of
  // the four erasures that follow, three find a character and the last does nothing.
  EXPECT_EQ(email->caretPosition(), 2);
  Type("X");
  EXPECT_EQ(email->text, "haXll");
  Type("\b\b\b\b");  // more erasing than there is before the caret
  EXPECT_EQ(email->text, "ll");
  EXPECT_EQ(email->caretPosition(), 0);
  InputSteps::Key(t.engine(), KeyCode::RightArrow);
  t.RunFrames(2);
  EXPECT_EQ(email->caretPosition(), 1);
}

TEST_F(InputFieldTest, ControlCharactersAndBrokenBytesAreNotTyped) {
  email->ActivateInputField();
  // The literal is split because "\x01c" would be read as one longer hex number. The length counts
  // all seven bytes; the last is the start of a two-byte character whose second byte is missing.
  Type(std::string("a\tb\x01" "c\xff\xc3", 7));
  EXPECT_EQ(email->text, "abc");
  Type("<b>bold</b>");  // typed markup stays text
  EXPECT_EQ(email->text, "abc<b>bold</b>");
  const auto shown = ShownTexts();
  EXPECT_NE(std::find(shown.begin(), shown.end(), "abc<b>bold</b>"), shown.end());
}

TEST_F(InputFieldTest, ATapElsewhereOrOnAnotherFieldEndsTheEdit) {
  std::vector<std::string> emailEnds;
  email->onEndEdit.Add([&](const std::string& v) { emailEnds.push_back(v); });
  TapOn(email->gameObject());
  Type("ragna@example.com");
  TapOn(password->gameObject());
  EXPECT_FALSE(email->isFocused());
  EXPECT_TRUE(password->isFocused());
  // The first field reports its end once, with its final text, when the focus moves on; what is
  // typed afterwards goes to the second field alone.
  EXPECT_EQ(emailEnds, (std::vector<std::string>{"ragna@example.com"}));
  Type("secret-oar");
  EXPECT_EQ(password->text, "secret-oar");
  EXPECT_EQ(email->text, "ragna@example.com");
  // An empty spot of the screen.
  InputSteps::Tap(t.engine(), {5, 5});
  t.RunFrames(2);
  EXPECT_EQ(InputField::Focused(), nullptr);
}

TEST_F(InputFieldTest, AFieldThatCannotBeUsedNeitherFocusesNorKeepsFocus) {
  email->interactable = false;
  TapOn(email->gameObject());
  EXPECT_FALSE(email->isFocused());
  email->ActivateInputField();
  EXPECT_FALSE(email->isFocused());
  email->interactable = true;
  email->ActivateInputField();
  ASSERT_TRUE(email->isFocused());
  int ends = 0;
  email->onEndEdit.Add([&](const std::string&) { ++ends; });
  email->gameObject().SetActive(false);
  // No frame has run since SetActive, so hiding the object itself must end the edit and send the
  // notice.
  EXPECT_FALSE(email->isFocused());
  EXPECT_EQ(ends, 1);
}

TEST_F(InputFieldTest, ThePlaceholderShowsWhileEmptyAndTheCaretWhileFocused) {
  // Gives the caret of the drawn text that belongs to the field: a byte offset from 0, -1 for a
  // text drawn without a caret, or -2 when the text is not drawn at all.
  const auto caretOf = [](const InputField& f) {
    for (const auto& e : ui::CollectVisible()) {
      if (e.graphic.get() == f.textComponent.get()) return e.caretByte;
    }
    return -2;  // not shown
  };
  EXPECT_TRUE(email->placeholder->enabled());
  EXPECT_EQ(caretOf(*email), -2);  // an empty, unfocused field draws no text
  email->ActivateInputField();
  EXPECT_EQ(caretOf(*email), 0);
  Type("\xc3\xa6x");  // æx
  EXPECT_FALSE(email->placeholder->enabled());
  // Two bytes for æ and one for x. The password field below gives 2 for the same input, because
  // its caret counts in the drawn stars of one byte each.
  EXPECT_EQ(caretOf(*email), 3);  // a byte offset into the drawn text
  password->ActivateInputField();
  Type("\xc3\xa6x");
  EXPECT_EQ(caretOf(*password), 2);  // into the stars
  EXPECT_EQ(caretOf(*email), -1);
  // Code that empties a field (a refused password) also moves its caret back.
  password->text.clear();
  // The text was emptied directly and not through SetText, so the field catches up only when a
  // frame runs.
  t.RunFrames(1);
  EXPECT_EQ(password->caretPosition(), 0);
  EXPECT_TRUE(password->placeholder->enabled());
}

TEST_F(InputFieldTest, SceneFieldsSetTheContentTypeLimitAndParts) {
  GameObject& o = GameObject::Create("fromScene");
  auto& shown = GameObject::Create("shown").AddComponent<Text>();
  auto& field = o.AddComponent<InputField>();
  const Json j = {{"contentType", "Password"}, {"characterLimit", 3}, {"text", "abcdef"}, {"textComponent", "shown"}};
  // Stands in for the scene's lookup of objects by name: it knows "shown" and gives null for other
  // names. Limit and masking apply at once, so "abcdef" is stored as "abc" and drawn as "***"
  // without a frame.
  field.ApplyFields(SceneFields(j, [&](std::string_view name) -> GameObject* {
    return name == "shown" ? &shown.gameObject() : nullptr;
  }));
  EXPECT_EQ(field.contentType, InputField::ContentType::Password);
  EXPECT_EQ(field.characterLimit, 3);
  EXPECT_EQ(field.text, "abc");
  EXPECT_EQ(field.textComponent.get(), &shown);
  EXPECT_EQ(shown.text, "***");
  // A content type may also be given as a number. No field here names an object, so the lookup can
  // stay empty.
  field.ApplyFields(SceneFields(Json{{"contentType", 5}}, {}));
  EXPECT_EQ(field.contentType, InputField::ContentType::EmailAddress);
}

}  // namespace
