// What the graphics services put on screen: clear flags, the scene's light,
// materials (outline and picture offset), a tinted GUI picture, the pulsed
// outline and the brightness filter at its darkest.

#include <fstream>

#include "DesktopTestSupport.h"
#include "platform/engine/Light.h"
#include "platform/engine/ModelRenderer.h"
#include "platform/engine/QualitySettings.h"
#include "platform/engine/ScreenCapture.h"
#include "platform/gui/GUI.h"

namespace platform::desktoptest {

namespace {

// Renders small scenes and compares single pixels of the finished frame with expected colours.
// DataRoot writes the models and the material to a temporary folder, Box places a model, RunFrames
// draws, and the tests sample frame() or Centre(). Near judges red, green and blue within a
// tolerance and ignores alpha; Show prints the same three channels when a check fails. Pictures
// written during a test are followed by Resources::Refresh before their names are used.
bool Near(Color a, Color b, float tolerance = 0.04f) {
  return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance && std::fabs(a.b - b.b) <= tolerance;
}

std::string Show(Color c) { return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b); }

// One unlit white box and one lit white box as models.
class GraphicsRenderTest : public DesktopTest {
 protected:
  // Each stream is a temporary that closes at the end of its statement, so both files are complete
  // when the path is returned. A second call would only write the same content again.
  std::filesystem::path DataRoot() const override {
    std::filesystem::create_directories(folder_.path() / "Models");
    std::filesystem::create_directories(folder_.path() / "Materials");
    // "flat" is unlit, so its pixels show the plain colour and can be compared closely. "lit" is
    // for the test that measures the light.
    std::ofstream(folder_.path() / "Models" / "flat.json")
        << R"({ "models": [ { "name": "flat", "parts": [ { "shape": "box", "unlit": true } ] },
                            { "name": "lit", "parts": [ { "shape": "box" } ] } ] })";
    std::ofstream(folder_.path() / "Materials" / "outlined.json")
        << R"({ "color": [0, 0, 1, 1], "colors": { "_OutlineColor": [0, 0, 0, 1] } })";
    return folder_.path();
  }
  // The object is named after its model. The returned reference lets a test change layer, scale or
  // material afterwards.
  GameObject& Box(const std::string& model, Vector3 at, Color color, float size = 1) {
    GameObject& o = GameObject::Create(model);
    o.transform().localPosition = at;
    o.transform().localScale = {size, size, size};
    auto& r = o.AddComponent<ModelRenderer>();
    r.model = model;
    r.color = color;
    return o;
  }
  TempFolder folder_;
};

}  // namespace

TEST_F(GraphicsRenderTest, ADepthOnlyCameraDrawsOverAnotherAndASolidOneClears) {
  Camera& main = AddCamera({0, 0, 0});
  main.backgroundColor = {0, 0, 1, 1};
  // The two masks split the scene: this camera leaves out the UI layer and the second draws
  // nothing else, so neither box is drawn twice.
  main.cullingMask = ~LayerMask::GetMask({"UI"});
  Box("flat", {0, 0, 3}, {1, 0, 0, 1});
  // The small box sits wholly inside the red one (z 2.85 to 3.15 within 2.5 to 3.5). It can only
  // show if the second camera clears the depth left by the first.
  GameObject& board = Box("flat", {0, 0, 3}, {0, 1, 0, 1}, 0.3f);
  board.layer = LayerMask::NameToLayer("UI");
  GameObject& menu = GameObject::Create("Menu Camera");
  Camera& over = menu.AddComponent<Camera>();
  over.depth = 1;
  over.cullingMask = LayerMask::GetMask({"UI"});
  // White must stay unseen while only depth is cleared. It shows up in the corner once the flags
  // change to SolidColor.
  over.backgroundColor = {1, 1, 1, 1};
  over.clearFlags = CameraClearFlags::Depth;
  RunFrames(1);
  EXPECT_TRUE(Near(Centre(), {0, 1, 0, 1})) << Show(Centre());
  EXPECT_TRUE(Near(frame().Pixel(2, 2), {0, 0, 1, 1})) << "the picture below stays";
  // This point is to the right of the small green box but still on the larger red one, which the
  // second camera must leave standing.
  EXPECT_TRUE(Near(frame().Pixel(frame().width / 2 + 35, frame().height / 2), {1, 0, 0, 1}));

  over.clearFlags = CameraClearFlags::SolidColor;
  RunFrames(1);
  EXPECT_TRUE(Near(frame().Pixel(2, 2), {1, 1, 1, 1})) << Show(frame().Pixel(2, 2));
  EXPECT_TRUE(Near(Centre(), {0, 1, 0, 1}));
}

