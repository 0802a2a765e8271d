/*
 * Checks the retained GUI, in which canvases and controls are components on GameObjects, and the
 * queries that join it with the immediate GUI. Tests build a small object tree with the fixture's
 * helpers, then read rectangles and visible elements from it or act on it by caption, pointer or
 * direct calls. One test loads its tree from a JSON file, and the last one runs engine frames so
 * that OnGUI takes part. Screen size, GuiContext and EventSystem are shared between tests, so the
 * fixture sets them up before each test and puts them back afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"
#include "platform/gui/Button.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/CanvasGroup.h"
#include "platform/gui/EventSystem.h"
#include "platform/gui/GUI.h"
#include "platform/gui/GuiContext.h"
#include "platform/gui/GuiLayer.h"
#include "platform/gui/GuiQuery.h"
#include "platform/gui/Image.h"
#include "platform/gui/RectTransform.h"
#include "platform/gui/ScrollRect.h"
#include "platform/gui/Slider.h"
#include "platform/gui/Text.h"
#include "platform/gui/TextMesh.h"
#include "platform/gui/Toggle.h"
#include "platform/gui/UiQuery.h"
#include "support/TestEngine.h"

using namespace platform;

namespace {

class GuiRetainedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The expected rectangles in the tests are worked out for this 800 by 600 screen, so changing
    // it means recalculating them.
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

  static GameObject& Child(GameObject& parent, const std::string& name) {
    GameObject& o = GameObject::Create(name);
    o.transform().SetParent(&parent.transform(), false);
    return o;
  }
  static GameObject& MakeCanvas(const std::string& name, int sortingOrder = 0) {
    GameObject& o = GameObject::Create(name);
    o.AddComponent<Canvas>().sortingOrder = sortingOrder;
    return o;
  }
  static RectTransform& Fixed(GameObject& o, Vector2 anchor, Vector2 size) {
    auto& rt = o.AddComponent<RectTransform>();
    // The object is centred on the anchor point, given as a fraction of the parent's rectangle
    // with y running downwards. Anchor {0.5, 0.5} and size {200, 50} on the bare canvas give x 300
    // to 500 and y 275 to 325.
    rt.SetFixed(anchor, size);
    return rt;
  }
  // A button with a background image and its caption in a child text.
  static Button& MakeButton(GameObject& parent, const std::string& caption, Vector2 anchor = {0.5f, 0.5f}) {
    // The object's name differs from its caption, so a press by caption has to find the text in
    // the child.
    GameObject& o = Child(parent, caption + " button");
    Fixed(o, anchor, {200, 50});
    o.AddComponent<Image>();
    Button& b = o.AddComponent<Button>();
    GameObject& label = Child(o, "Text");
    // A RectTransform left at its defaults fills its parent, so the caption covers the whole
    // button.
    label.AddComponent<RectTransform>();
    label.AddComponent<Text>().text = caption;
    return b;
  }
  static std::vector<std::string> Texts() {
    std::vector<std::string> out;
    // Keeps the order of CollectVisible, which runs from back to front, so tests can compare the
    // drawing order as well as the contents.
    for (const auto& e : ui::CollectVisible()) {
      if (e.kind == ui::ElementKind::Text) out.push_back(e.text);
    }
    return out;
  }
  // Returns the first match, or null. The pointer leads into the given vector, so that vector must
  // outlive it; a temporary is good only for a null check within the same statement.
  static const ui::UiElement* Find(const std::vector<ui::UiElement>& all, const std::string& text) {
    for (const auto& e : all) {
      if (e.text == text) return &e;
    }
    return nullptr;
  }

  // As a member, the engine is built before SetUp runs and destroyed after TearDown, so each test
  // has its own and the resets happen while it is alive.
  kelvard::test::TestEngine t;
};

TEST_F(GuiRetainedTest, LayoutFollowsAnchorsOffsetsAndScale) {
  GameObject& canvas = MakeCanvas("Canvas");
  GameObject& panel = Child(canvas, "Panel");
  auto& prt = panel.AddComponent<RectTransform>();
  prt.anchorMin = {0.25f, 0.25f};
  prt.anchorMax = {0.75f, 0.75f};
  prt.offsetMin = {10, 20};
  prt.offsetMax = {-10, -20};
  // The anchors span x 200 to 600 and y 150 to 450. The offsets then move the edges inwards to 210
  // to 590 and 170 to 430.
  EXPECT_EQ(prt.ScreenRect(), (Rect{210, 170, 380, 260}));

  GameObject& icon = Child(panel, "Icon");
  auto& irt = Fixed(icon, {1, 0}, {40, 30});
  // Anchor {1, 0} is the panel's top right corner, (590, 170). The icon is centred there, so it
  // starts at 590 - 20 and 170 - 15.
  EXPECT_EQ(irt.ScreenRect(), (Rect{570, 155, 40, 30}));

  // Scale works about the pivot and carries over to the children.
  panel.transform().localScale = {0.5f, 0.5f, 1};
  // The panel's centre (400, 300) stays put while its size halves to 190 by 130. Its top right
  // corner moves to (495, 235) and the icon is centred there, still 40 by 30.
  EXPECT_EQ(prt.ScreenRect(), (Rect{305, 235, 190, 130}));
  EXPECT_EQ(irt.ScreenRect(), (Rect{475, 220, 40, 30}));

  // An object without a RectTransform passes its parent's rectangle on.
  GameObject& plain = Child(canvas, "Plain");
  GameObject& inner = Child(plain, "Inner");
  EXPECT_EQ(inner.AddComponent<RectTransform>().ScreenRect(), (Rect{0, 0, 800, 600}));
}

TEST_F(GuiRetainedTest, CanvasGroupAlphaMultipliesDownTheTree) {
  GameObject& canvas = MakeCanvas("Canvas");
  canvas.AddComponent<CanvasGroup>().alpha = 0.5f;
  GameObject& panel = Child(canvas, "Panel");
  panel.AddComponent<RectTransform>();
  auto& group = panel.AddComponent<CanvasGroup>();
  group.alpha = 0.5f;
  GameObject& label = Child(panel, "Label");
  label.AddComponent<RectTransform>();
  auto& text = label.AddComponent<Text>();
  text.text = "Faded";
  text.color = {1, 1, 1, 0.8f};

  auto all = ui::CollectVisible();
  const auto* e = Find(all, "Faded");
  ASSERT_NE(e, nullptr);
  // Canvas group, panel group and the text's own colour multiply: 0.5 × 0.5 × 0.8 = 0.2.
  EXPECT_FLOAT_EQ(e->alpha, 0.2f);

  group.alpha = 0;
  // At alpha 0 the element is left out of the list, not returned with a zero alpha.
  EXPECT_EQ(Find(ui::CollectVisible(), "Faded"), nullptr);
  // Cuts off the canvas group's 0.5, so only 1 × 0.8 remains.
  group.ignoreParentGroups = true;
  group.alpha = 1;
  // Replacing the vector leaves e pointing at old elements, which is why the text is looked up
  // again.
  all = ui::CollectVisible();
  ASSERT_NE(Find(all, "Faded"), nullptr);
  EXPECT_FLOAT_EQ(Find(all, "Faded")->alpha, 0.8f);
}

TEST_F(GuiRetainedTest, OnlyEnabledCanvasesOfActiveObjectsShowAndHigherSortingDrawsLater) {
  GameObject& front = MakeCanvas("Front", 10);
  Child(front, "T").AddComponent<Text>().text = "front";
  GameObject& back = MakeCanvas("Back", -1);
  Child(back, "T").AddComponent<Text>().text = "back";
  GameObject& off = MakeCanvas("Off");
  Child(off, "T").AddComponent<Text>().text = "disabled canvas";
  off.GetComponent<Canvas>()->SetEnabled(false);
  GameObject& hidden = MakeCanvas("Hidden");
  GameObject& h = Child(hidden, "T");
  h.AddComponent<Text>().text = "inactive";
  h.SetActive(false);
  GameObject& empty = MakeCanvas("Empty");
  Child(empty, "T").AddComponent<Text>();
  GameObject::Create("Loose").AddComponent<Text>().text = "under no canvas";

  // Front was created first, so the order here comes from sortingOrder, -1 before 10. The empty
  // text is dropped as well, though its canvas is enabled.
  EXPECT_EQ(Texts(), (std::vector<std::string>{"back", "front"}));
}

TEST_F(GuiRetainedTest, PressButtonClicksTheMatchingInteractableButton) {
  GameObject& canvas = MakeCanvas("Canvas");
  // Anchors at a quarter and three quarters of the height put the centres at y 150 and 450, so
  // neither button covers the other.
  Button& play = MakeButton(canvas, "Play", {0.5f, 0.25f});
  Button& quit = MakeButton(canvas, "Quit", {0.5f, 0.75f});
  int plays = 0;
  int quits = 0;
  play.onClick.Add([&] { ++plays; });
  quit.onClick.Add([&] { ++quits; });

  EXPECT_TRUE(ui::PressButton("Play"));
  EXPECT_FALSE(ui::PressButton("play"));
  EXPECT_FALSE(ui::PressButton("Play "));
  EXPECT_EQ(plays, 1);
  EXPECT_EQ(quits, 0);

  // From here each condition is switched off alone and restored before the next, so every refusal
  // has a single cause. Keep that pattern when adding one.
  play.interactable = false;
  EXPECT_FALSE(ui::PressButton("Play"));
  play.interactable = true;
  auto& group = canvas.AddComponent<CanvasGroup>();
  group.interactable = false;
  EXPECT_FALSE(ui::PressButton("Play"));
  group.interactable = true;
  group.blocksRaycasts = false;
  EXPECT_FALSE(ui::PressButton("Play"));
  group.blocksRaycasts = true;
  group.alpha = 0;
  EXPECT_FALSE(ui::PressButton("Play"));
  group.alpha = 1;
  play.gameObject().SetActive(false);
  EXPECT_FALSE(ui::PressButton("Play"));
  // Still 1: the refused presses did not run the callback either.
  EXPECT_EQ(plays, 1);
}

TEST_F(GuiRetainedTest, AButtonCoveredByAnOverlayCannotBePressedButTheOverlaysCan) {
  GameObject& screen = MakeCanvas("Screen", 0);
  Button& under = MakeButton(screen, "OK");
  GameObject& dialog = MakeCanvas("Dialog", 5);
  GameObject& blocker = Child(dialog, "Blocker");
  blocker.AddComponent<RectTransform>();
  // Fills the whole canvas and is half transparent. It still blocks what lies beneath.
  blocker.AddComponent<Image>().color = {0, 0, 0, 0.5f};
  // Added after the blocker, so it lies above it within the same canvas and stays pressable.
  Button& over = MakeButton(dialog, "OK", {0.5f, 0.9f});
  int underClicks = 0;
  int overClicks = 0;
  under.onClick.Add([&] { ++underClicks; });
  over.onClick.Add([&] { ++overClicks; });

  EXPECT_TRUE(ui::PressButton("OK"));
  EXPECT_EQ(overClicks, 1);
  EXPECT_EQ(underClicks, 0);
  over.gameObject().SetActive(false);
  // The caption still exists on the lower canvas, but the blocker remains in front of it. Only
  // disabling the whole dialog canvas uncovers that button.
  EXPECT_FALSE(ui::PressButton("OK"));
  dialog.GetComponent<Canvas>()->SetEnabled(false);
  EXPECT_TRUE(ui::PressButton("OK"));
  EXPECT_EQ(underClicks, 1);
}

TEST_F(GuiRetainedTest, PointerPressAndReleaseOnTheSameButtonClicksIt) {
  GameObject& canvas = MakeCanvas("Canvas");
  Button& b = MakeButton(canvas, "Go");  // centred: 300..500 x 275..325
  int clicks = 0;
  b.onClick.Add([&] { ++clicks; });
  auto& events = EventSystem::Current();
  const auto step = [&](Vector2 p, bool down, bool pressed, bool released) {
    GuiInput in;
    in.screenSize = {800, 600};
    in.pointer = p;
    in.pointerDown = down;
    in.pointerPressed = pressed;
    in.pointerReleased = released;
    events.Process(in);
  };
  // Three tries follow: press and release inside, release outside at (700, 500), and press outside
  // at (100, 100). Only the first may count.
  step({400, 300}, true, true, false);
  step({410, 305}, false, false, true);
  EXPECT_EQ(clicks, 1);
  step({400, 300}, true, true, false);
  step({700, 500}, false, false, true);
  EXPECT_EQ(clicks, 1);
  step({100, 100}, true, true, false);
  step({400, 300}, false, false, true);
  EXPECT_EQ(clicks, 1);
}

TEST_F(GuiRetainedTest, ToggleAndSliderReportChanges) {
  GameObject& canvas = MakeCanvas("Canvas");
  // This t hides the fixture's engine of the same name until the end of the test.
  GameObject& t = Child(canvas, "Sound");
  Fixed(t, {0.5f, 0.5f}, {100, 40});
  t.AddComponent<Image>();
  Toggle& toggle = t.AddComponent<Toggle>();
  GameObject& check = Child(t, "Check");
  check.AddComponent<RectTransform>();
  toggle.graphic = Ref<Graphic>(&check.AddComponent<Image>());
  Child(t, "Label").AddComponent<Text>().text = "Sound";
  std::vector<bool> toggles;
  toggle.onValueChanged.Add([&](bool on) { toggles.push_back(on); });
  EXPECT_TRUE(ui::PressButton("Sound"));
  // The toggle starts switched on, so one press turns it off and disables the check image along
  // with it.
  EXPECT_FALSE(toggle.isOn());
  EXPECT_FALSE(check.GetComponent<Image>()->enabled());
  toggle.SetIsOn(false);
  // The SetIsOn(false) before this changes nothing, so only the press is reported.
  EXPECT_EQ(toggles, std::vector<bool>{false});

  GameObject& s = Child(canvas, "Slider");
  Fixed(s, {0.5f, 0.5f}, {200, 20});  // 300..500
  Slider& slider = s.AddComponent<Slider>();
  GameObject& fill = Child(s, "Fill");
  slider.fillRect = Ref<RectTransform>(&fill.AddComponent<RectTransform>());
  std::vector<float> values;
  slider.onValueChanged.Add([&](float v) { values.push_back(v); });
  slider.Drag({350, 300});
  // x 350 is 50 into a width of 200, which gives 0.25 on the default range of 0 to 1. The fill's
  // right anchor follows the same fraction.
  EXPECT_FLOAT_EQ(slider.value(), 0.25f);
  EXPECT_FLOAT_EQ(slider.fillRect->anchorMax.x, 0.25f);
  // Beyond the maximum, so it is clamped to 1, and 1 is also what listeners receive.
  slider.SetValue(7);
  EXPECT_FLOAT_EQ(slider.value(), 1);
  slider.SetValue(1);  // unchanged: no notice
  slider.SetValueWithoutNotify(0.5f);
  slider.maxValue = 10;
  slider.wholeNumbers = true;
  slider.SetValue(2.5f);  // halves go to the even number
  EXPECT_FLOAT_EQ(slider.value(), 2);
  // Listeners get the stored value after clamping and rounding. The silent 0.5 is missing, but it
  // did change the value.
  EXPECT_EQ(values, (std::vector<float>{0.25f, 1, 2}));
}

TEST_F(GuiRetainedTest, ScrollRectClipsAndScrollsItsContent) {
  GameObject& canvas = MakeCanvas("Canvas");
  GameObject& view = Child(canvas, "View");
  Fixed(view, {0.5f, 0.5f}, {200, 100});  // 300..500 x 250..350
  auto& scroll = view.AddComponent<ScrollRect>();
  GameObject& content = Child(view, "Content");
  auto& crt = content.AddComponent<RectTransform>();
  crt.anchorMin = {0, 0};
  crt.anchorMax = {1, 0};
  crt.offsetMax = {0, 400};  // 400 high, top at the view's top
  scroll.content = Ref<RectTransform>(&crt);
  for (int i = 0; i < 8; ++i) {
    GameObject& row = Child(content, "Row" + std::to_string(i));
    auto& r = row.AddComponent<RectTransform>();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 0};
    // Row i covers 50 × i to 50 × (i + 1) within the content, so the eight rows fill its height of
    // 400 exactly.
    r.offsetMin = {0, 50.0f * i};
    r.offsetMax = {0, 50.0f * (i + 1)};
    row.AddComponent<Text>().text = "row " + std::to_string(i);
  }
  // The view shows content y 0 to 100. Row 2 starts at 100 and merely touches the edge, so it does
  // not count as visible.
  EXPECT_EQ(Texts(), (std::vector<std::string>{"row 0", "row 1"}));
  EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 1);

  scroll.ScrollBy({0, 125});
  // Now content y 125 to 225 shows. Rows 2 and 4 are cut by the edges but still listed.
  EXPECT_EQ(Texts(), (std::vector<std::string>{"row 2", "row 3", "row 4"}));
  scroll.ScrollBy({0, 1000});
  // The limit is 400 of content minus 100 of view, so 1125 is clamped to 300.
  EXPECT_FLOAT_EQ(scroll.ScrollOffset().y, 300);
  EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 0);
  scroll.SetVerticalNormalizedPosition(0.5f);
  // The normalized position runs against the offset: 1 is the top and 0 the bottom, so 0.5 means
  // half of 300.
  EXPECT_FLOAT_EQ(scroll.ScrollOffset().y, 150);
  scroll.ScrollBy({0, -1000});
  EXPECT_FLOAT_EQ(scroll.ScrollOffset().y, 0);
}

TEST_F(GuiRetainedTest, SceneFilesBuildTheControlsWithTheirFields) {
  kelvard::test::TempDir dir;
  std::filesystem::create_directories(dir.path() / "UI");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before Instantiate reads it.
  std::ofstream(dir.path() / "UI" / "Panel.json") << R"({
    "name": "Panel",
    "components": [ { "type": "Canvas", "fields": { "sortingOrder": 3 } },
                    { "type": "CanvasGroup", "fields": { "alpha": 0.5, "interactable": false } } ],
    "children": [
      { "name": "Title", "components": [
          { "type": "RectTransform", "fields": { "anchor": [0.5, 0], "size": [400, 60], "offset": [0, 40] } },
          { "type": "Text", "fields": { "text": "Hearth", "fontSize": 30, "alignment": "MiddleCenter",
                                        "color": [1, 0.9, 0.7, 1] } } ] },
      { "name": "Ring", "components": [
          { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [0, 0], "offsetMax": [64, 64] } },
          { "type": "Image", "fields": { "texture": "Textures/ring", "type": "Filled", "fillMethod": "Radial360",
                                         "fillAmount": 1.7 } } ] },
      { "name": "Slider", "components": [
          { "type": "Slider", "fields": { "minValue": 0, "maxValue": 4, "wholeNumbers": true, "value": 3,
                                          "fillRect": "Slider/Fill" } } ],
        "children": [ { "name": "Fill", "components": [ { "type": "RectTransform" } ] } ] }
    ]
  })";
  Resources::SetRoot(dir.path());
  GameObject* panel = GameObject::Instantiate("UI/Panel");
  // The root goes back before the first ASSERT. A failed ASSERT leaves the test at once and would
  // otherwise leave later tests reading from this test's directory.
  Resources::SetRoot(kelvard::test::ShippedDataRoot());
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetComponent<Canvas>()->sortingOrder, 3);
  EXPECT_FALSE(panel->GetComponent<CanvasGroup>()->interactable);

  const auto all = ui::CollectVisible();
  const auto* title = Find(all, "Hearth");
  ASSERT_NE(title, nullptr);
  // Anchor {0.5, 0} plus offset {0, 40} puts the centre at (400, 40). Half of 400 by 60 taken off
  // gives (200, 10).
  EXPECT_EQ(title->rect, (Rect{200, 10, 400, 60}));
  EXPECT_EQ(title->alignment, TextAnchor::MiddleCenter);
  EXPECT_FLOAT_EQ(title->alpha, 0.5f);
  EXPECT_EQ(title->sortingOrder, 3);
  // The ring has no text, so Find cannot pick it out and its texture is used instead.
  const auto ring = std::find_if(all.begin(), all.end(), [](const ui::UiElement& e) { return e.texture == "Textures/ring"; });
  ASSERT_NE(ring, all.end());
  EXPECT_EQ(ring->imageType, Image::Type::Filled);
  // The file asks for 1.7, which is clamped to 1.
  EXPECT_FLOAT_EQ(ring->fillAmount, 1);
  EXPECT_EQ(ring->rect, (Rect{0, 0, 64, 64}));

  Transform* sliderT = panel->transform().Find("Slider");
  ASSERT_NE(sliderT, nullptr);
  Slider* slider = sliderT->gameObject().GetComponent<Slider>();
  ASSERT_NE(slider, nullptr);
  EXPECT_FLOAT_EQ(slider->value(), 3);
  ASSERT_TRUE(slider->fillRect);
  // Value 3 on the range 0 to 4 fills 0.75. This also shows that the path "Slider/Fill" was
  // resolved to the child, although the file lists that child after the slider's fields.
  EXPECT_FLOAT_EQ(slider->fillRect->anchorMax.x, 0.75f);
}

TEST_F(GuiRetainedTest, GuiQueryCombinesImmediateRetainedAndWorldTexts) {
  GameObject& canvas = MakeCanvas("Canvas");
  Button& b = MakeButton(canvas, "Retained");
  int clicks = 0;
  b.onClick.Add([&] { ++clicks; });
  GameObject& sign = GameObject::Create("Sign");
  sign.AddComponent<TextMesh>().text = "Quality: High";

  bool immediateClicked = false;
  struct ImmediateScreen : Component {
    // Points to a local of the test and stays null until the component has been added, hence the
    // check in OnGUI.
    bool* clicked = nullptr;
    void OnGUI() override {
      GUI::Label({0, 0, 100, 20}, "Immediate");
      if (GUI::Button({0, 40, 100, 20}, "Onward") && clicked) *clicked = true;
    }
  };
  GameObject::Create("Screen").AddComponent<ImmediateScreen>().clicked = &immediateClicked;
  GuiLayer::Install(t.engine());
  t.RunFrames(2);

  const auto texts = GuiQuery::VisibleTexts();
  for (const char* expected : {"Immediate", "Onward", "Retained", "Quality: High"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
  }
  // A retained button is clicked within the call itself, so its result is known at once.
  EXPECT_TRUE(GuiQuery::Press("Retained"));
  EXPECT_EQ(clicks, 1);
  // An immediate button exists only while OnGUI draws it, so the press is merely queued and the
  // answer is false for now. The click arrives in the next frame, and LastQueuedPressHit then
  // tells whether it found its button.
  EXPECT_FALSE(GuiQuery::Press("Onward"));
  EXPECT_FALSE(immediateClicked);
  t.RunFrames(1);
  EXPECT_TRUE(immediateClicked);
  EXPECT_TRUE(GuiContext::Current().LastQueuedPressHit());
}

}  // namespace
