/*
 * Checks colour and bold tags from the parser up to what the gui shows. The first tests call
 * RichText directly and compare stripped text and styled runs. The others run an engine frame with
 * retained texts or an immediate label, then read back both the visible text and the tagged source
 * kept beside it. Screen size and gui state are shared by the process, so the fixture resets them
 * around each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/gui/Button.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/EventSystem.h"
#include "platform/gui/GUI.h"
#include "platform/gui/GuiContext.h"
#include "platform/gui/GuiQuery.h"
#include "platform/gui/RectTransform.h"
#include "platform/gui/RichText.h"
#include "platform/gui/Image.h"
#include "platform/gui/Text.h"
#include "platform/gui/UiQuery.h"
#include "support/TestEngine.h"

using namespace platform;

namespace {

TEST(RichText, TagsAreMarkupAndAnythingElseIsShownAsWritten) {
  struct Case {
    const char* tagged;
    const char* shown;
  };
  // A tag counts as markup only in a known form: a colour needs # and six or eight hex digits, and
  // a closing tag needs an open one. An opening tag left unclosed is still removed and styles the
  // rest, while a tag cut short, such as "<b", stays as text.
  const Case cases[] = {
      {"plain", "plain"},
      {"<color=#ff0000>red</color> sky", "red sky"},
      {"<color=#FF000080>faint</color>", "faint"},
      {"<b>bold</b> and <color=#00ff00><b>both</b></color>", "bold and both"},
      {"<color=#00ff00>unclosed", "unclosed"},
      {"a < b > c", "a < b > c"},
      {"<color=red>named</color>", "<color=red>named</color>"},  // no such colour form: text
      {"<color=#12345>short</color>", "<color=#12345>short</color>"},
      {"lone </color> and </b>", "lone </color> and </b>"},
      {"<i>italic</i>", "<i>italic</i>"},
      {"<b", "<b"},
  };
  for (const Case& c : cases) EXPECT_EQ(RichText::Strip(c.tagged), c.shown) << c.tagged;
}

TEST(RichText, RunsCarryTheirColourAndBoldAndNest) {
  // A new run starts wherever the look changes, so this line gives five: A plain, B red, C blue, D
  // red and bold, E plain. Closing the inner colour must bring back the outer one, not the
  // default.
  const auto runs = RichText::Parse("A<color=#ff0000>B<color=#0000ff>C</color><b>D</b></color>E");
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_EQ(runs[0].text, "A");
  EXPECT_FALSE(runs[0].color);
  EXPECT_EQ(runs[1].text, "B");
  EXPECT_EQ(runs[1].color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(runs[2].text, "C");
  EXPECT_EQ(runs[2].color, (Color{0, 0, 1, 1}));  // the inner colour wins
  EXPECT_EQ(runs[3].text, "D");
  EXPECT_EQ(runs[3].color, (Color{1, 0, 0, 1}));  // back to the outer one
  EXPECT_TRUE(runs[3].bold);
  EXPECT_EQ(runs[4].text, "E");
  EXPECT_FALSE(runs[4].color);
  EXPECT_FALSE(runs[4].bold);
  // Neighbours with the same look merge.
  const auto merged = RichText::Parse("<b>x</b><b>y</b>");
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_EQ(merged[0].text, "xy");
  // Each pair of digits is one channel over 255: 66 is 102, so green is 0.4. A fourth pair sets
  // alpha, here 00 for fully clear. Without the # or with a digit beyond f there is no colour.
  EXPECT_EQ(RichText::ParseHexColor("#336699")->g, 0x66 / 255.0f);
  EXPECT_EQ(RichText::ParseHexColor("#33669900")->a, 0.0f);
  EXPECT_FALSE(RichText::ParseHexColor("336699"));
  EXPECT_FALSE(RichText::ParseHexColor("#33669g"));
}

class RichTextGuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen::width = 800;
    Screen::height = 600;
    GuiContext::Current().Reset();
    EventSystem::Current().Reset();
  }
  void TearDown() override {
    Screen::width = 1280;
    Screen::height = 720;
    GuiContext::Current().Reset();
    EventSystem::Current().Reset();
  }
  // As a member, the engine is built before SetUp and destroyed after TearDown, so it outlives
  // both resets.
  kelvard::test::TestEngine t;
};

TEST_F(RichTextGuiTest, RetainedTextsAndCaptionsShowWithoutTheirTags) {
  GameObject& canvas = GameObject::Create("Canvas");
  canvas.AddComponent<Canvas>();
  GameObject& label = GameObject::Create("Label");
  label.transform().SetParent(&canvas.transform(), false);
  label.AddComponent<RectTransform>().SetFixed({0.5f, 0.2f}, {300, 40});
  label.AddComponent<Text>().text = "Collect <color=#ffcc00>25 epic points</color>";
  GameObject& button = GameObject::Create("Button");
  button.transform().SetParent(&canvas.transform(), false);
  button.AddComponent<RectTransform>().SetFixed({0.5f, 0.7f}, {200, 50});
  button.AddComponent<Image>();
  // The listener holds this local by reference, so the button may be pressed only while the test
  // body runs.
  int clicks = 0;
  button.AddComponent<Button>().onClick.Add([&] { ++clicks; });
  GameObject& caption = GameObject::Create("Caption");
  caption.transform().SetParent(&button.transform(), false);
  caption.AddComponent<RectTransform>();
  caption.AddComponent<Text>().text = "<b>Collect</b>";
  t.RunFrames(1);
  EXPECT_TRUE(t.IsVisible("Collect 25 epic points"));
  EXPECT_FALSE(t.IsVisible("Collect <color=#ffcc00>25 epic points</color>"));
  const auto elements = ui::CollectVisible();
  const auto it = std::find_if(elements.begin(), elements.end(),
                               [](const ui::UiElement& e) { return e.text == "Collect 25 epic points"; });
  // Stop here if the label was not found, since the next line dereferences the iterator.
  ASSERT_NE(it, elements.end());
  EXPECT_EQ(it->taggedText, "Collect <color=#ffcc00>25 epic points</color>");  // what the renderer colours from
  // The button is found by the caption of its child text without tags, so callers write "Collect"
  // and not "<b>Collect</b>".
  EXPECT_TRUE(ui::PressButton("Collect"));
  EXPECT_EQ(clicks, 1);
  // A text that asks for its tags to be shown keeps them.
  label.GetComponent<Text>()->supportRichText = false;
  t.RunFrames(1);
  EXPECT_TRUE(t.IsVisible("Collect <color=#ffcc00>25 epic points</color>"));
}

// Draws one immediate label from its text each time OnGUI runs, so the test can set the text
// before the frame.
struct TaggedLabel : Component {
  std::string text;
  void OnGUI() override { GUI::Label({10, 10, 300, 30}, text); }
};

TEST_F(RichTextGuiTest, ImmediateLabelsShowWithoutTagsAndTagsTakeNoRoom) {
  auto& labeller = GameObject::Create("Labeller").AddComponent<TaggedLabel>();
  labeller.text = "<color=#ff0000>Raid</color> at dawn";
  t.RunFrames(1);
  EXPECT_TRUE(t.IsVisible("Raid at dawn"));
  const auto& commands = GuiContext::Current().Commands();
  ASSERT_FALSE(commands.empty());
  // The labeller is the only thing this test draws, so its label is the last command. The command
  // keeps the tagged source although the visible text has none.
  EXPECT_EQ(commands.back().taggedText, labeller.text);
  GUIStyle style;
  style.wordWrap = true;
  const float plain = style.CalcHeight("word word word word word word", 60);
  // Both strings show the same six words. At a width of 60, tags counted as text would wrap onto
  // more lines and raise the height.
  EXPECT_EQ(style.CalcHeight("<color=#ff0000>word word</color> word <b>word</b> word word", 60), plain);
  EXPECT_EQ(style.CalcSize("<b>abc</b>").x, style.CalcSize("abc").x);
}

}  // namespace
