// What the scene renderer puts on screen: colours where objects stand, the
// placeholder for missing models, cameras' projections, layers and order,
// figures, 3D text and the brightness filter.

#include <fstream>

#include "DesktopTestSupport.h"
#include "backend/desktop/SceneRenderer.h"
#include "platform/engine/FigureRenderer.h"
#include "platform/engine/ModelRenderer.h"
#include "platform/gui/TextMesh.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"

namespace platform::desktoptest {

namespace {

bool Near(Color a, Color b, float tolerance = 0.03f) {
  return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance && std::fabs(a.b - b.b) <= tolerance;
}

GameObject& AddModel(const std::string& model, Vector3 position, Color color = Color::white()) {
  GameObject& o = GameObject::Create(model);
  o.transform().localPosition = position;
  auto& r = o.AddComponent<ModelRenderer>();
  r.model = model;
  r.color = color;
  return o;
}

// Pixels of a region that differ from a colour.
int CountDiffering(const FrameImage& image, int x0, int y0, int x1, int y1, Color background) {
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) n += Near(image.Pixel(x, y), background, 0.02f) ? 0 : 1;
  }
  return n;
}

// A data root with one unlit white model, so colours reach the screen unshaded.
class FlatModelTest : public DesktopTest {
 protected:
  std::filesystem::path DataRoot() const override {
    std::filesystem::create_directories(folder_.path() / "Models");
    std::ofstream(folder_.path() / "Models" / "flat.json")
        << R"({ "name": "flat", "parts": [ { "shape": "box", "unlit": true } ] })";
    return folder_.path();
  }
  TempFolder folder_;
};

}  // namespace

TEST_F(DesktopTest, ABoxInFrontOfTheCameraShowsItsColourAtTheCentre) {
  AddCamera({0, 0, 0});
  AddModel("box", {0, 0, 3}, {0.9f, 0.1f, 0.1f, 1});
  RunFrames(1);
  const Color c = Centre();
  EXPECT_GT(c.r, 0.35f);
  EXPECT_LT(c.g, 0.1f);
  EXPECT_LT(c.b, 0.1f);
  // The corners show the background.
  EXPECT_TRUE(Near(frame().Pixel(2, 2), {0, 0, 0, 1}));
}

TEST_F(DesktopTest, ABoxBehindTheCameraOrPastTheFarClipIsNotDrawn) {
  Camera& camera = AddCamera({0, 0, 0});
  AddModel("box", {0, 0, -3}, {0.9f, 0.1f, 0.1f, 1});
  GameObject& far = AddModel("box", {0, 0, 20}, {0.1f, 0.9f, 0.1f, 1});
  camera.farClipPlane = 10;
  RunFrames(1);
  EXPECT_TRUE(Near(Centre(), {0, 0, 0, 1}));
  // Hiding the world the way the screen manager does: far = near + 0.1.
  far.transform().localPosition = {0, 0, 3};
  camera.farClipPlane = camera.nearClipPlane + 0.1f;
  RunFrames(1);
  EXPECT_TRUE(Near(Centre(), {0, 0, 0, 1}));
  camera.farClipPlane = 1000;
  RunFrames(1);
  EXPECT_GT(Centre().g, 0.3f);
}

TEST_F(DesktopTest, AMissingModelDrawsAMagentaPlaceholderAndLogsOnce) {
  LogLines log;
  AddCamera({0, 0, 0});
  AddModel("no_such_model_here", {0, 0, 3});
  RunFrames(3);
  EXPECT_TRUE(Near(Centre(), {1, 0, 1, 1}, 0.05f)) << Centre().r << " " << Centre().g << " " << Centre().b;
  EXPECT_EQ(log.Count("no_such_model_here"), 1);
}