TEST_F(GraphicsRenderTest, TheScenesLightGivesItsColour) {
  AddCamera({0, 0, 0});
  Box("lit", {0, 0, 3}, Color::white());
  GameObject& sun = GameObject::Create("Sun");
  sun.transform().localRotation = Quaternion::LookRotation({0, 0, 1});  // shining onto the box's face
  Light& light = sun.AddComponent<Light>();
  light.color = {1, 0, 0, 1};
  // Black ambient leaves the lamp as the only source, so a white box under red light has almost no
  // green.
  light.ambient = {0, 0, 0, 1};
  RunFrames(1);
  EXPECT_GT(Centre().r, 0.8f) << Show(Centre());
  EXPECT_LT(Centre().g, 0.05f);
  light.color = {0, 1, 0, 1};
  light.intensity = 0.5f;
  RunFrames(1);
  // A white face lit head on by green at intensity 0.5 shows about 0.5. The change made between
  // the frames must be picked up by the second one.
  EXPECT_NEAR(Centre().g, 0.5f, 0.05f) << Show(Centre());
  EXPECT_LT(Centre().r, 0.05f);
}

TEST_F(GraphicsRenderTest, AMaterialsColourAndOutlineAreDrawnAndAPulsedOutlineShowsOnTheRim) {
  AddCamera({0, 0, 0});
  GameObject& box = Box("flat", {0, 0, 5}, Color::white());
  auto* renderer = box.GetComponent<ModelRenderer>();
  renderer->SetSharedMaterial(Material::Load("Materials/outlined"));
  RunFrames(1);
  // The box (1 unit at 5) and its rim, a little wider, right of the centre.
  const Vector3 edge = Camera::main()->WorldToScreenPoint({0.53f, 0, 4.5f});
  // The front face lies at z 4.5 (5 less half a unit) and ends at x 0.5, so x 0.53 lands just
  // beyond it, on the rim and not on the face.
  const int rimX = static_cast<int>(edge.x);
  const int midY = frame().height / 2;
  EXPECT_TRUE(Near(Centre(), {0, 0, 1, 1})) << Show(Centre());
  EXPECT_TRUE(Near(frame().Pixel(rimX, midY), {0, 0, 0, 1})) << Show(frame().Pixel(rimX, midY));
  // A pulse is the outline colour of the renderer's own material moving.
  for (const float t : {1.0f, 0.5f}) {
    // At t = 1 the rim is full yellow, at 0.5 it is half as bright, while the face keeps its blue.
    renderer->material().SetColor("_OutlineColor", Color::LerpUnclamped({0, 0, 0, 1}, {1, 1, 0, 1}, t));
    RunFrames(1);
    EXPECT_TRUE(Near(frame().Pixel(rimX, midY), {t, t, 0, 1}, 0.06f)) << t << ": " << Show(frame().Pixel(rimX, midY));
    EXPECT_TRUE(Near(Centre(), {0, 0, 1, 1}));
  }
  // material() gave the renderer a copy of its own. The loaded material keeps its black outline,
  // otherwise everything that shares it would pulse too.
  EXPECT_EQ(Material::Load("Materials/outlined")->GetColor("_OutlineColor"), Color::black());
}

