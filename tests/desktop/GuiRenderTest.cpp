// The GUI layer's recorded draws and the retained UI on screen: where a
// label is there are text pixels, boxes keep their depth order, groups clip,
// images fill.

#include "DesktopTestSupport.h"
#include "backend/desktop/GuiRenderer.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Image.h"
#include "platform/gui/InputField.h"
#include "platform/gui/RectTransform.h"
#include "platform/gui/Text.h"

namespace platform::desktoptest {

namespace {

// Draws GUI calls and canvas widgets over a plain dark background and judges them by counting or
// sampling pixels. Painter runs the function a test assigns to it in each GUI pass, and the
// fixture gives the camera the background colour that the helpers treat as "nothing drawn".
// CountDiffering measures ink of whatever colour, InkRows its height, and CountNear the ink of one
// colour. The tint test needs no window: it records commands straight into the shared GuiContext
// and reads them back.
bool Near(Color a, Color b, float tolerance = 0.03f) {
  return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance && std::fabs(a.b - b.b) <= tolerance;
}

// The right and bottom edges are left out, so rectangles that touch share no pixels. The tolerance
// is tighter than Near's default so that faint edges of letters count as ink too.
int CountDiffering(const FrameImage& image, const Rect& r, Color background) {
  int n = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); ++y) {
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x) {
      n += Near(image.Pixel(x, y), background, 0.02f) ? 0 : 1;
    }
  }
  return n;
}

// Draws whatever the test puts in `draw` each GUI pass.
class Painter : public Component {
 public:
  // Tests assign lambdas that capture their locals by reference, so frames may run only while
  // those locals live. An empty function is passed over.
  std::function<void()> draw;
  void OnGUI() override {
    if (draw) draw();
  }
};

class GuiRenderTest : public DesktopTest {
 protected:
  // A skip in the base SetUp ends that function but not this one, hence the check before objects
  // are added.
  void SetUp() override {
    DesktopTest::SetUp();
    if (IsSkipped()) return;
    AddCamera({0, 0, 0}).backgroundColor = kBackground;
    painter_ = &GameObject::Create("painter").AddComponent<Painter>();
  }
  static constexpr Color kBackground{0.1f, 0.1f, 0.1f, 1};
  // Points at the component on the "painter" object and does not own it. It stays null when the
  // test is skipped.
  Painter* painter_ = nullptr;
};

}  // namespace

TEST_F(GuiRenderTest, ALabelsRegionShowsItsTextAndNothingElseChanges) {
  const Rect label{100, 100, 200, 40};
  painter_->draw = [&] { GUI::Label(label, "Loading"); };
  RunFrames(2);
  EXPECT_GT(CountDiffering(frame(), label, kBackground), 60) << "text pixels in the label";
  // The two strips lie above the label and to its right, which ends at x 300. Not one pixel may
  // change there.
  EXPECT_EQ(CountDiffering(frame(), {0, 0, 640, 90}, kBackground), 0);
  EXPECT_EQ(CountDiffering(frame(), {320, 100, 320, 260}, kBackground), 0);
}

TEST_F(GuiRenderTest, ALowerDepthDrawsOnTop) {
  GUIStyle red("red");
  red.backgroundColor = {1, 0, 0, 1};
  GUIStyle green("green");
  green.backgroundColor = {0, 1, 0, 1};
  painter_->draw = [&] {
    GUI::depth = 0;
    GUI::Box({100, 100, 100, 100}, "", red);
    // Recorded second, yet drawn beneath. The boxes overlap from 150 to 200 both ways, so (175,
    // 175) tells which one is on top and (225, 225) belongs to green alone.
    GUI::depth = 5;
    GUI::Box({150, 150, 100, 100}, "", green);
  };
  RunFrames(2);
  EXPECT_TRUE(Near(frame().Pixel(175, 175), {1, 0, 0, 1})) << "the overlap belongs to depth 0";
  EXPECT_TRUE(Near(frame().Pixel(225, 225), {0, 1, 0, 1}));
}

TEST_F(GuiRenderTest, GroupsClipWhatTheyHold) {
  GUIStyle blue("blue");
  blue.backgroundColor = {0, 0, 1, 1};
  painter_->draw = [&] {
    // Positions inside a group count from its corner, so the box starts at (100, 100) on screen.
    // Of its 200 pixels only the group's 50 remain: x 120 is blue, x 170 is background.
    GUI::BeginGroup({100, 100, 50, 50});
    GUI::Box({0, 0, 200, 200}, "", blue);
    GUI::EndGroup();
  };
  RunFrames(2);
  EXPECT_TRUE(Near(frame().Pixel(120, 120), {0, 0, 1, 1}));
  EXPECT_TRUE(Near(frame().Pixel(170, 120), kBackground)) << "outside the group";
  EXPECT_TRUE(Near(frame().Pixel(120, 170), kBackground));
}

