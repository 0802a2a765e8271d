// Quality levels, cameras, lights, materials, clips that move their object,
// the GUI picture tint, the invisible button, cloth and screen capture.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/anim/Animation.h"
#include "platform/anim/AnimationClip.h"
#include "platform/engine/Application.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Cloth.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Light.h"
#include "platform/engine/Material.h"
#include "platform/engine/ModelRenderer.h"
#include "platform/engine/QualitySettings.h"
#include "platform/engine/ScreenCapture.h"
#include "platform/engine/Time.h"
#include "platform/gui/GUI.h"
#include "platform/gui/GuiContext.h"
#include "platform/gui/GuiQuery.h"
#include "platform/json/Json.h"
#include "support/TestEngine.h"

using namespace platform;
using kelvard::test::LogCapture;
using kelvard::test::TestEngine;

namespace {

// Quality and screen size are static and outlast a test. The engine member is built before the
// constructor body runs, so the reset and the 1280 x 720 screen are in place after engine start-up
// and before the test.
class GraphicsServicesTest : public ::testing::Test {
 protected:
  GraphicsServicesTest() {
    QualitySettings::Reset();
    Screen::width = 1280;
    Screen::height = 720;
  }
  ~GraphicsServicesTest() override { QualitySettings::Reset(); }
  TestEngine engine;
};

TEST_F(GraphicsServicesTest, QualityLevelsComeFromTheDataAndClampOutsideThem) {
  ASSERT_EQ(QualitySettings::levelCount(), 6);
  EXPECT_EQ(QualitySettings::Name(0), "Fastest");
  EXPECT_EQ(QualitySettings::Name(5), "Fantastic");
  // A name outside the levels is empty, whereas setting a level outside them is clamped: 42
  // becomes 5 and -3 becomes 0.
  EXPECT_EQ(QualitySettings::Name(6), "");
  EXPECT_EQ(QualitySettings::Name(-1), "");
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 3);
  QualitySettings::SetQualityLevel(42);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 5);
  QualitySettings::SetQualityLevel(-3);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
}

TEST_F(GraphicsServicesTest, AntiAliasingChangesOnlyWithTheCostlyChanges) {
  for (int level = 0; level < QualitySettings::levelCount(); ++level) {
    // Only levels 4 and 5 of the six smooth edges. The steps below rely on this, and on the reset
    // level 3 having none.
    EXPECT_EQ(QualitySettings::levels()[static_cast<size_t>(level)].antiAliasing > 0, level > 3) << level;
  }
  QualitySettings::SetQualityLevel(5, false);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 5);
  EXPECT_EQ(QualitySettings::antiAliasing(), 0);  // the context keeps what it was made with
  QualitySettings::SetQualityLevel(5, true);
  EXPECT_GT(QualitySettings::antiAliasing(), 0);
  // Level 1 has no anti-aliasing of its own, but without the costly changes the value taken over
  // from level 5 stays in force.
  QualitySettings::SetQualityLevel(1, false);
  EXPECT_GT(QualitySettings::antiAliasing(), 0);
}