TEST_F(DesktopTest, HiddenRenderersAndInactiveObjectsAreNotDrawn) {
  AddCamera({0, 0, 0});
  GameObject& box = AddModel("box", {0, 0, 3}, {0.9f, 0.9f, 0.9f, 1});
  box.GetComponent<ModelRenderer>()->visible = false;
  RunFrames(1);
  EXPECT_TRUE(Near(Centre(), {0, 0, 0, 1}));
  box.GetComponent<ModelRenderer>()->visible = true;
  box.SetActive(false);
  RunFrames(1);
  EXPECT_TRUE(Near(Centre(), {0, 0, 0, 1}));
  box.SetActive(true);
  RunFrames(1);
  EXPECT_FALSE(Near(Centre(), {0, 0, 0, 1}));
}

TEST_F(FlatModelTest, TheColourFilterMultipliesThePicture) {
  AddCamera({0, 0, 0});
  AddModel("flat", {0, 0, 3}, {0.8f, 0.6f, 0.4f, 1});
  RunFrames(1);
  EXPECT_TRUE(Near(Centre(), {0.8f, 0.6f, 0.4f, 1})) << Centre().r;
  DesktopBackend::colorFilter = {0.5f, 0.5f, 1.0f, 1};
  RunFrames(1);
  EXPECT_TRUE(Near(Centre(), {0.4f, 0.3f, 0.4f, 1})) << Centre().r << " " << Centre().g << " " << Centre().b;
  // A provider (the game's post-processing) wins over the static filter.
  backend_->SetColorFilterProvider([] { return Color{0.25f, 1.0f, 1.0f, 1.0f}; });
  RunFrames(1);
  EXPECT_TRUE(Near(Centre(), {0.2f, 0.6f, 0.4f, 1})) << Centre().r;
}

TEST_F(FlatModelTest, CamerasSeeOnlyTheirLayersAndLaterCamerasDrawOver) {
  Camera& main = AddCamera({0, 0, 0});
  main.backgroundColor = {0, 0, 1, 1};
  AddModel("flat", {0, 0, 3}, {1, 0, 0, 1});
  // Behind the world box: only a camera that draws later shows it.
  GameObject& board = AddModel("flat", {0, 0, 6}, {0, 1, 0, 1});
  board.layer = LayerMask::NameToLayer("GUI");
  main.cullingMask = ~LayerMask::GetMask({"GUI"});
  RunFrames(1);
  EXPECT_TRUE(Near(Centre(), {1, 0, 0, 1}));

  // A GUI camera with a higher depth draws the board over the world without
  // clearing the main camera's picture.
  GameObject& guiCam = GameObject::Create("GUI Camera");
  Camera& gui = guiCam.AddComponent<Camera>();
  gui.depth = 5;
  gui.cullingMask = LayerMask::GetMask({"GUI"});
  gui.clearFlags = CameraClearFlags::Depth;
  RunFrames(1);
  EXPECT_TRUE(Near(Centre(), {0, 1, 0, 1}));
  EXPECT_TRUE(Near(frame().Pixel(2, 2), {0, 0, 1, 1}));

  gui.SetEnabled(false);
  RunFrames(1);
  EXPECT_TRUE(Near(Centre(), {1, 0, 0, 1}));
}

// The renderer draws near parts first, but two faces at one depth still
// show the one the scene lists later, whichever lies nearer as a whole.
TEST_F(FlatModelTest, FacesAtOneDepthShowTheLaterPartWhateverTheDrawingOrder) {
  for (const bool bigFirst : {true, false}) {
    SCOPED_TRACE(bigFirst ? "the big box first" : "the small box first");
    for (GameObject* o : GameObject::AllObjects(true)) GameObject::Destroy(*o);
    RunFrames(1);
    AddCamera({0, 0, 0});
    // Both front faces lie at z = 3; the small box's middle is nearer.
    const auto big = [] { AddModel("flat", {0, 0, 5}, {1, 0, 0, 1}).transform().localScale = {4, 4, 4}; };
    const auto small = [] { AddModel("flat", {0, 0, 3.5f}, {0, 1, 0, 1}); };
    if (bigFirst) {
      big();
      small();
    } else {
      small();
      big();
    }
    RunFrames(1);
    EXPECT_TRUE(Near(Centre(), bigFirst ? Color{0, 1, 0, 1} : Color{1, 0, 0, 1}))
        << Centre().r << " " << Centre().g << " " << Centre().b;
  }
}