TEST_F(GuiRenderTest, GuiColourTintsBoxesAndHalvesDisabledButtons) {
  GUIStyle white("white");
  white.backgroundColor = {1, 1, 1, 1};
  painter_->draw = [&] {
    GUI::color = {1, 0.5f, 0, 1};
    GUI::Box({0, 0, 50, 50}, "", white);
    GUI::color = Color::white();
    GUI::enabled = false;
    GUI::Button({100, 0, 50, 50}, "", white);
  };
  RunFrames(2);
  EXPECT_TRUE(Near(frame().Pixel(25, 25), {1, 0.5f, 0, 1}));
  const Color disabled = frame().Pixel(125, 25);
  // A disabled white button is drawn at half strength over the 0.1 background: 0.5 * 1 + 0.5 * 0.1
  // = 0.55.
  EXPECT_TRUE(Near(disabled, {0.55f, 0.55f, 0.55f, 1}, 0.04f)) << disabled.r;
}

TEST_F(GuiRenderTest, RetainedImagesFillAndTextsShow) {
  GameObject& canvas = GameObject::Create("Canvas");
  canvas.AddComponent<Canvas>();
  GameObject& bar = GameObject::Create("bar");
  bar.transform().SetParent(&canvas.transform());
  // A size of 200 by 40 centred on (100, 20) covers x 0 to 200 and y 0 to 40. Half filled, green
  // ends at x 100, between the two sampled points.
  bar.AddComponent<RectTransform>().SetFixed({0, 0}, {200, 40}, {100, 20});
  auto& image = bar.AddComponent<Image>();
  image.color = {0, 1, 0, 1};
  image.type = Image::Type::Filled;
  image.fillMethod = Image::FillMethod::Horizontal;
  image.SetFillAmount(0.5f);

  GameObject& label = GameObject::Create("label");
  label.transform().SetParent(&canvas.transform());
  // Centred on y 120, the label covers y 100 to 140, the region counted below and clear of the
  // bar.
  label.AddComponent<RectTransform>().SetFixed({0, 0}, {200, 40}, {100, 120});
  auto& text = label.AddComponent<Text>();
  text.text = "Continue";
  text.fontSize = 20;
  text.color = Color::white();
  RunFrames(2);
  EXPECT_TRUE(Near(frame().Pixel(50, 20), {0, 1, 0, 1}));
  EXPECT_TRUE(Near(frame().Pixel(150, 20), kBackground)) << "the unfilled half";
  EXPECT_GT(CountDiffering(frame(), {0, 100, 200, 40}, kBackground), 60);

  image.fillMethod = Image::FillMethod::Radial360;
  image.fillOrigin = 2;  // from the top, clockwise: a quarter covers the top right
  image.SetFillAmount(0.25f);
  RunFrames(1);
  // The quarter spans x 100 to 200 and y 0 to 20. The other two samples lie in the top left and
  // bottom right quarters, which must be empty.
  EXPECT_TRUE(Near(frame().Pixel(150, 10), {0, 1, 0, 1}));
  EXPECT_TRUE(Near(frame().Pixel(50, 10), kBackground));
  EXPECT_TRUE(Near(frame().Pixel(150, 30), kBackground));
}

TEST(GuiRendererTint, PicturesTakeTheGuiColoursTheCommandWasRecordedWith) {
  // The context is shared, so leftovers from other tests are dropped before the pass begins and
  // this test's own commands at its end.
  GuiContext::Current().Reset();
  GuiContext::Current().BeginPass({});
  GUI::color = {0.5f, 1, 1, 0.5f};
  GUI::Box({0, 0, 10, 10}, "", GUIStyle("plain"));
  GUI::DrawTexture({0, 0, 10, 10}, "spinner_outer");
  GUI::enabled = false;
  GUI::DrawTexture({0, 0, 10, 10}, "spinner_outer");
  GUI::enabled = true;
  GUI::color = Color::white();
  GuiContext::Current().EndPass();
  const auto& commands = GuiContext::Current().Commands();
  // In order: the box, the picture, and the same picture while disabled. Each command keeps the
  // colour and enabled state it was recorded with, although both are changed back before the pass
  // ends.
  ASSERT_EQ(commands.size(), 3u);
  for (const auto& c : commands) EXPECT_FLOAT_EQ(GuiRenderer::PictureTint(c).r, 0.5f);
  EXPECT_FLOAT_EQ(GuiRenderer::PictureTint(commands[1]).a, 0.5f);
  // The alpha of 0.5 is halved once more for being disabled: 0.25. Red stays at 0.5, so only the
  // opacity drops.
  EXPECT_FLOAT_EQ(GuiRenderer::PictureTint(commands[2]).a, 0.25f) << "a disabled picture shows at half strength";
  GuiContext::Current().Reset();
}

}  // namespace platform::desktoptest

namespace platform::desktoptest {
namespace {

// A row counts once, at its first differing pixel. Empty rows between separate marks are not
// counted, so two dots high up score only their own few rows.
int InkRows(const FrameImage& image, const Rect& r, Color background) {
  int rows = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); ++y) {
    bool ink = false;
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()) && !ink; ++x) {
      ink = !Near(image.Pixel(x, y), background, 0.02f);
    }
    rows += ink ? 1 : 0;
  }
  return rows;
}

}  // namespace