TEST_F(GraphicsServicesTest, MainCameraIsTheFirstEnabledTaggedCameraOnAnActiveObject) {
  EXPECT_EQ(Camera::main(), nullptr);
  GameObject& other = GameObject::Create("Other");
  other.AddComponent<Camera>();
  // An enabled camera without the tag does not count.
  EXPECT_EQ(Camera::main(), nullptr);
  GameObject& first = GameObject::Create("First");
  first.tag = "MainCamera";
  Camera& a = first.AddComponent<Camera>();
  GameObject& second = GameObject::Create("Second");
  second.tag = "MainCamera";
  Camera& b = second.AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), &a);
  a.SetEnabled(false);
  EXPECT_EQ(Camera::main(), &b);
  a.SetEnabled(true);
  second.SetActive(false);
  // The first camera is enabled again, but its object is now inactive, and so is the second one's.
  // Neither the component's switch nor the tag is enough alone.
  first.SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  second.SetActive(true);
  EXPECT_EQ(Camera::main(), &b);
  EXPECT_EQ(Camera::allCameras().size(), 2u);  // "Other" and "Second"
  GameObject::Destroy(second);
  // Destruction waits for the end of the frame, so the camera is looked up only after one has run.
  engine.RunFrames(1);
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(GraphicsServicesTest, ViewportAndWorldPointsRoundTrip) {
  GameObject& o = GameObject::Create("Cam");
  o.transform().localPosition = {1, 2, -10};
  o.transform().localRotation = Quaternion::Euler({10, 20, 0});
  Camera& cam = o.AddComponent<Camera>();
  // Both projections are tried, since perspective divides by depth and orthographic does not.
  for (bool ortho : {false, true}) {
    cam.orthographic = ortho;
    const Vector3 world{2.5f, 1.0f, 3.0f};
    const Vector3 v = cam.WorldToViewportPoint(world);
    // The viewport point carries its depth in z, without which a point on the screen would stand
    // for a whole line in the world.
    const Vector3 back = cam.ViewportToWorldPoint(v);
    EXPECT_NEAR(back.x, world.x, 1e-3f) << ortho;
    EXPECT_NEAR(back.y, world.y, 1e-3f) << ortho;
    EXPECT_NEAR(back.z, world.z, 1e-3f) << ortho;
    const Vector3 s = cam.WorldToScreenPoint(world);
    // Screen points are viewport points times the 1280 x 720 set by the fixture, with y running
    // the same way in both.
    EXPECT_NEAR(s.x, v.x * 1280, 1e-2f);
    EXPECT_NEAR(s.y, v.y * 720, 1e-2f);
    const Vector3 fromScreen = cam.ScreenToWorldPoint(s);
    EXPECT_NEAR(fromScreen.x, world.x, 1e-2f);
  }
  cam.orthographic = false;
  // The centre of the view at depth 5 lies 5 units along the camera's forward axis.
  const Vector3 centre = cam.ViewportToWorldPoint({0.5f, 0.5f, 5});
  const Vector3 expected = o.transform().position() + o.transform().forward() * 5;
  EXPECT_NEAR((centre - expected).magnitude(), 0, 1e-4f);
}

TEST_F(GraphicsServicesTest, SceneFieldsSetClearFlagsAndLightsByName) {
  GameObject& o = GameObject::Create("Cam");
  Camera& cam = o.AddComponent<Camera>();
  EXPECT_EQ(cam.clearFlags, CameraClearFlags::SolidColor);
  // Scene data may give the flag by name or by number; the number 1 stands for Skybox.
  for (const auto& [value, flags] : std::vector<std::pair<Json, CameraClearFlags>>{
           {"Depth", CameraClearFlags::Depth}, {"Nothing", CameraClearFlags::Nothing},
           {"SolidColor", CameraClearFlags::SolidColor}, {1, CameraClearFlags::Skybox}}) {
    const Json fields = {{"clearFlags", value}};
    cam.ApplyFields(SceneFields(fields, nullptr));
    EXPECT_EQ(cam.clearFlags, flags) << value.dump();
  }
  Light& light = o.AddComponent<Light>();
  EXPECT_EQ(Light::SceneLight(), &light);
  const Json lightFields = Json::parse(R"({"type": "Directional", "color": [0.2, 0.4, 0.8, 1], "intensity": 0.5,
                                           "ambient": [0.1, 0.1, 0.2, 1]})");
  light.ApplyFields(SceneFields(lightFields, nullptr));
  // The colour is scaled by the intensity: green 0.4 times 0.5 gives 0.2.
  EXPECT_FLOAT_EQ(light.EffectiveColor().g, 0.2f);
  EXPECT_FLOAT_EQ(light.ambient.b, 0.2f);
  light.type = LightType::Point;
  EXPECT_EQ(Light::SceneLight(), nullptr);  // only a directional light lights the scene
  light.type = LightType::Directional;
  light.SetEnabled(false);
  EXPECT_EQ(Light::SceneLight(), nullptr);
}