// The renderer leaves out parts wholly outside a camera's view, never one
// that reaches into it from outside.
TEST_F(FlatModelTest, APartWhoseMiddleIsOutOfViewStillShowsWhatReachesIn) {
  for (const bool orthographic : {false, true}) {
    SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
    for (GameObject* o : GameObject::AllObjects(true)) GameObject::Destroy(*o);
    RunFrames(1);
    Camera& camera = AddCamera({0, 0, 0});
    camera.orthographic = orthographic;
    camera.orthographicSize = 2;
    // Out past the right edge and below the bottom by its middle; its left
    // and upper ends reach into the picture.
    GameObject& beam = AddModel("flat", {5, -2.5f, 3}, {0, 1, 1, 1});
    beam.transform().localScale = {8, 3, 1};
    RunFrames(1);
    const Vector3 inside = camera.WorldToScreenPoint({1.3f, -1.2f, 2.5f});
    ASSERT_GT(inside.x, 0.0f);
    ASSERT_LT(inside.x, static_cast<float>(frame().width));
    ASSERT_GT(inside.y, 0.0f);
    const Vector3 middle = camera.WorldToScreenPoint({5, -2.5f, 2.5f});
    ASSERT_TRUE(middle.x > static_cast<float>(frame().width) || middle.y < 0.0f);
    const int x = static_cast<int>(inside.x);
    const int y = frame().height - 1 - static_cast<int>(inside.y);
    EXPECT_TRUE(Near(frame().Pixel(x, y), {0, 1, 1, 1})) << x << "," << y;
  }
}

TEST_F(FlatModelTest, PerspectiveAndOrthographicCamerasPlaceObjectsWhereTheEngineSaysTheyAre) {
  for (const bool orthographic : {false, true}) {
    SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
    for (GameObject* o : GameObject::AllObjects(true)) GameObject::Destroy(*o);
    RunFrames(1);
    Camera& camera = AddCamera({1, 2, -4}, {15, -10, 0});
    camera.orthographic = orthographic;
    camera.orthographicSize = 3;
    GameObject& box = AddModel("flat", {0.4f, 1.3f, 2}, {1, 1, 0, 1});
    box.transform().localScale = {0.2f, 0.2f, 0.2f};
    RunFrames(1);
    const Vector3 screen = camera.WorldToScreenPoint(box.transform().position());
    const int x = static_cast<int>(screen.x);
    const int y = frame().height - 1 - static_cast<int>(screen.y);
    EXPECT_TRUE(Near(frame().Pixel(x, y), {1, 1, 0, 1})) << x << "," << y;
  }
}

TEST_F(DesktopTest, AFigureStandsAndFallsWithItsPose) {
  AddCamera({0, 1, -4});
  GameObject& o = GameObject::Create("fighter");
  auto& figure = o.AddComponent<FigureRenderer>();
  figure.tunicColor = {0.1f, 0.2f, 0.9f, 1};
  figure.animate = false;
  RunFrames(1);
  // The chest is about 1.3 high; the camera looks level from 1 high.
  const int x = frame().width / 2;
  const auto chestRow = [&] {
    Camera* cam = Camera::main();
    return frame().height - 1 - static_cast<int>(cam->WorldToScreenPoint({0, 1.3f, 0}).y);
  };
  const Color standing = frame().Pixel(x, chestRow());
  EXPECT_GT(standing.b, standing.r + 0.1f) << "the blue tunic at the chest";
  figure.pose = "dead";
  RunFrames(1);
  EXPECT_TRUE(Near(frame().Pixel(x, chestRow()), {0, 0, 0, 1})) << "nothing stands at chest height once it lies dead";
}

