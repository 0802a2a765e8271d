/*
 * Checks how styles measure, wrap and align text, and how skins are read from JSON. Measuring
 * needs no font file: results follow from the font size alone, so the expected numbers can be
 * worked out by hand. Skins are read first from parsed JSON, where faults throw JsonError, and
 * then through GUISkin::Load, which turns the same faults into a null result. The load tests share
 * the global resource root, so each sets the root it needs and the fixture restores the shipped
 * one afterwards.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/Resources.h"
#include "platform/gui/GUISkin.h"
#include "platform/gui/GUIStyle.h"
#include "PlatformTestSupport.h"
#include "support/TestEngine.h"

using namespace platform;

namespace {

// The padding is given as left, right, top, bottom, which matters wherever the four values differ.
GUIStyle Style(int fontSize, bool wrap, RectOffset padding = {}) {
  GUIStyle s("test");
  s.fontSize = fontSize;
  s.wordWrap = wrap;
  s.padding = padding;
  return s;
}

TEST(GuiStyleTest, SizeFollowsTheFixedGlyphMetric) {
  struct Case {
    const char* text;
    int fontSize;
    RectOffset padding;
    Vector2 size;
  };
  const std::vector<Case> cases{
      {"abcd", 20, {}, {40, 24}},
      {"abcd", 20, {2, 3, 4, 5}, {45, 33}},
      {"ab\nabcdef", 10, {}, {30, 24}},
      {"", 10, {}, {0, 12}},
      {"€ 30", 10, {}, {20, 12}},  // one glyph per character, not per byte
      {"x", 0, {}, {8, 19.2f}},    // 0: the default size
  };
  for (const auto& c : cases) {
    const Vector2 s = Style(c.fontSize, false, c.padding).CalcSize(c.text);
    EXPECT_FLOAT_EQ(s.x, c.size.x) << c.text;
    EXPECT_FLOAT_EQ(s.y, c.size.y) << c.text;
  }
}

TEST(GuiStyleTest, HeightWrapsWordsToTheWidth) {
  // 10 px font: 5 px glyphs, 12 px lines; 50 px hold 10 glyphs.
  const GUIStyle wrap = Style(10, true);
  // "the quick" takes 9 of the 10 glyphs and " brown" no longer fits. The blank at the break
  // belongs to neither line.
  EXPECT_EQ(wrap.WrapLines("the quick brown fox", 50), (std::vector<std::string>{"the quick", "brown fox"}));
  EXPECT_FLOAT_EQ(wrap.CalcHeight("the quick brown fox", 50), 24);
  // A word longer than the line is cut between characters.
  EXPECT_EQ(wrap.WrapLines("abcdefghijklmnopqrstuvwxy z", 50),
            (std::vector<std::string>{"abcdefghij", "klmnopqrst", "uvwxy z"}));
  // Line breaks are kept, blank lines count.
  EXPECT_FLOAT_EQ(wrap.CalcHeight("one\n\ntwo", 50), 36);
  // Padding narrows the room for text and adds to the height.
  EXPECT_FLOAT_EQ(Style(10, true, {5, 5, 1, 1}).CalcHeight("the quick", 50), 2 * 12 + 2);
  // Without wrapping only line breaks make lines.
  EXPECT_FLOAT_EQ(Style(10, false).CalcHeight("the quick brown fox", 50), 12);
  EXPECT_FLOAT_EQ(wrap.CalcHeight("", 50), 12);
}

TEST(GuiStyleTest, LinesAreAlignedInsideThePaddedRectangle) {
  GUIStyle s = Style(10, false, {10, 10, 0, 0});
  s.alignment = TextAnchor::MiddleCenter;
  const auto origins = s.LineOrigins({"ab", "abcd"}, {0, 0, 100, 100});
  ASSERT_EQ(origins.size(), 2u);
  EXPECT_FLOAT_EQ(origins[0].x, 45);
  EXPECT_FLOAT_EQ(origins[0].y, 38);
  EXPECT_FLOAT_EQ(origins[1].x, 40);
  EXPECT_FLOAT_EQ(origins[1].y, 50);
  s.alignment = TextAnchor::LowerRight;
  const auto lower = s.LineOrigins({"ab"}, {0, 0, 100, 100});
  EXPECT_FLOAT_EQ(lower[0].x, 80);
  EXPECT_FLOAT_EQ(lower[0].y, 88);
}

// Shared by the parse test and the load test. Two custom styles extend built-in ones, and btn_8x1
// also replaces the font set for the whole skin.
const char* kSkinJson = R"({
  "font": "DejaVuSerif",
  "label": { "fontSize": 18, "textColor": "#e8d8b0", "wordWrap": true },
  "button": { "fontSize": 20, "alignment": "MiddleCenter", "background": "GuiSkins/wood", "padding": [4, 4, 2, 2] },
  "box": { "backgroundColor": [0.1, 0.08, 0.05, 0.9] },
  "customStyles": [
    { "name": "title", "extends": "label", "fontSize": 40, "fontStyle": "Bold", "alignment": "UpperCenter" },
    { "name": "btn_8x1", "extends": "button", "font": "DejaVuSans" }
  ]
})";

TEST(GuiSkinTest, ReadsBuiltInAndNamedStyles) {
  const GUISkin skin = GUISkin::FromJson(json::Parse(kSkinJson), "demo");
  EXPECT_EQ(skin.name, "demo");
  EXPECT_EQ(skin.label.fontSize, 18);
  EXPECT_TRUE(skin.label.wordWrap);
  EXPECT_NEAR(skin.label.textColor.r, 0xe8 / 255.0f, 1e-6);
  // The label names no font of its own, so it takes the one at the top of the skin.
  EXPECT_EQ(skin.label.font, "DejaVuSerif");
  EXPECT_EQ(skin.button.padding, (RectOffset{4, 4, 2, 2}));
  EXPECT_EQ(skin.box.backgroundColor, (Color{0.1f, 0.08f, 0.05f, 0.9f}));

  const GUIStyle* title = skin.FindStyle("title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->name, "title");
  EXPECT_EQ(title->fontSize, 40);
  EXPECT_EQ(title->fontStyle, FontStyle::Bold);
  EXPECT_TRUE(title->wordWrap);  // from the label it extends
  const GUIStyle* btn = skin.FindStyle("btn_8x1");
  ASSERT_NE(btn, nullptr);
  EXPECT_EQ(btn->background, "GuiSkins/wood");
  EXPECT_EQ(btn->font, "DejaVuSans");
  // Built-in styles are found by name too, and the result points at the skin's own member, not at
  // a copy.
  EXPECT_EQ(skin.FindStyle("label"), &skin.label);
  EXPECT_EQ(skin.FindStyle("nothing"), nullptr);
}

TEST(GuiSkinTest, BadSkinsNameTheFaultyStyle) {
  struct Case {
    const char* json;
    const char* fragment;
  };
  const std::vector<Case> cases{
      {R"({"label": {"textColor": "red"}})", "\"label\""},
      {R"({"customStyles": [{"fontSize": 3}]})", "no name"},
      {R"({"customStyles": [{"name": "a"}, {"name": "a"}]})", "defined twice"},
      {R"({"customStyles": [{"name": "a", "extends": "b"}]})", "extends"},
      {R"({"button": {"alignment": "Sideways"}})", "alignment"},
      {R"({"customStyles": {"name": "a"}})", "customStyles"},
  };
  for (const auto& c : cases) {
    try {
      GUISkin::FromJson(json::Parse(c.json));
      // Reached only when nothing was thrown. ADD_FAILURE records the miss and lets the remaining
      // cases run.
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const JsonError& e) {
      EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
    }
  }
}

// The second request must return the very object the first one gave, under the name "none" instead
// of the name asked for, and must not log again.
TEST(GuiSkinTest, MissingStyleWarnsOnceAndGivesAnEmptyStyle) {
  testsupport::LogRecord log;
  GUISkin skin("plain");
  GUIStyle& a = skin.GetStyle("adventureText");
  GUIStyle& b = skin.GetStyle("adventureText");
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(a.name, "none");
  int warnings = 0;
  // The comparison counts as 1 or 0, so this adds up the lines that mention the style.
  for (const auto& l : log.lines()) warnings += l.text.find("adventureText") != std::string::npos;
  EXPECT_EQ(warnings, 1);
}

class GuiSkinLoadTest : public ::testing::Test {
 protected:
  void SetUp() override { Debug::SetEcho(false); }
  // The root is static and outlives the test; left on the temporary folder, it would send later
  // tests to files that are gone.
  void TearDown() override { Resources::SetRoot(kelvard::test::ShippedDataRoot()); }

  void Write(const std::string& rel, const std::string& text) {
    const auto p = folder.path() / rel;
    // An ofstream does not create missing folders, so they have to exist first.
    std::filesystem::create_directories(p.parent_path());
    // The unnamed stream closes at the end of the statement, so the text is on disk before a load
    // reads it.
    std::ofstream(p) << text;
  }
  testsupport::TempFolder folder;
};

TEST_F(GuiSkinLoadTest, LoadsByResourcePathAndRefusesBrokenFiles) {
  // Written with a capital D but asked for as "demo" below: the lookup must match regardless of
  // case.
  Write("GuiSkins/Demo.json", kSkinJson);
  Write("GuiSkins/broken.json", R"({"label": {"fontSize": "big"}})");
  Write("GuiSkins/notjson.json", "{ label");
  Resources::SetRoot(folder.path());
  testsupport::LogRecord log;

  const auto skin = GUISkin::Load("GuiSkins/demo");
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin->name, "demo");  // known by the name it was asked for
  EXPECT_NE(skin->FindStyle("title"), nullptr);

  EXPECT_EQ(GUISkin::Load("GuiSkins/missing"), nullptr);
  // A missing skin is not an error. This has to be checked before the broken file is loaded,
  // because that load does write to the log.
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_EQ(GUISkin::Load("GuiSkins/broken"), nullptr);
  EXPECT_TRUE(log.AnyContains("GuiSkins/broken"));
  EXPECT_EQ(GUISkin::Load("GuiSkins/notjson"), nullptr);
  EXPECT_EQ(GUISkin::Load("../GuiSkins/demo"), nullptr);
}

TEST_F(GuiSkinLoadTest, ShippedSkinsHoldEveryStyleTheScreensAskFor) {
  Resources::SetRoot(kelvard::test::ShippedDataRoot());
  for (const char* name : {"GuiSkins/guiSkinGlobal", "GuiSkins/guiSkin768"}) {
    const auto skin = GUISkin::Load(name);
    ASSERT_NE(skin, nullptr) << name;
    for (const char* style : {"adventureText", "title", "btn_8x1", "button8x1black_selected", "button10x1black"}) {
      EXPECT_NE(skin->FindStyle(style), nullptr) << name << " lacks " << style;
    }
    // With an alpha of 0 the label text would be drawn invisibly.
    EXPECT_GT(skin->label.textColor.a, 0) << name;
  }
}

}  // namespace
