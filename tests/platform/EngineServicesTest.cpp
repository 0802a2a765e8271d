// Engine services the screens build on: a ray against one collider, the
// character controller's hit notice, key names, and templates named by scene
// values as a resource or a scene object.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/KeyNames.h"
#include "platform/engine/ObjectTemplate.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"
#include "support/TestEngine.h"

using namespace platform;
using kelvard::test::TempDir;
using kelvard::test::TestEngine;

namespace {

// Keeps one entry for each notice, in the order they arrive and with repeats, so a test can tell a
// collider reported twice from one reported once.
class HitLog : public Component {
 public:
  std::vector<std::string> touched;
  void OnControllerColliderHit(const ControllerColliderHit& hit) override { touched.push_back(hit.gameObject().name); }
};

// Keeps the template its scene value names.
class TemplateHolder : public Component {
 public:
  ObjectTemplate held;
  // Holds what GetTemplate returned, so a template that could not be found can be told from one
  // that was.
  bool found = false;
  void ApplyFields(const SceneFields& fields) override { found = fields.GetTemplate("template", held); }
};
// Registration runs while static variables are set up, before the tests, so that scene data can
// name the type. Nothing reads the constant afterwards, hence maybe_unused.
[[maybe_unused]] const bool kHolder = ComponentRegistry::Register<TemplateHolder>("TemplateHolder");

TEST(EngineServices, ARayAgainstOneColliderSeesOnlyThatCollider) {
  TestEngine engine;
  GameObject& near = GameObject::Create("Near");
  near.AddComponent<BoxCollider>();
  GameObject& far = GameObject::Create("Far");
  far.transform().SetPosition({0, 0, 5});
  auto& farCollider = far.AddComponent<BoxCollider>();
  far.layer = Physics::kIgnoreRaycastLayer;
  engine.RunFrames(1);
  RaycastHit hit;
  const Ray ray{{0, 0, -10}, {0, 0, 1}};
  // The box is centred at z = 5 and is hit at z = 4.5, which is 14.5 units from the ray's start at
  // z = -10. A length of 100 reaches it and the length of 10 used further down does not.
  ASSERT_TRUE(farCollider.Raycast(ray, hit, 100.0f));  // behind Near, and on an ignored layer
  EXPECT_EQ(hit.collider, &farCollider);
  EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
  EXPECT_FALSE(farCollider.Raycast(ray, hit, 10.0f));  // too short
  farCollider.SetEnabled(false);
  EXPECT_FALSE(farCollider.Raycast(ray, hit, 100.0f));
}

TEST(EngineServices, AControllerIsToldOfWhatItsMoveTouchedOncePerCollider) {
  TestEngine engine;
  GameObject& wall = GameObject::Create("Wall");
  wall.transform().SetPosition({0, 1, 2});
  // Centred at z = 2 with a depth of 0.5, the wall has its near face at z = 1.75.
  wall.AddComponent<BoxCollider>().size = {4, 2, 0.5f};
  GameObject& figure = GameObject::Create("Figure");
  figure.transform().SetPosition({0, 1.1f, 0});
  auto& controller = figure.AddComponent<CharacterController>();
  auto& log = figure.AddComponent<HitLog>();
  engine.RunFrames(1);
  // This ends at z = 0.5, well short of the wall, so no notice may arrive yet.
  controller.Move({0, 0, 0.5f});
  EXPECT_TRUE(log.touched.empty());
  // Unblocked, this would go on to z = 3.5, beyond the wall. However the move is worked out
  // inside, the wall may be reported only once.
  controller.Move({0, 0, 3.0f});
  EXPECT_EQ(log.touched, std::vector<std::string>{"Wall"});
}

TEST(EngineServices, KeysAreNamedAsTheirCodesInAnyCase) {
  EXPECT_EQ(KeyNames::Parse("keypadplus"), KeyCode::KeypadPlus);
  EXPECT_EQ(KeyNames::Parse("Escape"), KeyCode::Escape);
  EXPECT_EQ(KeyNames::Parse("a"), KeyCode::A);
  // An unknown name gives a result that tests as false instead of some default key.
  EXPECT_FALSE(KeyNames::Parse("Hyper"));
  EXPECT_EQ(KeyNames::Name(KeyCode::KeypadMinus), "KeypadMinus");
}

TEST(EngineServices, ATemplateIsASceneObjectOrAResource) {
  TempDir data;
  // The folders come first because an ofstream creates the file but not its missing parent
  // folders.
  std::filesystem::create_directories(data.path() / "Scenes");
  std::filesystem::create_directories(data.path() / "Props");
  // The unnamed stream closes at the end of the statement, so the text is on disk before the
  // engine is built on this folder.
  std::ofstream(data.path() / "Props" / "Lantern.json") << R"({"name": "Lantern"})";
  std::ofstream(data.path() / "Scenes" / "Yard.json") << R"({"name": "Yard", "objects": [
    {"name": "Hidden", "active": false, "children": [{"name": "Barrel", "position": [1, 2, 3],
      "components": [{"type": "BoxCollider"}]}]},
    {"name": "FromObject", "components": [{"type": "TemplateHolder", "fields": {"template": "Hidden/Barrel"}}]},
    {"name": "FromResource", "components": [{"type": "TemplateHolder", "fields": {"template": {"resource": "Props/Lantern"}}}]},
    {"name": "FromNothing", "components": [{"type": "TemplateHolder", "fields": {"template": "Nowhere"}}]}
  ]})";
  TestEngine engine(data.path());
  SceneManager::LoadScene("Yard");
  engine.RunFrames(1);
  auto holder = [](const char* name) { return GameObject::Find(name)->GetComponent<TemplateHolder>(); };
  ASSERT_TRUE(holder("FromObject")->found);
  // The position given here replaces the barrel's own [1, 2, 3]. The copy also gets no hidden
  // parent, which is why it can be active while its original is not.
  GameObject* copy = holder("FromObject")->held.Instantiate({7, 0, 0}, {});
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name, "Barrel");
  EXPECT_TRUE(copy->activeInHierarchy());  // shown, though its original is hidden
  EXPECT_NE(copy->GetComponent<BoxCollider>(), nullptr);
  EXPECT_EQ(copy->transform().position(), (Vector3{7, 0, 0}));

  ASSERT_TRUE(holder("FromResource")->found);
  GameObject* lantern = holder("FromResource")->held.Instantiate();
  ASSERT_NE(lantern, nullptr);
  EXPECT_EQ(lantern->name, "Lantern");
  // The path matches neither a scene object nor a resource, so the lookup reports failure and the
  // holder itself is still built.
  EXPECT_FALSE(holder("FromNothing")->found);
}

}  // namespace