TEST_F(DesktopTest, ARagdollFigureIsDrawnFromItsBodies) {
  Camera& camera = AddCamera({0, 1, -4});
  GameObject& o = GameObject::Create("fighter");
  auto& figure = o.AddComponent<FigureRenderer>();
  figure.tunicColor = {0.1f, 0.2f, 0.9f, 1};
  figure.skinColor = {0.9f, 0.7f, 0.1f, 1};
  figure.ragdoll = true;
  GameObject& torso = GameObject::Create("Torso");
  torso.transform().SetParent(&o.transform(), false);
  torso.transform().localPosition = {0, 0.3f, 0};
  torso.AddComponent<BoxCollider>().size = {0.6f, 0.3f, 0.4f};
  GameObject& head = GameObject::Create("Head");
  head.transform().SetParent(&o.transform(), false);
  head.transform().localPosition = {0.6f, 0.3f, 0};
  head.AddComponent<SphereCollider>().radius = 0.15f;
  RunFrames(1);
  const auto pixelAt = [&](Vector3 world) {
    const Vector3 p = camera.WorldToScreenPoint(world);
    return frame().Pixel(static_cast<int>(p.x), frame().height - 1 - static_cast<int>(p.y));
  };
  const Color body = pixelAt({0, 0.3f, 0});
  EXPECT_GT(body.b, body.r + 0.1f) << "the torso body in the tunic's blue";
  const Color face = pixelAt({0.6f, 0.3f, 0});
  EXPECT_GT(face.r, face.b + 0.1f) << "the head body in the skin colour";
  EXPECT_TRUE(Near(pixelAt({0, 1.3f, 0}), {0, 0, 0, 1})) << "no standing figure";
}

TEST_F(DesktopTest, ThreeDimensionalTextIsDrawnOnItsObject) {
  AddCamera({0, 0, -3});
  GameObject& o = GameObject::Create("sign");
  auto& text = o.AddComponent<TextMesh>();
  text.text = "HELLO";
  text.fontSize = 10;
  text.anchor = TextAnchor::MiddleCenter;
  text.alignment = TextMesh::Alignment::Center;
  text.color = {1, 1, 0, 1};
  RunFrames(1);
  const int w = frame().width, h = frame().height;
  EXPECT_GT(CountDiffering(frame(), w / 2 - 60, h / 2 - 30, w / 2 + 60, h / 2 + 30, {0, 0, 0, 1}), 200);
  text.color.a = 0;
  RunFrames(1);
  EXPECT_EQ(CountDiffering(frame(), 0, 0, w, h, {0, 0, 0, 1}), 0);
}

TEST_F(DesktopTest, ThreeDimensionalTextRedrawsWhatItNowSays) {
  AddCamera({0, 0, -3});
  GameObject& o = GameObject::Create("sign");
  auto& text = o.AddComponent<TextMesh>();
  text.text = "I";
  text.fontSize = 4;
  text.anchor = TextAnchor::MiddleCenter;
  text.alignment = TextMesh::Alignment::Center;
  text.color = {1, 1, 0, 1};
  RunFrames(2);
  const int w = frame().width, h = frame().height;
  const int oneLetter = CountDiffering(frame(), 0, 0, w, h, {0, 0, 0, 1});
  EXPECT_GT(oneLetter, 0);
  // The same text object with other words, in a bigger size, and then moved
  // aside: each frame shows the text as it is now.
  text.text = "WWWWWW";
  RunFrames(1);
  const int sixLetters = CountDiffering(frame(), 0, 0, w, h, {0, 0, 0, 1});
  EXPECT_GT(sixLetters, 3 * oneLetter);
  text.fontSize = 8;
  RunFrames(1);
  EXPECT_GT(CountDiffering(frame(), 0, 0, w, h, {0, 0, 0, 1}), sixLetters);
  text.text.clear();
  RunFrames(1);
  EXPECT_EQ(CountDiffering(frame(), 0, 0, w, h, {0, 0, 0, 1}), 0);
  text.text = "I";
  text.fontSize = 4;
  o.transform().localPosition = {-0.6f, 0, 0};
  RunFrames(1);
  EXPECT_EQ(CountDiffering(frame(), w / 2 - 8, 0, w / 2 + 8, h, {0, 0, 0, 1}), 0) << "no letter left at the old place";
  EXPECT_GT(CountDiffering(frame(), 0, 0, w, h, {0, 0, 0, 1}), 0);
}

}  // namespace platform::desktoptest
