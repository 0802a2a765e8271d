/*
 * Drives a headless engine frame by frame and checks when component hooks, destruction, routines,
 * delayed calls and messages take effect, then how scenes, resources and JSON numbers are read.
 * Recorder components write their hook calls through Note into a global journal, which the
 * EngineTest fixture points at its own vector for the length of one test. SceneTest adds a
 * temporary data folder with two scenes and a template. A test builds its TestEngine before it
 * creates objects, and time moves on only through RunFrames, at 1/60 s a frame.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "platform/engine/Component.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/json/Json.h"
#include "support/TestEngine.h"

using namespace platform;
using kelvard::test::LogCapture;
using kelvard::test::TempDir;
using kelvard::test::TestEngine;

namespace {

// Not owned: it points into the running fixture and is null outside EngineTest and the fixtures
// derived from it.
std::vector<std::string>* gJournal = nullptr;

// Without a journal the line is dropped, so a Recorder can also live in a test that has no
// fixture.
void Note(std::string line) {
  if (gJournal) gJournal->push_back(std::move(line));
}

// The label is read anew at each hook, so a test that sets it after AddComponent renames only the
// later entries: Awake and OnEnable have by then been noted as "r" if the object was active. Fixed
// steps are counted and not noted, as a frame may hold none or several of them.
class Recorder : public Component {
 public:
  std::string label = "r";
  void Awake() override { Note(label + ".Awake"); }
  void OnEnable() override { Note(label + ".OnEnable"); }
  void Start() override { Note(label + ".Start"); }
  void FixedUpdate() override { ++fixedSteps; }
  void Update() override { Note(label + ".Update"); }
  void LateUpdate() override { Note(label + ".LateUpdate"); }
  void OnGUI() override { Note(label + ".OnGUI"); }
  void OnDisable() override { Note(label + ".OnDisable"); }
  void OnDestroy() override { Note(label + ".OnDestroy"); }
  // The target path is resolved to an object here, before Awake. The pointer is not owning and
  // does not keep that object alive.
  void ApplyFields(const SceneFields& fields) override {
    fields.Get("label", label);
    target = fields.ObjectRef("target");
  }
  int fixedSteps = 0;
  GameObject* target = nullptr;
};
// Lets the scene and template files below name this type as "Recorder".
KELVARD_COMPONENT(Recorder);

// Fails in each Update, to show that the engine contains the exception within one component.
class Thrower : public Component {
 public:
  void Update() override { throw std::runtime_error("boom"); }
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { gJournal = &journal; }
  // The journal dies with the fixture, so the global pointer must be cleared first. The engine is
  // a local of the test body and is gone by then, so hooks run by its teardown still find the
  // journal.
  void TearDown() override { gJournal = nullptr; }
  std::vector<std::string> journal;
};

bool Has(const std::vector<std::string>& j, const std::string& s) { return std::find(j.begin(), j.end(), s) != j.end(); }

// Gives the first position, or the size of the journal when the entry is missing. In {"x", "y"},
// "y" gives 1 and "z" gives 2, so a "less than" check fails when its left entry was never noted.
size_t IndexOf(const std::vector<std::string>& j, const std::string& s) {
  return static_cast<size_t>(std::find(j.begin(), j.end(), s) - j.begin());
}

}  // namespace

TEST_F(EngineTest, HooksRunInTheDocumentedOrder) {
  TestEngine t;
  auto& rec = GameObject::Create("a").AddComponent<Recorder>();
  // Awake and OnEnable come at once; Start waits for the next frame.
  EXPECT_EQ(journal, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  t.RunFrames(1);
  EXPECT_LT(IndexOf(journal, "r.Start"), IndexOf(journal, "r.Update"));
  EXPECT_LT(IndexOf(journal, "r.Update"), IndexOf(journal, "r.LateUpdate"));
  EXPECT_LT(IndexOf(journal, "r.LateUpdate"), IndexOf(journal, "r.OnGUI"));
  journal.clear();
  // The journal was cleared before this second frame, so a Start found now would be a repeated
  // one.
  t.RunFrames(1);
  EXPECT_FALSE(Has(journal, "r.Start"));
  // Two frames of 1/60 s hold one fixed step of 0.02 s.
  EXPECT_EQ(rec.fixedSteps, 1);
}

TEST_F(EngineTest, DestroyTakesEffectAtTheEndOfTheFrame) {
  TestEngine t;
  auto& object = GameObject::Create("doomed");
  auto& rec = object.AddComponent<Recorder>();
  // A Ref turns false once its target is destroyed, so the test can ask about the object
  // afterwards without touching freed memory.
  Ref<Recorder> ref(rec);
  Ref<GameObject> objectRef(object);
  t.RunFrames(1);
  // This only schedules the removal. The hooks OnDisable and OnDestroy and the freeing come with
  // the next frame.
  GameObject::Destroy(object);
  EXPECT_TRUE(ref);  // still there until the frame ends
  t.RunFrames(1);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(objectRef);
  EXPECT_TRUE(Has(journal, "r.OnDisable"));
  EXPECT_LT(IndexOf(journal, "r.OnDisable"), IndexOf(journal, "r.OnDestroy"));
  EXPECT_EQ(GameObject::Find("doomed"), nullptr);
}

TEST_F(EngineTest, DelayedDestroyCountsGameTime) {
  TestEngine t;
  Ref<GameObject> ref(GameObject::Create("later"));
  GameObject::Destroy(*ref, 0.5f);
  // Half a second is 30 frames. After 20 frames 0.33 s have passed and the object must remain; 12
  // more make 0.53 s and it must be gone.
  t.RunFrames(20);
  EXPECT_TRUE(ref);
  t.RunFrames(12);
  EXPECT_FALSE(ref);
}

TEST_F(EngineTest, DeactivationDisablesChildrenAndDefersAwake) {
  TestEngine t;
  auto& parent = GameObject::Create("parent");
  auto& child = GameObject::Create("child");
  // Parented before the deactivation, so the child is inactive through its parent while its own
  // flag stays on.
  child.transform().SetParent(&parent.transform());
  parent.SetActive(false);
  auto& rec = child.AddComponent<Recorder>();
  // There is still time to set the label before Awake, because the component is not woken until
  // the parent becomes active.
  rec.label = "c";
  EXPECT_TRUE(journal.empty()) << "an inactive object's components are not woken";
  parent.SetActive(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
  parent.SetActive(false);
  EXPECT_TRUE(Has(journal, "c.OnDisable"));
  EXPECT_FALSE(child.activeInHierarchy());
  // activeSelf is the object's own switch, while activeInHierarchy also needs its parents to be
  // active.
  EXPECT_TRUE(child.activeSelf());
}

TEST_F(EngineTest, AFailingComponentDoesNotStopTheOthers) {
  TestEngine t;
  LogCapture log;
  // Created before the good object, so its exception comes earlier in the update pass and would
  // cut off the Recorder if it were not caught for each component.
  GameObject::Create("bad").AddComponent<Thrower>();
  GameObject::Create("good").AddComponent<Recorder>();
  t.RunFrames(2);
  EXPECT_TRUE(Has(journal, "r.Update"));
  EXPECT_TRUE(log.Contains("boom"));
}

namespace {

// Each overrides one per-frame hook only and counts its calls.
class OnlyFixedSteps : public Component {
 public:
  void FixedUpdate() override { ++calls; }
  int calls = 0;
};
class OnlyLateUpdates : public Component {
 public:
  void LateUpdate() override { ++calls; }
  int calls = 0;
};
class OnlyGui : public Component {
 public:
  void OnGUI() override { ++calls; }
  int calls = 0;
};

}  // namespace

TEST_F(EngineTest, AComponentKeepsTheOneHookItHasWhileSkippingTheEmptyOnes) {
  TestEngine t;
  GameObject& object = GameObject::Create("one-hook");
  auto& fixed = object.AddComponent<OnlyFixedSteps>();
  auto& late = object.AddComponent<OnlyLateUpdates>();
  auto& gui = object.AddComponent<OnlyGui>();
  // Six frames are 0.1 s, about five fixed steps of 0.02 s. The exact count hangs on rounding, so
  // only "more than none" is asked of it, while the other two hooks must run once a frame.
  t.RunFrames(6);
  const int fixedSoFar = fixed.calls;
  EXPECT_GT(fixedSoFar, 0);
  EXPECT_EQ(late.calls, 6);
  EXPECT_EQ(gui.calls, 6);
  object.SetActive(false);
  // These two frames must add nothing: 6 calls before and 3 after make the 9 expected below.
  t.RunFrames(2);
  object.SetActive(true);
  t.RunFrames(3);
  EXPECT_EQ(late.calls, 9) << "back in the pass once active again";
  EXPECT_EQ(gui.calls, 9);
  EXPECT_GT(fixed.calls, fixedSoFar);
}

TEST_F(EngineTest, ComponentsStartedLateStillUpdateInCreationOrder) {
  TestEngine t;
  GameObject& first = GameObject::Create("first");
  first.SetActive(false);
  // Created first but on an inactive object, so it is woken and started after the second
  // component, although its place in the order comes before it.
  auto& early = first.AddComponent<Recorder>();
  early.label = "early";
  auto& later = GameObject::Create("second").AddComponent<Recorder>();
  later.label = "later";
  t.RunFrames(2);
  EXPECT_FALSE(Has(journal, "early.Update"));
  first.SetActive(true);
  // Drops the Awake and OnEnable entries along with the earlier frames, leaving just the frame in
  // which the late component starts.
  journal.clear();
  t.RunFrames(1);
  ASSERT_TRUE(Has(journal, "early.Update"));
  // The late component's Start has to come before the other's Update, or it could not take its
  // earlier place in this same frame.
  EXPECT_LT(IndexOf(journal, "early.Start"), IndexOf(journal, "later.Update"));
  EXPECT_LT(IndexOf(journal, "early.Update"), IndexOf(journal, "later.Update"));
  EXPECT_LT(IndexOf(journal, "early.OnGUI"), IndexOf(journal, "later.OnGUI"));

  // A component destroyed before them moves everyone's place: the order holds.
  GameObject::Create("gone").AddComponent<Recorder>().label = "gone";
  GameObject& last = GameObject::Create("last");
  last.AddComponent<Recorder>().label = "last";
  t.RunFrames(1);
  GameObject::Destroy(*GameObject::Find("gone"));
  // The destroyed component leaves at the end of this frame. The journal is cleared after it, so
  // the next frame shows the order with the gap closed.
  t.RunFrames(1);
  journal.clear();
  t.RunFrames(1);
  EXPECT_FALSE(Has(journal, "gone.Update"));
  EXPECT_LT(IndexOf(journal, "early.Update"), IndexOf(journal, "later.Update"));
  EXPECT_LT(IndexOf(journal, "later.Update"), IndexOf(journal, "last.Update"));
  EXPECT_TRUE(Has(journal, "last.Update"));
}

namespace {

// Each routine leaves a mark in steps after a wait ends, so a test can read off how far it came.
// The routines are members that use this object's fields, so they may run only while it lives.
class RoutineHost : public Component {
 public:
  std::vector<std::string> steps;
  bool flag = false;

  Routine Child() {
    steps.push_back("child-start");
    co_await NextFrame();
    steps.push_back("child-end");
  }
  Routine Main() {
    steps.push_back("start");
    co_await NextFrame();
    steps.push_back("frame " + std::to_string(Time::frameCount));
    // The outer routine goes on only when the inner one has finished, with no extra frame in
    // between.
    co_await Child();
    steps.push_back("after-child");
    // The condition is asked again as frames pass. It captures this, so the wait must end with the
    // component.
    co_await Until([this] { return flag; });
    steps.push_back("flag");
  }
  // The waits follow one another: the real-time wait starts counting only after the game-time wait
  // is over.
  Routine Waits(float game, float real) {
    co_await Seconds(game);
    steps.push_back("game");
    co_await RealSeconds(real);
    steps.push_back("real");
  }
  Routine Fails() {
    // Suspending first makes the exception come out while the engine resumes the routine, and not
    // inside the caller's StartRoutine.
    co_await NextFrame();
    throw std::runtime_error("routine failed on purpose");
  }
};

}  // namespace

TEST(Routines, RunAtOnceThenResumeFrameByFrame) {
  TestEngine t;
  auto& host = GameObject::Create("host").AddComponent<RoutineHost>();
  host.StartRoutine(host.Main());
  EXPECT_EQ(host.steps, (std::vector<std::string>{"start"}));
  t.RunFrames(1);
  // A single frame carries the routine past its first wait and into the inner routine up to that
  // one's own wait, adding two steps to "start".
  ASSERT_EQ(host.steps.size(), 3u);
  EXPECT_EQ(host.steps[1], "frame 1");
  EXPECT_EQ(host.steps[2], "child-start");
  // The inner routine ends and the outer one resumes in this same frame, so "after-child" is
  // already the last step.
  t.RunFrames(1);
  EXPECT_EQ(host.steps.back(), "after-child");
  t.RunFrames(3);
  EXPECT_EQ(host.steps.back(), "after-child");
  host.flag = true;
  t.RunFrames(1);
  EXPECT_EQ(host.steps.back(), "flag");
}

TEST(Routines, GameSecondsStandStillWhilePausedRealSecondsDoNot) {
  TestEngine t;
  auto& host = GameObject::Create("host").AddComponent<RoutineHost>();
  Time::timeScale = 0.0f;
  host.StartRoutine(host.Waits(0.1f, 0.1f));
  // Half a second of real time goes by, far more than either wait, but at a time scale of zero no
  // game time does.
  t.RunFrames(30);
  EXPECT_TRUE(host.steps.empty());
  Time::timeScale = 1.0f;
  // Seven frames are 0.117 s, enough for the 0.1 s game wait. The real wait has only just begun,
  // so "real" must still be missing.
  t.RunFrames(7);
  EXPECT_EQ(host.steps, (std::vector<std::string>{"game"}));
  Time::timeScale = 0.0f;
  // Game time stands still again, yet another 0.117 s of real time finishes the second wait.
  t.RunFrames(7);
  EXPECT_EQ(host.steps, (std::vector<std::string>{"game", "real"}));
}

TEST(Routines, StopWithTheirObjectAndReportFailures) {
  TestEngine t;
  LogCapture log;
  auto& object = GameObject::Create("host");
  auto& host = object.AddComponent<RoutineHost>();
  host.StartRoutine(host.Main());
  // The routine is waiting for the next frame here. Were it still alive, the frames below would
  // add "frame 1" after "start".
  object.SetActive(false);
  t.RunFrames(3);
  EXPECT_EQ(host.steps, (std::vector<std::string>{"start"}));
  object.SetActive(true);
  host.StartRoutine(host.Fails());
  t.RunFrames(2);
  EXPECT_TRUE(log.Contains("routine failed on purpose"));
  auto& other = GameObject::Create("other").AddComponent<RoutineHost>();
  other.StartRoutine(other.Main());
  // Destroyed while its routine is suspended, so the engine has to drop the routine together with
  // its component.
  GameObject::Destroy(other.gameObject());
  t.RunFrames(3);  // nothing of the destroyed routine runs or crashes
}

TEST(Invoke, RunsAfterTheDelayAndCanBeCancelled) {
  TestEngine t;
  auto& host = GameObject::Create("host").AddComponent<RoutineHost>();
  int calls = 0;
  host.Invoke("CelebrateDelayed", 0.5f, [&] { ++calls; });
  // Adds ten where the other call adds one, so the total shows which of them ran. Cancelling by
  // name must leave the other pending.
  host.Invoke("Other", 0.1f, [&] { calls += 10; });
  EXPECT_TRUE(host.IsInvoking("CelebrateDelayed"));
  host.CancelInvoke("Other");
  // The delay of 0.5 s is 30 frames: 29 are too few, and the two that follow bring the total to
  // 31.
  t.RunFrames(29);
  EXPECT_EQ(calls, 0);
  t.RunFrames(2);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(host.IsInvoking("CelebrateDelayed"));
}

TEST(Messages, ReachRegisteredReceiversOnly) {
  TestEngine t;
  LogCapture log;
  auto& parent = GameObject::Create("parent");
  auto& child = GameObject::Create("child");
  child.transform().SetParent(&parent.transform());
  int hits = 0;
  std::string got;
  // The handler casts to std::string, and any_cast throws on another type. That is why the senders
  // below wrap their text instead of passing a plain literal, which would be stored as a const
  // char*.
  child.AddComponent<RoutineHost>().RegisterMessage("Die", [&](const std::any& arg) {
    ++hits;
    got = std::any_cast<std::string>(arg);
  });
  // SendMessage asks the parent object alone. Its child has a receiver but does not count, so the
  // call returns false and the required receiver is reported as missing.
  EXPECT_FALSE(parent.SendMessage("Die", std::string("fall"), SendMessageOptions::RequireReceiver));
  EXPECT_TRUE(log.Contains("SendMessage Die has no receiver!"));
  // A broadcast goes down to the children too and so reaches the handler.
  parent.BroadcastMessage("Die", std::string("cliff"));
  EXPECT_EQ(hits, 1);
  EXPECT_EQ(got, "cliff");
  child.SetActive(false);
  parent.BroadcastMessage("Die", std::string("again"));
  EXPECT_EQ(hits, 1) << "inactive objects get no messages";
}

namespace {

// Creates the missing folders and closes the file before returning, so the text can be read at
// once.
void WriteFile(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

class SceneTest : public EngineTest {
 protected:
  void SetUp() override {
    // The base sets the journal, without which the Recorders in the scenes would leave no trace.
    EngineTest::SetUp();
    // Keeper refers to World/Child, which stands later in the list and is inactive, so references
    // can be resolved only once the objects have been built. Broken names a component type that is
    // not registered, which must not spoil the rest of the scene.
    WriteFile(dir.path() / "Scenes" / "First.json", R"({
      "name": "First", "buildIndex": 3,
      "objects": [
        {"name": "Keeper", "components": [{"type": "Recorder", "fields": {"label": "keep", "target": "World/Child"}}]},
        {"name": "World", "position": [1, 2, 3], "children": [
          {"name": "Child", "active": false, "components": [{"type": "Recorder", "fields": {"label": "child"}}]}
        ]},
        {"template": "Templates/Thing", "name": "Thing1"},
        {"name": "Broken", "components": [{"type": "NoSuchComponent"}]}
      ]})");
    WriteFile(dir.path() / "Scenes" / "Second.json", R"({"name": "Second", "buildIndex": 4, "objects": [{"name": "Only"}]})");
    // The target "Part" is meant relative to the template's own root and not to the scene that
    // uses it.
    WriteFile(dir.path() / "Templates" / "Thing.json", R"({
      "name": "Thing", "children": [{"name": "Part"}],
      "components": [{"type": "Recorder", "fields": {"label": "thing", "target": "Part"}}]})");
  }
  TempDir dir;
};

}  // namespace

TEST_F(SceneTest, BuildsObjectsResolvesReferencesAndWakesAfterFields) {
  TestEngine t(dir.path());
  LogCapture log;
  int loaded = 0;
  const int token = SceneManager::sceneLoaded.Add([&](const Scene& s) {
    if (s.name == "First") ++loaded;
  });
  SceneManager::LoadScene("First");
  t.RunFrames(1);
  // The callback refers to a local variable of this test, so it must not stay registered after the
  // test ends.
  SceneManager::sceneLoaded.Remove(token);
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "First");
  EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 3);
  auto* keeper = GameObject::Find("Keeper")->GetComponent<Recorder>();
  ASSERT_NE(keeper, nullptr);
  EXPECT_EQ(keeper->label, "keep");
  ASSERT_NE(keeper->target, nullptr);
  EXPECT_EQ(keeper->target->name, "Child");
  // The label in this entry also proves the order: had Awake run before the fields were applied,
  // it would read "r.Awake".
  EXPECT_TRUE(Has(journal, "keep.Awake"));
  EXPECT_FALSE(Has(journal, "child.Awake")) << "inactive objects are not woken";
  auto* thing = GameObject::Find("Thing1");
  ASSERT_NE(thing, nullptr);
  auto* thingRec = thing->GetComponent<Recorder>();
  ASSERT_NE(thingRec->target, nullptr);
  EXPECT_EQ(thingRec->target->name, "Part") << "template paths resolve inside the template";
  EXPECT_EQ(GameObject::Find("World")->transform().position(), Vector3(1, 2, 3));
  EXPECT_TRUE(log.Contains("unknown component type 'NoSuchComponent'"));
}

TEST_F(SceneTest, LoadingKeepsOnlyPersistentObjects) {
  TestEngine t(dir.path());
  SceneManager::LoadScene("First");
  t.RunFrames(1);
  // Marks Keeper to outlive the coming load. World and Thing1 are unmarked and are destroyed when
  // Second replaces First.
  GameObject::DontDestroyOnLoad(*GameObject::Find("Keeper"));
  SceneManager::LoadScene("Second");
  t.RunFrames(1);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Second");
  EXPECT_NE(GameObject::Find("Keeper"), nullptr);
  EXPECT_EQ(GameObject::Find("World"), nullptr);
  EXPECT_NE(GameObject::Find("Only"), nullptr);
  EXPECT_TRUE(Has(journal, "thing.OnDestroy"));
}

TEST_F(SceneTest, AMissingSceneKeepsTheCurrentOne) {
  TestEngine t(dir.path());
  LogCapture log;
  SceneManager::LoadScene("First");
  t.RunFrames(1);
  // The file does not exist. The old scene may be torn down only when the new one can be read, so
  // World must still be found after the frame.
  SceneManager::LoadScene("Nowhere");
  t.RunFrames(1);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "First");
  EXPECT_NE(GameObject::Find("World"), nullptr);
  EXPECT_TRUE(log.Contains("Nowhere"));
  SceneManager::LoadScene("../First");
  t.RunFrames(1);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "First");
}

TEST_F(SceneTest, InstantiateBuildsATemplate) {
  TestEngine t(dir.path());
  // Differs in case from Templates/Thing.json on disk and must still find it.
  GameObject* made = GameObject::Instantiate("templates/THING");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->name, "Thing");
  EXPECT_EQ(made->GetComponent<Recorder>()->target->name, "Part");
  EXPECT_EQ(GameObject::Instantiate("Templates/Missing"), nullptr);
}

TEST_F(SceneTest, ResourcesAreFoundCaseInsensitivelyAndStayInsideTheRoot) {
  TestEngine t(dir.path());
  WriteFile(dir.path() / "Perks" / "Basic.txt", "a|b");
  WriteFile(dir.path() / "Perks" / "More.txt", "c");
  WriteFile(dir.path() / "Perks" / "Sub" / "Deep.txt", "d");
  // A real file just outside the root, so the refusals below are about the path and not about a
  // missing file.
  WriteFile(dir.path().parent_path() / "outside-secret.txt", "secret");
  // The files were written after the engine was built, so the resource lookup must take stock of
  // the folder again.
  Resources::Refresh();
  EXPECT_EQ(Resources::LoadText("perks/basic").value_or(""), "a|b");
  EXPECT_EQ(Resources::LoadText("PERKS/Basic.txt").value_or(""), "a|b");
  const auto listed = Resources::ListFolder("Perks", ".txt");
  // The listing leaves out the subfolder's Deep.txt, drops the extension and keeps the case used
  // on disk.
  EXPECT_EQ(listed, (std::vector<std::string>{"Perks/Basic", "Perks/More"}));
  // In turn: a step up out of the root, an absolute path, a climb out after a valid folder, a
  // backslash as separator, and an empty name.
  for (const char* bad : {"../outside-secret", "/etc/passwd", "Perks/../../outside-secret", "Perks\\Basic", ""}) {
    EXPECT_FALSE(Resources::Exists(bad)) << bad;
  }
  // Lies outside the temporary folder, so it is removed by hand.
  std::filesystem::remove(dir.path().parent_path() / "outside-secret.txt");
}

TEST(JsonRead, NumbersOutsideTheFieldAreErrorsNotWrapArounds) {
  int small = 7;
  // Each value is beyond an int: 1e999 exceeds even a double, 4294967296 is 2^32 and would wrap to
  // 0 in 32 bits, and -3000000000 would wrap to 1294967296.
  EXPECT_THROW(json::Read(json::Parse(R"({"n": 1e999})"), "n", small), JsonError);
  EXPECT_THROW(json::Read(json::Parse(R"({"n": 4294967296})"), "n", small), JsonError);
  EXPECT_THROW(json::Read(json::Parse(R"({"n": -3000000000})"), "n", small), JsonError);
  // A refused value leaves the variable as it was.
  EXPECT_EQ(small, 7);
  json::Read(json::Parse(R"({"n": -42})"), "n", small);
  EXPECT_EQ(small, -42);
  // A number written with a decimal point is accepted for an int when it is whole.
  json::Read(json::Parse(R"({"n": 12.0})"), "n", small);
  EXPECT_EQ(small, 12);
  enum class Kind : int { A = 0, B = 1 };
  Kind k = Kind::A;
  // An enum is read through its number and has the same range check as an int. Its name as text is
  // refused, as the last line shows.
  EXPECT_THROW(json::Read(json::Parse(R"({"k": 99999999999})"), "k", k), JsonError);
  json::Read(json::Parse(R"({"k": 1})"), "k", k);
  EXPECT_EQ(k, Kind::B);
  EXPECT_THROW(json::Read(json::Parse(R"({"k": "B"})"), "k", k), JsonError);
}
