/*
 * Tests coroutine jobs and their shared host, object pools, spawners and triggers, which build on
 * one another: a spawner can take its objects from a pool and run its series as a job, and a
 * trigger can start it by message. The fixtures are layered in the same way, with PoolTest
 * supplying the template that SpawnerTest spawns. Frames advances the engine, and many checks
 * depend on how many frames have passed, because job steps, destruction and timed series show
 * their effect as frames run.
 */
#include <gtest/gtest.h>

#include "platform/engine/SceneManager.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "presentation/GenericSpawner.h"
#include "presentation/GenericTrigger.h"
#include "presentation/Job.h"
#include "presentation/JobManager.h"
#include "presentation/Note.h"
#include "presentation/ObjectRecycler.h"
#include "presentation/RecyclerConnection.h"
#include "PresentationTestSupport.h"

namespace kelvard::test {
namespace {

using platform::GameObject;

// Counts a step before each of its three waits, so steps tells how far a job has come. The counter
// is held by reference inside the coroutine, so the caller's variable must outlive the job.
platform::Routine ThreeSteps(int& steps) {
  for (int i = 0; i < 3; ++i) {
    ++steps;
    co_await platform::NextFrame();
  }
}

class JobTest : public PresentationTest {};

TEST_F(JobTest, AJobRunsItsRoutineOnTheHostAndReportsItsEnd) {
  int steps = 0;
  std::vector<bool> completions;
  // Without the second argument the job stays idle until Start; the tests that pass true get it
  // started at once.
  auto job = Job::Make(ThreeSteps(steps));
  job->JobComplete.Add([&](bool killed) { completions.push_back(killed); });
  EXPECT_FALSE(job->IsRunning());
  job->Start();
  EXPECT_TRUE(job->IsRunning());
  EXPECT_EQ(steps, 0);  // the first frame is waited out
  Frames(1);
  EXPECT_EQ(steps, 1);
  // Two steps are left; the spare frames let the routine run off its end and the job report it.
  Frames(5);
  EXPECT_EQ(steps, 3);
  EXPECT_FALSE(job->IsRunning());
  // One completion with killed false marks a routine that reached its own end.
  EXPECT_EQ(completions, std::vector<bool>{false});
}

TEST_F(JobTest, ClearingIsRunningEndsTheJobAfterItsWaitWithoutAnotherStep) {
  int steps = 0;
  int completions = 0;
  auto job = Job::Make(ThreeSteps(steps), true);
  job->JobComplete.Add([&](bool) { ++completions; });
  Frames(1);
  ASSERT_EQ(steps, 1);
  // The routine has taken one step and is in its wait. Clearing the flag lets no further step run,
  // yet JobComplete is still raised, and just once.
  job->SetIsRunning(false);
  Frames(4);
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(completions, 1);
}

TEST_F(JobTest, OneHostIsMadeOnDemandAndDiesWithItsSceneTakingItsJobs) {
  JobManager* first = JobManager::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(JobManager::Instance(), first);
  EXPECT_EQ(GameObject::FindObjectsOfType<JobManager>().size(), 1u);

  int steps = 0;
  std::vector<bool> completions;
  auto job = Job::Make(ThreeSteps(steps), true);
  job->JobComplete.Add([&](bool killed) { completions.push_back(killed); });
  Frames(1);
  // Loading the scene takes the host away and the job with it, in the middle of its routine. So
  // steps stays at 1 and the completion carries killed as true, unlike a normal end.
  platform::SceneManager::LoadScene("Empty");
  Frames(3);
  EXPECT_EQ(steps, 1);
  EXPECT_FALSE(job->IsRunning());
  EXPECT_EQ(completions, std::vector<bool>{true});
}

TEST_F(JobTest, AfterTheQuitNoticeNoHostIsMade) {
  engine.engine().NotifyQuit();
  EXPECT_EQ(JobManager::Instance(), nullptr);
  int steps = 0;
  // The job is asked to start at once but gets no host. It must come back as killed and not
  // running, so that a caller need not check for the quit itself.
  auto job = Job::Make(ThreeSteps(steps), true);
  EXPECT_FALSE(job->IsRunning());
  EXPECT_TRUE(job->jobWasKilled());
}

TEST_F(JobTest, ANoteRemovesItselfWhenTheGameRuns) {
  GameObject& o = GameObject::Create("Marker");
  o.AddComponent<Note>();
  Frames(1);
  EXPECT_EQ(o.GetComponent<Note>(), nullptr);
}

// ---- pools ----------------------------------------------------------------------------------

class PoolTest : public PresentationTest {
 protected:
  PoolTest() {
    GameObject& t = GameObject::Create("Crate");
    t.AddComponent<RecyclerConnection>();
    t.SetActive(false);
    const platform::Json spec = {{"name", "Crate"}, {"components", {{{"type", "RecyclerConnection"}}}}};
    // The template is built from the spec and not from the object t. Its RecyclerConnection is
    // what lets a pooled crate find the way back to its pool.
    crate = platform::ObjectTemplate::FromSpec(spec, "Crate");
  }
  platform::ObjectTemplate crate;
};

TEST_F(PoolTest, AFullPoolGrowsAndADestroyedObjectIsDroppedFirst) {
  auto pool = ObjectRecycler::Make(crate, 3);
  EXPECT_EQ(pool->TotalCount(), 3);
  EXPECT_EQ(pool->AvailableCount(), 3);
  std::vector<std::pair<int, int>> counts;
  // Added after the pool has been filled, so counts holds the changes from the requests on. The
  // fourth request finds no free crate and the pool makes one more, which reports 0 available of
  // 4.
  pool->OnObjectRecyclerChanged.Add([&](int available, int total) { counts.emplace_back(available, total); });
  GameObject* a = pool->NextFree();
  pool->NextFree();
  pool->NextFree();
  GameObject* fourth = pool->NextFree();
  ASSERT_NE(fourth, nullptr);
  EXPECT_EQ(pool->TotalCount(), 4);
  EXPECT_EQ(counts.back(), (std::pair<int, int>{0, 4}));
  // A pooled object knows its pool.
  EXPECT_TRUE(fourth->GetComponent<RecyclerConnection>()->Recycle());
  EXPECT_EQ(counts.back(), (std::pair<int, int>{1, 4}));  // counted after freeing
  EXPECT_FALSE(fourth->activeSelf());
  // This crate is still handed out when it is destroyed. At the next request the pool drops the
  // dead entry, going from 4 to 3, and then serves the recycled fourth crate, so it need not grow.
  GameObject::Destroy(*a);
  Frames(1);
  pool->NextFree();
  EXPECT_EQ(pool->TotalCount(), 3);
}

TEST_F(PoolTest, ClearingInactiveObjectsDestroysOnlyTheFreeOnes) {
  auto pool = ObjectRecycler::Make(crate, 2);
  GameObject* used = pool->NextFree();
  // One crate is in use and one is free. The free one is destroyed, and the pool also lets go of
  // the used one: its total falls to 0 while that crate lives on, still active.
  pool->ClearInactiveObjects();
  Frames(1);
  EXPECT_EQ(pool->TotalCount(), 0);
  ASSERT_NE(GameObject::Find("Crate"), nullptr);
  EXPECT_TRUE(used->activeSelf());
}

TEST_F(PoolTest, AConnectionWhosePoolIsGoneTakesNothingBack) {
  GameObject* object = nullptr;
  {
    // The pool ends with this block while its crate lives on. The connection has to notice that:
    // Recycle returns false and leaves the crate active.
    auto pool = ObjectRecycler::Make(crate, 1);
    object = pool->NextFree();
  }
  EXPECT_FALSE(object->GetComponent<RecyclerConnection>()->Recycle());
  EXPECT_TRUE(object->activeSelf());
}

// ---- spawners -------------------------------------------------------------------------------

class SpawnerTest : public PoolTest {
 protected:
  GenericSpawner& MakeSpawner(bool useJobs = true) {
    GameObject& o = GameObject::Create("Spawner");
    // Away from the origin, so a spawn left at the default place would be noticed.
    o.transform().SetPosition({1, 2, 3});
    auto& s = o.AddComponent<GenericSpawner>();
    s.objectToSpawn = crate;
    s.useJobManager = useJobs;
    s.OnStopSpawning.Add([this] { ++stops; });
    return s;
  }
  int stops = 0;
};

TEST_F(SpawnerTest, ASpawnIsPlacedAtTheSpawnerAndCountedAgainstItsLimit) {
  auto& s = MakeSpawner();
  s.maxAmount = 5;
  Frames(1);
  GameObject* made = s.Spawn();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->transform().position(), (platform::Vector3{1, 2, 3}));
  EXPECT_EQ(s.GetSpawnsLeft(), 4);
  // One spawn has been made. A negative count must leave that 1 as it is.
  s.setSpawnCount(-3);
  EXPECT_EQ(s.spawnCount(), 1);
}

TEST_F(SpawnerTest, ASeriesAfterThatManySpawnsSpawnsNothingAndStopsAtOnce) {
  auto& s = MakeSpawner(false);
  Frames(1);
  for (int i = 0; i < 3; ++i) s.Spawn();
  // The amount is compared with the running spawn count, not with a fresh one. Three spawns are
  // already made, so a series of three is finished before it begins.
  s.SpawnAmount(3);
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(s.spawnCount(), 3);
}

TEST_F(SpawnerTest, AnEndlessSeriesSpawnsOnePerInterval) {
  auto& s = MakeSpawner(false);
  s.spawnInterval = 0.5f;
  Frames(1);
  // An amount of -1 means no end. At one spawn per half second, 60 frames allow two or three
  // depending on when the first one falls, and the limits leave room for that.
  s.SpawnAmount(-1);
  Frames(60);  // one second
  EXPECT_GE(s.spawnCount(), 2);
  EXPECT_LE(s.spawnCount(), 4);
}

TEST_F(SpawnerTest, AJobSeriesStopsTwiceOnceAsASeriesAndOnceAsAJob) {
  auto& s = MakeSpawner(true);
  s.maxAmount = 2;
  Frames(1);
  s.SpawnAmount(2);
  Frames(10);
  EXPECT_EQ(s.spawnCount(), 2);
  // The end of the series and the completion of its job each raise OnStopSpawning, so a listener
  // must cope with two calls for one series.
  EXPECT_EQ(stops, 2);
  ASSERT_TRUE(s.job);
  EXPECT_FALSE(s.job->IsRunning());
}

TEST_F(SpawnerTest, ASpawnerDestroyedDuringItsSeriesEndsIt) {
  auto& s = MakeSpawner(true);
  s.spawnInterval = 0.1f;
  Frames(1);
  s.SpawnAmount(10);
  Frames(10);
  // The job and the count are taken now, because s must not be used once its object is destroyed.
  // Ten frames at an interval of 0.1 s leave most of the ten spawns still to come.
  auto job = s.job;
  const int made = s.spawnCount();
  GameObject::Destroy(s.gameObject());
  Frames(30);
  EXPECT_FALSE(job->IsRunning());
  EXPECT_LT(made, 10);
}

TEST_F(SpawnerTest, AnExhaustedSpawnerWithoutAPoolOnlyDestroysItself) {
  auto& s = MakeSpawner(false);
  s.useObjectRecycler = false;
  s.destroyWhenEmpty = true;
  // The first spawn uses up the whole limit. Without a pool the spawner then removes its own
  // component, while the object it sat on stays in the scene.
  s.maxAmount = 1;
  Frames(1);
  GameObject* made = s.Spawn();
  ASSERT_NE(made, nullptr);
  Frames(1);
  EXPECT_EQ(GameObject::Find("Spawner")->GetComponent<GenericSpawner>(), nullptr);
  EXPECT_NE(GameObject::Find("Spawner"), nullptr);
}

TEST_F(SpawnerTest, ATriggerFeedsASpawnerByItsMessages) {
  auto& s = MakeSpawner(false);
  Frames(1);
  GameObject& plate = GameObject::Create("Plate");
  auto& trigger = plate.AddComponent<GenericTrigger>();
  // The trigger knows the spawner by this message name and an integer alone, so a renamed message
  // would break the link without a compile error.
  trigger.messageToSend = "SpawnAmount";
  trigger.messageParameter = GenericTrigger::MessageParameterType::Integer;
  trigger.messageParameterInt = 2;
  trigger.targets = {GenericTrigger::Target{&s.gameObject(), nullptr}};
  auto& wall = plate.AddComponent<platform::BoxCollider>();
  // Called directly, so the test needs no physics contact; the collider merely plays the visitor.
  trigger.DoTriggerActivation(wall);
  Frames(3);
  EXPECT_EQ(s.spawnCount(), 2);
  // Reset sets the count back to 0, so the one spawn after it gives 1 and not 3.
  s.gameObject().SendMessage("Reset");
  s.gameObject().SendMessage("Spawn");
  EXPECT_EQ(s.spawnCount(), 1);
}

// ---- triggers -------------------------------------------------------------------------------

class Receiver : public platform::Component {
 public:
  Receiver() {
    RegisterMessage("OnTriggerActivation", [this](const std::any& arg) {
      ++count;
      // The pointer form of any_cast gives null for an empty argument or another type, so lastInt
      // keeps its value and nothing is thrown.
      if (const int* i = std::any_cast<int>(&arg)) lastInt = *i;
    });
  }
  int count = 0;
  int lastInt = 0;
};

class TriggerTest : public PresentationTest {
 protected:
  // The visitor has its body on the parent and its collider on a child, which lets a test tell
  // whether a trigger goes from the collider to the body. Trigger and receiver share one object,
  // because a trigger without targets sends its message there.
  TriggerTest() {
    GameObject& o = GameObject::Create("Gate");
    trigger = &o.AddComponent<GenericTrigger>();
    receiver = &o.AddComponent<Receiver>();
    GameObject& visitor = GameObject::Create("Visitor");
    body = &visitor.AddComponent<platform::Rigidbody>();
    GameObject& foot = GameObject::Create("Foot");
    foot.transform().SetParent(&visitor.transform(), false);
    collider = &foot.AddComponent<platform::BoxCollider>();
    Frames(1);
  }
  GenericTrigger* trigger = nullptr;
  Receiver* receiver = nullptr;
  platform::Rigidbody* body = nullptr;
  platform::BoxCollider* collider = nullptr;
};

TEST_F(TriggerTest, RepeatAmountAndCooldownLimitActivationsButNotTheFirst) {
  trigger->repeatAmount = 2;
  for (int i = 0; i < 4; ++i) trigger->DoTriggerActivation(*collider);
  EXPECT_EQ(receiver->count, 2);

  trigger->repeatAmount = -1;
  trigger->cooldown = 1.5f;
  GenericTrigger& fresh = GameObject::Create("Fresh").AddComponent<GenericTrigger>();
  fresh.cooldown = 1.5f;
  fresh.messageParameter = GenericTrigger::MessageParameterType::Integer;
  fresh.messageParameterInt = 7;
  auto& r = fresh.gameObject().AddComponent<Receiver>();
  fresh.DoTriggerActivation(*collider);  // at time near 0: the cooldown does not hold it back
  EXPECT_EQ(r.count, 1);
  EXPECT_EQ(r.lastInt, 7);
  // No time has passed since the last activation, so the cooldown blocks this one. The 100 frames
  // below are about 1.67 s, just over the 1.5 s needed.
  fresh.DoTriggerActivation(*collider);
  EXPECT_EQ(r.count, 1);
  Frames(100);  // past 1.5 s
  fresh.DoTriggerActivation(*collider);
  EXPECT_EQ(r.count, 2);
}

TEST_F(TriggerTest, TheColliderAsTargetIsItsBodysObjectOrItsOwn) {
  // The collider sits on Foot, but the object switched off is Visitor, which holds the body. Wall
  // has no body, so there the collider's own object is the target.
  trigger->useColliderAsTarget = true;
  trigger->action = GenericTrigger::Mode::Deactivate;
  trigger->DoTriggerActivation(*collider);
  EXPECT_FALSE(body->gameObject().activeSelf());
  body->gameObject().SetActive(true);
  GameObject& wall = GameObject::Create("Wall");
  auto& wallCollider = wall.AddComponent<platform::BoxCollider>();
  trigger->DoTriggerActivation(wallCollider);
  EXPECT_FALSE(wall.activeSelf());
}

TEST_F(TriggerTest, EnableAndDisableActOnComponentTargetsAndObjectActionsOnTheirObjects) {
  GameObject& lamp = GameObject::Create("Lamp");
  auto& light = lamp.AddComponent<Receiver>();
  // The target names both the object and its component, so one entry serves all the modes tried
  // below.
  trigger->targets = {GenericTrigger::Target{&lamp, &light}};
  trigger->action = GenericTrigger::Mode::Disable;
  trigger->DoTriggerActivation(*collider);
  EXPECT_FALSE(light.enabled());
  trigger->action = GenericTrigger::Mode::Enable;
  trigger->DoTriggerActivation(*collider);
  EXPECT_TRUE(light.enabled());
  trigger->action = GenericTrigger::Mode::Destroy;
  trigger->DoTriggerActivation(*collider);
  Frames(1);
  EXPECT_EQ(GameObject::Find("Lamp"), nullptr);
  // The destroyed target is skipped from now on.
  trigger->action = GenericTrigger::Mode::SendMessage;
  // The receiver sits on the trigger's own object. Its count of 0 shows that a trigger whose
  // target has died does not fall back to that object.
  trigger->DoTriggerActivation(*collider);
  EXPECT_EQ(receiver->count, 0);
}

TEST_F(TriggerTest, ReplaceWithoutSourceLeavesTheTargetAndWithOneSwapsIt) {
  GameObject& barrel = GameObject::Create("Barrel");
  barrel.transform().SetPosition({5, 0, 0});
  trigger->targets = {GenericTrigger::Target{&barrel, nullptr}};
  trigger->action = GenericTrigger::Mode::Replace;
  // No source is set yet, so the barrel must survive. Destroying it before looking for a source
  // would leave nothing in its place.
  trigger->DoTriggerActivation(*collider);
  Frames(1);
  ASSERT_NE(GameObject::Find("Barrel"), nullptr);
  trigger->source = platform::ObjectTemplate::FromSpec({{"name", "Wreck"}}, "Wreck");
  trigger->DoTriggerActivation(*collider);
  Frames(1);
  EXPECT_EQ(GameObject::Find("Barrel"), nullptr);
  GameObject* wreck = GameObject::Find("Wreck");
  ASSERT_NE(wreck, nullptr);
  // The wreck stands where the barrel stood, not at the origin.
  EXPECT_EQ(wreck->transform().position(), (platform::Vector3{5, 0, 0}));
}

}  // namespace
}  // namespace kelvard::test