TEST_F(GraphicsRenderTest, APicturesOffsetScrollsItsTexture) {
  AddCamera({0, 0, 0});
  // Four quarters, red and green crosswise: half a picture on either way
  // swaps the colours everywhere.
  FrameImage image;
  image.width = 8;
  image.height = 8;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // True when exactly one of the two holds: (0, 0) is green, (4, 0) and (0, 4) are red, (4, 4)
      // is green again.
      const bool red = (x < 4) != (y < 4);
      image.rgba.insert(image.rgba.end(), {std::uint8_t(red ? 255 : 0), std::uint8_t(red ? 0 : 255), 0, 255});
    }
  }
  std::filesystem::create_directories(folder_.path() / "Textures");
  ASSERT_TRUE(DesktopBackend::WritePng((folder_.path() / "Textures" / "halves.png").string(), image));
  Resources::Refresh();
  GameObject& quad = Box("flat", {0, 0, 2}, Color::white());
  // Flattened to a thin 2 by 2 sheet, so the picture fills much of the view.
  quad.transform().localScale = {2, 2, 0.01f};
  auto& r = *quad.GetComponent<ModelRenderer>();
  r.material().mainTexture = "halves";
  RunFrames(1);
  // Off the centre both ways, so the sample falls inside one quarter and not on a line where the
  // colours meet.
  const int x = frame().width / 2 - 70;
  const int y = frame().height / 2 - 70;
  const Color before = frame().Pixel(x, y);
  // An offset of 0.5 is four of the eight texels across, exactly one quarter's width, so red and
  // green trade places.
  r.material().SetTextureOffset(Material::kMainTex, {0.5f, 0});
  RunFrames(1);
  const Color after = frame().Pixel(x, y);
  // Half a picture on: the other colour shows where the first one was.
  EXPECT_GT(std::fabs(before.r - after.r), 0.6f) << Show(before) << " / " << Show(after);
  EXPECT_GT(std::fabs(before.g - after.g), 0.6f) << Show(before) << " / " << Show(after);
}

TEST_F(GraphicsRenderTest, ATintedPictureTakesItsTint) {
  AddCamera({0, 0, 0});
  // GUI::color is shared by the draws that follow, so it goes back to white once the picture is
  // drawn.
  struct Picture : Component {
    void OnGUI() override {
      GUI::color = {1, 0.5f, 0, 1};
      GUI::DrawTexture({0, 0, 200, 200}, "white");
      GUI::color = Color::white();
    }
  };
  FrameImage white;
  white.width = white.height = 2;
  // 2 by 2 pixels of 4 bytes make 16. Opaque white times the tint is the tint itself, which is
  // what the pixel check expects.
  white.rgba.assign(16, 255);
  std::filesystem::create_directories(folder_.path() / "Textures");
  ASSERT_TRUE(DesktopBackend::WritePng((folder_.path() / "Textures" / "white.png").string(), white));
  Resources::Refresh();
  GameObject::Create("Picture").AddComponent<Picture>();
  RunFrames(2);
  EXPECT_TRUE(Near(frame().Pixel(100, 100), {1, 0.5f, 0, 1})) << Show(frame().Pixel(100, 100));
}

TEST_F(GraphicsRenderTest, BrightnessZeroDarkensTheWorldToTheDarkTint) {
  AddCamera({0, 0, 0});
  Box("flat", {0, 0, 3}, Color::white());
  // The filter the game's post-processing gives at brightness 0.
  const Color darkest{0.16f, 0.13f, 0.13f, 1};
  // The lambda holds a reference to the local colour, so it must not outlive this test; the white
  // provider set below takes its place. On a white box the result is the filter colour itself.
  backend_->SetColorFilterProvider([&] { return darkest; });
  RunFrames(1);
  EXPECT_TRUE(Near(Centre(), darkest, 0.02f)) << Show(Centre());
  backend_->SetColorFilterProvider([] { return Color::white(); });
  RunFrames(1);
  EXPECT_TRUE(Near(Centre(), Color::white())) << Show(Centre());
}

TEST_F(GraphicsRenderTest, AScreenCaptureIsWrittenAtAMultipleOfTheWindow) {
  AddCamera({0, 0, 0});
  const auto path = folder_.path() / "shot.png";
  // The capture is asked for before the frame runs, and the file is opened only after that frame.
  ASSERT_TRUE(ScreenCapture::CaptureScreenshot(path.string(), 2));
  RunFrames(1);
  std::ifstream file(path, std::ios::binary);
  ASSERT_TRUE(file.good());
  // A PNG starts with 8 signature bytes, then the first chunk's length and type of 4 bytes each.
  // Width follows at byte 16 and height at byte 20, high byte first, so 24 bytes are enough.
  unsigned char header[24] = {};
  file.read(reinterpret_cast<char*>(header), sizeof(header));
  const auto be32 = [&](int at) { return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3]; };
  EXPECT_EQ(be32(16), frame().width * 2);
  EXPECT_EQ(be32(20), frame().height * 2);
}

}  // namespace platform::desktoptest