TEST_F(GraphicsServicesTest, MaterialsReadTheirColoursTextureAndOffset) {
  std::string error;
  auto m = Material::FromJson(Json::parse(R"({"color": [1, 0.5, 0.25], "texture": "Textures/river_water",
      "offset": [0.25, 0.5], "colors": {"_OutlineColor": [0, 0, 0, 1]}})"),
                              "water", &error);
  ASSERT_TRUE(m) << error;
  EXPECT_FLOAT_EQ(m->color.g, 0.5f);
  // The colour was given with three parts, so alpha falls back to 1.
  EXPECT_FLOAT_EQ(m->color.a, 1.0f);
  EXPECT_EQ(m->mainTexture, "Textures/river_water");
  EXPECT_FLOAT_EQ(m->GetTextureOffset(Material::kMainTex).y, 0.5f);
  EXPECT_TRUE(m->HasProperty("_OutlineColor"));
  EXPECT_FALSE(m->HasProperty("_RimColor"));
  // "_Color" is the same value as the color member, so setting one by name changes the other.
  m->SetColor("_Color", Color::black());
  EXPECT_EQ(m->color, Color::black());

  // In turn: not an object, a colour part that is text, an offset with one part, a named colour
  // that is no array, and a texture that is no string. Each must give no material and a message.
  for (const char* bad : {R"([1, 2])", R"({"color": [1, "x", 0]})", R"({"offset": [1]})",
                          R"({"colors": {"_OutlineColor": 3}})", R"({"texture": 5})"}) {
    // Cleared for each case, so that a message left by the one before cannot pass for this one's.
    error.clear();
    EXPECT_FALSE(Material::FromJson(Json::parse(bad), "bad", &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST_F(GraphicsServicesTest, ARendererSharesItsMaterialUntilItTakesItsOwnCopy) {
  // Empties the cache so that the material is read afresh and not taken as some earlier use left
  // it.
  Material::ClearCache();
  auto shared = Material::Load("Materials/tap_outline");
  ASSERT_TRUE(shared);
  EXPECT_EQ(Material::Load("materials/TAP_OUTLINE"), shared);  // one shared material per path
  auto& a = GameObject::Create("A").AddComponent<ModelRenderer>();
  auto& b = GameObject::Create("B").AddComponent<ModelRenderer>();
  a.SetSharedMaterial(shared);
  b.SetSharedMaterial(shared);
  // Asking for material() gives the renderer a copy of its own before the change. The shared
  // material, and the second renderer that still uses it, keep their black outline.
  a.material().SetColor("_OutlineColor", Color{1, 0, 0, 1});
  EXPECT_TRUE(a.hasOwnMaterial());
  EXPECT_NE(a.sharedMaterial(), shared);
  EXPECT_EQ(b.sharedMaterial()->GetColor("_OutlineColor"), Color::black());
  EXPECT_EQ(shared->GetColor("_OutlineColor"), Color::black());
  // A renderer without a material gets a plain one of its own.
  auto& c = GameObject::Create("C").AddComponent<ModelRenderer>();
  c.material().SetTextureOffset(Material::kMainTex, {0.5f, 0});
  EXPECT_FLOAT_EQ(c.sharedMaterial()->mainTextureOffset.x, 0.5f);
  c.SetModel("crate");
  EXPECT_EQ(c.model, "crate");

  LogCapture log;
  EXPECT_EQ(Material::Load("Materials/no_such_material"), nullptr);
  EXPECT_TRUE(log.Contains("Materials/no_such_material"));
}

TEST_F(GraphicsServicesTest, AClipWithKeysMovesItsObjectWhilePlaying) {
  std::string error;
  auto clip = AnimationClip::FromJson(Json::parse(R"({"name": "fly", "length": 2, "wrapMode": "Once",
      "transform": [{"time": 0, "position": [0, 0, 0], "rotation": [0, 0, 0]},
                    {"time": 2, "position": [10, 4, 0], "rotation": [0, 90, 0]}]})"),
                                      "fly", &error);
  ASSERT_TRUE(clip) << error;
  ASSERT_TRUE(clip->MovesTransform());
  GameObject& mount = GameObject::Create("Mount");
  Animation& anim = mount.AddComponent<Animation>();
  anim.AddClip(*clip);
  anim.Play("fly");
  engine.RunFrames(60);  // one second of the headless clock
  // Halfway through the two-second clip the values are halfway between the keys: x 5 of 10, y 2 of
  // 4, turn 45 of 90 degrees. In x a frame is worth about 0.083, so the margin of 0.2 is some two
  // frames.
  EXPECT_NEAR(mount.transform().localPosition.x, 5.0f, 0.2f);
  EXPECT_NEAR(mount.transform().localPosition.y, 2.0f, 0.1f);
  EXPECT_NEAR(mount.transform().localRotation.eulerAngles().y, 45.0f, 2.0f);
  // With these, 130 frames or 2.17 s have passed, beyond the clip's length. Played once, it stops
  // and leaves the object at its last key.
  engine.RunFrames(70);
  EXPECT_FALSE(anim.isPlaying());
  EXPECT_NEAR(mount.transform().localPosition.x, 10.0f, 0.3f);

  // Keys must run forward in time, and here 1 comes before 0. The next clip is refused because its
  // key has no time at all.
  EXPECT_FALSE(AnimationClip::FromJson(Json::parse(R"({"name": "bad", "length": 1,
      "transform": [{"time": 1}, {"time": 0}]})"), "bad", &error));
  EXPECT_FALSE(AnimationClip::FromJson(Json::parse(R"({"name": "bad", "length": 1,
      "transform": [{"position": [1, 2, 3]}]})"), "bad", &error));
}

TEST_F(GraphicsServicesTest, PicturesCarryTheirTintAndAnInvisibleButtonTakesTaps) {
  // The context is shared through Current(), so what earlier drawing left there is cleared before
  // the pass begins.
  GuiContext::Current().Reset();
  GuiContext::Current().BeginPass({});
  GUI::color = {0.5f, 0.25f, 1, 1};
  GUI::DrawTexture({10, 10, 100, 100}, "spinner_outer");
  // The tint is taken when the picture is drawn, so putting the colour back afterwards must not
  // change the recorded command.
  GUI::color = Color::white();
  GUI::InvisibleButton({200, 200, 50, 50}, "Shortcut");
  GuiContext::Current().EndPass();
  const auto& commands = GuiContext::Current().Commands();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].tint, (Color{0.5f, 0.25f, 1, 1}));
  EXPECT_TRUE(commands[1].invisible);
  EXPECT_EQ(commands[1].kind, GuiCommandKind::Button);
}

TEST_F(GraphicsServicesTest, ClothSwaysOnlyWhileOn) {
  Cloth& cloth = GameObject::Create("Banner").AddComponent<Cloth>();
  engine.RunFrames(30);
  EXPECT_NE(cloth.SwayAngle(), 0.0f);
  // The sway swings both ways, so its size without the sign is held against the limit.
  EXPECT_LE(std::fabs(cloth.SwayAngle()), cloth.swayDegrees);
  cloth.SetEnabled(false);
  EXPECT_EQ(cloth.SwayAngle(), 0.0f);
}

TEST_F(GraphicsServicesTest, ScreenCaptureWithoutAWindowIsOnlyLogged) {
  LogCapture log;
  // No handler is set, so there is nothing to take the picture: the call returns false and logs
  // the path.
  EXPECT_FALSE(ScreenCapture::CaptureScreenshot("shot.png", 2));
  EXPECT_TRUE(log.Contains("shot.png"));
  EXPECT_FALSE(ScreenCapture::CaptureScreenshot("", 1));
  std::vector<std::pair<std::string, int>> asked;
  // The handler receives the path and the size after checking. It refers to a local list, so it is
  // taken out again before the test ends.
  ScreenCapture::SetHandler([&](const std::string& path, int size) {
    asked.emplace_back(path, size);
    return true;
  });
  // A size of 0 is raised to 1 before the handler sees it.
  EXPECT_TRUE(ScreenCapture::CaptureScreenshot("big.png", 0));  // at least the window's size
  ScreenCapture::SetHandler({});
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].second, 1);
}

}  // namespace