// Locked perks are labelled "¨ " + name: the font draws a padlock there, as
// tall as a capital, where the plain face has two dots high up.
TEST_F(GuiRenderTest, TheLockSignIsAPadlock) {
  const Rect lock{100, 100, 60, 40};
  const Rect capital{300, 100, 60, 40};
  painter_->draw = [&] {
    // The sign is spelled as its two UTF-8 bytes, so the test does not depend on the encoding of
    // the source text.
    GUI::Label(lock, "\xC2\xA8");
    GUI::Label(capital, "H");
  };
  RunFrames(2);
  const int lockRows = InkRows(frame(), lock, kBackground);
  const int capitalRows = InkRows(frame(), capital, kBackground);
  // Without this, two labels that draw nothing would pass both comparisons below with 0 rows each.
  ASSERT_GT(capitalRows, 5);
  // For a capital of 15 rows the sign must have between 9 (15 * 6 / 10 in whole numbers) and 18.
  EXPECT_GE(lockRows, capitalRows * 6 / 10);
  EXPECT_LE(lockRows, capitalRows + 3);
}

}  // namespace platform::desktoptest

namespace platform::desktoptest {
namespace {

// The wide tolerance takes in slightly softened letter pixels, while an even mix of the colour
// with the background stays out.
int CountNear(const FrameImage& image, const Rect& r, Color colour) {
  int n = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); ++y) {
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x) n += Near(image.Pixel(x, y), colour, 0.15f) ? 1 : 0;
  }
  return n;
}

}  // namespace

TEST_F(GuiRenderTest, ColourTagsPaintTheirRunsAndAreNeverDrawnAsCharacters) {
  const Rect label{100, 100, 300, 40};
  std::string text = "Loading";
  // The lambda refers to the string itself, so assigning new text below changes the next frame
  // without a new function.
  painter_->draw = [&] { GUI::Label(label, text); };
  RunFrames(2);
  const int plainInk = CountDiffering(frame(), label, kBackground);
  ASSERT_GT(plainInk, 60);
  text = "<color=#ffffff>Load</color>ing";  // white as the label's own colour: the same ink
  RunFrames(1);
  // Within the rounding of where the run is split; a drawn tag would add hundreds of pixels.
  EXPECT_NEAR(CountDiffering(frame(), label, kBackground), plainInk, plainInk / 20);

  text = "<color=#ff0000>MMMM</color><color=#00ff00>MMMM</color>";
  GUIStyle big("big");
  big.fontSize = 28;
  painter_->draw = [&] { GUI::Label(label, text, big); };
  RunFrames(2);
  const Rect whole{100, 100, 300, 40};
  const int red = CountNear(frame(), whole, {1, 0, 0, 1});
  const int green = CountNear(frame(), whole, {0, 1, 0, 1});
  // These counts also give the column check below its meaning: its starting values, -1 and 10000,
  // would pass by themselves if neither colour were found.
  EXPECT_GT(red, 30);
  EXPECT_GT(green, 30);
  // The red run comes first: no green left of the first green column, no red right of the last red one.
  int lastRed = -1, firstGreen = 10000;
  for (int y = 100; y < 140; ++y) {
    for (int x = 100; x < 400; ++x) {
      if (Near(frame().Pixel(x, y), {1, 0, 0, 1}, 0.15f)) lastRed = std::max(lastRed, x);
      if (Near(frame().Pixel(x, y), {0, 1, 0, 1}, 0.15f)) firstGreen = std::min(firstGreen, x);
    }
  }
  EXPECT_LT(lastRed, firstGreen);
}

TEST_F(GuiRenderTest, AFocusedFieldDrawsItsCaret) {
  GameObject& canvas = GameObject::Create("Canvas");
  canvas.AddComponent<Canvas>();
  GameObject& o = GameObject::Create("field");
  o.transform().SetParent(&canvas.transform());
  o.AddComponent<RectTransform>().SetFixed({0, 0}, {200, 40}, {100, 60});
  auto& field = o.AddComponent<InputField>();
  GameObject& label = GameObject::Create("label");
  label.transform().SetParent(&o.transform());
  label.AddComponent<RectTransform>();
  auto& text = label.AddComponent<Text>();
  text.fontSize = 20;
  text.color = Color::white();
  // The linked Text has been given no string, so whatever ink appears later can only come from the
  // caret.
  field.textComponent = Ref<Text>(&text);
  RunFrames(2);
  // The field's own rectangle: 200 by 40 centred on (100, 60).
  const Rect area{0, 40, 200, 40};
  EXPECT_EQ(CountDiffering(frame(), area, kBackground), 0) << "an empty field out of focus draws nothing";
  field.ActivateInputField();
  RunFrames(1);
  EXPECT_GT(CountDiffering(frame(), area, kBackground), 5) << "the caret";
  // Losing focus must take the caret away by the next frame, leaving the area as empty as before.
  field.DeactivateInputField();
  RunFrames(1);
  EXPECT_EQ(CountDiffering(frame(), area, kBackground), 0);
}

}  // namespace platform::desktoptest
