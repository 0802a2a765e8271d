/*
 * Pins down the timeline of the Animation component: when clip events fire, how clips stop, fade,
 * queue and loop, and how clips are read from JSON. The timeline tests advance the component by
 * hand with chosen steps, and a Receiver on the same object records the messages the clips send,
 * so a test can compare counts and order with the event times. A few tests run the engine's frames
 * instead, to cover the game clock, automatic start and repeatable results. The file tests write
 * clips into a temporary folder and start an engine on it.
 */
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/anim/Animation.h"
#include "platform/anim/AnimationClip.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "support/TestEngine.h"

using namespace platform;
using kelvard::test::LogCapture;
using kelvard::test::TempDir;
using kelvard::test::TestEngine;

namespace {

// Answers the messages the clips send and writes them down.
class Receiver : public Component {
 public:
  struct Call {
    std::string name;
    std::any arg;
    float time;  // the clip time it was called at, when a state is watched
  };
  std::vector<Call> calls;
  // Not owned: it points at a state held by the Animation, so it must not be used beyond that
  // state's life. Null records -1 as the time.
  const AnimationState* watch = nullptr;
  // Runs after the call is recorded and while the animation is still advancing, so it may stop or
  // start clips in mid-frame.
  std::function<void(const std::string&)> onCall;

  void Awake() override {
    // Only names in this list are recorded, so an event with a new name needs an entry here.
    // Capturing the pointer by value is enough, as string literals live as long as the program.
    for (const char* name : {"StartAttack", "EndAttack", "Tick", "Hit", "Mid", "End", "Start", "Param"}) {
      RegisterMessage(name, [this, name](const std::any& arg) {
        calls.push_back({name, arg, watch ? watch->time : -1.0f});
        if (onCall) onCall(name);
      });
    }
  }
  int Count(const std::string& name) const {
    int n = 0;
    for (const auto& c : calls) n += c.name == name;
    return n;
  }
};

AnimationClip Clip(std::string name, float length, WrapMode wrap, std::vector<std::pair<float, std::string>> events = {}) {
  std::vector<AnimationEvent> list;
  for (auto& [t, f] : events) {
    AnimationEvent e;
    e.time = t;
    e.functionName = f;
    list.push_back(e);
  }
  return AnimationClip(std::move(name), length, wrap, std::move(list));
}

class AnimationTest : public ::testing::Test {
 protected:
  AnimationTest() : object(GameObject::Create("Figure")) {
    receiver = &object.AddComponent<Receiver>();
    anim = &object.AddComponent<Animation>();
  }
  // Steps the timeline directly, with exact times.
  void Step(float dt, int times = 1) {
    // Each pass is a frame of its own: Step(0.1f, 5) makes five small advances, not one of 0.5 s.
    for (int i = 0; i < times; ++i) anim->Advance(dt);
  }

  // Declared ahead of object, so the engine exists when the constructor's initializer list creates
  // the figure.
  TestEngine engine;
  GameObject& object;
  Receiver* receiver = nullptr;
  Animation* anim = nullptr;
};

}  // namespace

TEST_F(AnimationTest, EventsFireExactlyOncePerCrossing) {
  anim->AddClip(Clip("attackFast", 1.0f, WrapMode::Once, {{0.25f, "StartAttack"}, {0.5f, "EndAttack"}, {1.0f, "End"}}));
  anim->Play("attackFast");
  // Multiples of 0.125 are exact in binary floating point, so the time runs 0.125, 0.25, 0.375,
  // 0.875, 1.375 and truly meets 0.25. An event on a frame's end belongs to that frame and not
  // also to the next one.
  Step(0.125f);
  EXPECT_TRUE(receiver->calls.empty());
  Step(0.125f);  // lands exactly on 0.25
  EXPECT_EQ(receiver->Count("StartAttack"), 1);
  Step(0.125f);  // leaves it behind
  EXPECT_EQ(receiver->Count("StartAttack"), 1);
  Step(0.5f);  // crosses 0.5 on the way to 0.875
  EXPECT_EQ(receiver->Count("EndAttack"), 1);
  EXPECT_TRUE(anim->IsPlaying("attackFast"));
  Step(0.5f);  // past the end: the event at the end fires and the clip stops
  EXPECT_EQ(receiver->Count("End"), 1);
  EXPECT_FALSE(anim->IsPlaying("attackFast"));
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_EQ((*anim)["attackFast"]->time, 0.0f);  // rewound
  Step(0.5f, 4);
  EXPECT_EQ(receiver->calls.size(), 3u);
  // In order of their times.
  EXPECT_EQ(receiver->calls[0].name, "StartAttack");
  EXPECT_EQ(receiver->calls[1].name, "EndAttack");
  EXPECT_EQ(receiver->calls[2].name, "End");
}

TEST_F(AnimationTest, OneLongFrameFiresEveryEventItCrossesInOrder) {
  // Listed with the later event first; the single step from 0 to 0.9 must still send 0.3 before
  // 0.6.
  anim->AddClip(Clip("swing", 1.0f, WrapMode::Once, {{0.6f, "EndAttack"}, {0.3f, "StartAttack"}}));
  anim->Play("swing");
  Step(0.9f);
  ASSERT_EQ(receiver->calls.size(), 2u);
  EXPECT_EQ(receiver->calls[0].name, "StartAttack");
  EXPECT_EQ(receiver->calls[1].name, "EndAttack");
}

TEST_F(AnimationTest, AnEventAtTheStartFiresWhenTheClipStarts) {
  anim->AddClip(Clip("salute", 1.0f, WrapMode::Once, {{0.0f, "Start"}}));
  anim->Play("salute");
  // The first frame includes its starting point, or an event at 0 would be skipped; later frames
  // leave theirs out, which keeps the count at 1.
  Step(0.1f);
  EXPECT_EQ(receiver->Count("Start"), 1);
  Step(0.1f, 5);
  EXPECT_EQ(receiver->Count("Start"), 1);
}

TEST_F(AnimationTest, ALoopingClipFiresEachLoop) {
  anim->AddClip(Clip("idleBattle", 0.5f, WrapMode::Loop, {{0.1f, "Tick"}, {0.0f, "Start"}}));
  anim->Play("idleBattle");
  // Tick falls at 0.1, 0.6, 1.1 and 1.6. Stopping at 1.95 keeps clear of the loop start at 2.0,
  // where rounding of the summed steps would decide the count.
  Step(0.05f, 39);  // 1.95 s: four loops begun
  EXPECT_EQ(receiver->Count("Tick"), 4);
  EXPECT_EQ(receiver->Count("Start"), 4);  // at 0, 0.5, 1.0 and 1.5
  EXPECT_TRUE(anim->IsPlaying("idleBattle"));
  // The time is not wrapped to the clip's length, so normalizedTime counts loops: 1.95 / 0.5 =
  // 3.9.
  EXPECT_NEAR((*anim)["idleBattle"]->time, 1.95f, 1e-4f);  // keeps counting
  EXPECT_NEAR((*anim)["idleBattle"]->normalizedTime(), 3.9f, 1e-3f);
  // A frame longer than two loops fires the event twice (at 2.1 and 2.6).
  Step(1.1f);
  EXPECT_EQ(receiver->Count("Tick"), 6);
}

TEST_F(AnimationTest, PingPongFiresOnTheWayOutAndBack) {
  anim->AddClip(Clip("sway", 1.0f, WrapMode::PingPong, {{0.25f, "Tick"}, {1.0f, "End"}}));
  anim->Play("sway");
  // Four seconds over a 1 s clip meet Tick at 0.25, 1.75, 2.25 and 3.75. End lies on the turning
  // point and counts once per turn, at 1.0 and 3.0.
  Step(0.1f, 40);  // four legs: out, back, out, back
  EXPECT_EQ(receiver->Count("Tick"), 4);
  EXPECT_EQ(receiver->Count("End"), 2);
}

TEST_F(AnimationTest, ClampForeverPlaysOnAndFiresOnce) {
  anim->AddClip(Clip("fall", 0.5f, WrapMode::ClampForever, {{0.4f, "Hit"}}));
  anim->Play("fall");
  Step(0.1f, 30);
  EXPECT_EQ(receiver->Count("Hit"), 1);
  EXPECT_TRUE(anim->IsPlaying("fall"));
}

TEST_F(AnimationTest, PlayOnAPlayingClipDoesNotRewind) {
  anim->AddClip(Clip("salute", 2.0f, WrapMode::Once, {{0.05f, "Start"}}));
  anim->Play("salute");
  Step(0.3f);
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(anim->Play("salute"));  // every frame, as the intro does
    Step(0.1f);
  }
  EXPECT_NEAR((*anim)["salute"]->time, 0.8f, 1e-5f);
  EXPECT_EQ(receiver->Count("Start"), 1);
  // With a time it starts there, and the events from that time on are due again.
  anim->Play("salute", 0.05f);
  EXPECT_EQ((*anim)["salute"]->time, 0.05f);
  // The event lies exactly on the chosen start of 0.05 and still fires, as an event at 0 does in a
  // clip's first frame.
  Step(0.1f);
  EXPECT_EQ(receiver->Count("Start"), 2);
  anim->Rewind("salute");
  EXPECT_EQ((*anim)["salute"]->time, 0.0f);
}

TEST_F(AnimationTest, PlayStopsTheOthersOfItsLayerOnly) {
  anim->AddClip(Clip("a", 1, WrapMode::Loop));
  anim->AddClip(Clip("b", 1, WrapMode::Loop));
  anim->AddClip(Clip("overlay", 1, WrapMode::Loop));
  (*anim)["overlay"]->layer = 1;
  anim->Play("a");
  anim->Play("overlay");
  Step(0.2f);
  // Both a and b are on the default layer, so a is stopped and rewound, while overlay on layer 1
  // goes on.
  anim->Play("b");
  EXPECT_FALSE(anim->IsPlaying("a"));
  EXPECT_EQ((*anim)["a"]->time, 0.0f);
  EXPECT_TRUE(anim->IsPlaying("overlay"));
  anim->Play("b", PlayMode::StopAll);
  EXPECT_FALSE(anim->IsPlaying("overlay"));
  EXPECT_EQ((*anim)["b"]->weight, 1.0f);
}

TEST_F(AnimationTest, CrossFadeBlendsWeightsOverTheFadeTime) {
  anim->AddClip(Clip("idleBattle", 1.0f, WrapMode::Loop));
  anim->AddClip(Clip("guard", 1.0f, WrapMode::Loop));
  anim->Play("idleBattle");
  Step(0.5f);
  anim->CrossFade("guard", 0.25f);
  EXPECT_TRUE(anim->IsPlaying("guard"));
  EXPECT_EQ((*anim)["guard"]->time, 0.0f);
  // Half of the 0.25 s fade gives each clip a weight of 0.5, and the outgoing clip's time goes on
  // from 0.5 to 0.625.
  Step(0.125f);
  EXPECT_NEAR((*anim)["idleBattle"]->weight, 0.5f, 1e-5f);
  EXPECT_NEAR((*anim)["guard"]->weight, 0.5f, 1e-5f);
  EXPECT_TRUE(anim->IsPlaying("idleBattle"));  // still playing while it fades
  EXPECT_NEAR((*anim)["idleBattle"]->time, 0.625f, 1e-5f);
  Step(0.125f);
  EXPECT_EQ((*anim)["guard"]->weight, 1.0f);
  EXPECT_EQ((*anim)["idleBattle"]->weight, 0.0f);
  EXPECT_FALSE(anim->IsPlaying("idleBattle"));
  EXPECT_EQ((*anim)["idleBattle"]->time, 0.0f);
  // Cross-fading to what already plays keeps its time.
  Step(0.2f);
  anim->CrossFade("guard", 0.25f);
  EXPECT_NEAR((*anim)["guard"]->time, 0.45f, 1e-5f);
}

TEST_F(AnimationTest, CrossFadeBackBeforeTheFadeEnds) {
  anim->AddClip(Clip("a", 1.0f, WrapMode::Loop));
  anim->AddClip(Clip("b", 1.0f, WrapMode::Loop));
  anim->Play("a");
  anim->CrossFade("b", 1.0f);
  Step(0.25f);
  anim->CrossFade("a", 0.5f);  // a at 0.75 rises to 1, b at 0.25 falls to 0, both over 0.5 s
  Step(0.25f);
  // The new fade starts from the weights reached, not from 0 and 1. Halfway through it, a is 0.75
  // + 0.25 / 2 = 0.875 and b is 0.25 / 2 = 0.125.
  EXPECT_NEAR((*anim)["a"]->weight, 0.875f, 1e-5f);
  EXPECT_NEAR((*anim)["b"]->weight, 0.125f, 1e-5f);
  Step(0.25f);
  EXPECT_FALSE(anim->IsPlaying("b"));
  EXPECT_EQ((*anim)["a"]->weight, 1.0f);
}

TEST_F(AnimationTest, CrossFadeQueuedStartsWhenTheCurrentClipIsEnding) {
  anim->AddClip(Clip("attackPower", 1.0f, WrapMode::Once, {{0.5f, "Hit"}}));
  anim->AddClip(Clip("celebrate", 2.0f, WrapMode::Once, {{0.1f, "Tick"}}));
  anim->Play("attackPower");
  // The queue plays a copy of the state, returned here, while the original stays disabled. The
  // copy is removed once it has ended, so the pointer must not be used beyond that.
  AnimationState* queued = anim->CrossFadeQueued("celebrate", 0.2f);
  ASSERT_NE(queued, nullptr);
  EXPECT_TRUE(queued->isQueuedClone());
  EXPECT_FALSE(anim->IsPlaying("celebrate"));
  Step(0.1f, 7);  // 0.7 s: 0.3 s left, more than the fade
  EXPECT_FALSE(anim->IsPlaying("celebrate"));
  Step(0.1f);  // 0.2 s left: the fade begins
  EXPECT_TRUE(anim->IsPlaying("celebrate"));
  EXPECT_TRUE(anim->IsPlaying("attackPower"));
  Step(0.1f, 3);  // the power attack has ended, the copy plays on
  EXPECT_FALSE(anim->IsPlaying("attackPower"));
  EXPECT_TRUE(anim->IsPlaying("celebrate"));
  EXPECT_FALSE((*anim)["celebrate"]->enabled);  // the original state is not the one playing
  EXPECT_EQ(receiver->Count("Tick"), 1);
  Step(0.1f, 20);  // the copy ends and goes
  EXPECT_FALSE(anim->IsPlaying("celebrate"));
  int states = 0;
  for (AnimationState& s : anim->states()) {
    (void)s;
    ++states;
  }
  EXPECT_EQ(states, 2);
  EXPECT_EQ(anim->GetClipCount(), 2);
  EXPECT_EQ(receiver->Count("Hit"), 1);
}

TEST_F(AnimationTest, AClipQueuedBehindALoopWaitsUntilTheLoopStops) {
  anim->AddClip(Clip("idleBattle", 0.5f, WrapMode::Loop));
  anim->AddClip(Clip("celebrate", 1.0f, WrapMode::Once));
  anim->Play("idleBattle");
  anim->CrossFadeQueued("celebrate", 0.3f);
  // Three seconds are six full loops. A loop has no end to fade towards, so the queued clip stays
  // waiting until Stop clears the way and the next step starts it.
  Step(0.1f, 30);
  EXPECT_FALSE(anim->IsPlaying("celebrate"));
  anim->Stop("idleBattle");
  Step(0.1f);
  EXPECT_TRUE(anim->IsPlaying("celebrate"));
}

TEST_F(AnimationTest, PlayNowStartsTheQueuedCopyAtOnce) {
  anim->AddClip(Clip("stab", 1.0f, WrapMode::Once, {{0.2f, "Hit"}}));
  anim->Play("stab");
  Step(0.5f);
  anim->CrossFadeQueued("stab", 0.0f, QueueMode::PlayNow);
  EXPECT_FALSE((*anim)["stab"]->enabled);  // replaced by the copy
  EXPECT_TRUE(anim->IsPlaying("stab"));
  // The first Hit came from the original at 0.2. The copy starts at 0, and crossing 0.2 again on
  // its way to 0.25 gives the second.
  Step(0.25f);
  EXPECT_EQ(receiver->Count("Hit"), 2);
}

TEST_F(AnimationTest, StopStopsAndRewindsEverything) {
  anim->AddClip(Clip("a", 1.0f, WrapMode::Loop));
  anim->AddClip(Clip("b", 1.0f, WrapMode::Once));
  anim->Play("a");
  anim->CrossFadeQueued("b");
  Step(0.3f);
  anim->Stop();
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_EQ((*anim)["a"]->time, 0.0f);
  EXPECT_EQ((*anim)["a"]->weight, 0.0f);
  // With nothing playing, a surviving queue entry would start in these steps, as it does once a
  // loop is stopped.
  Step(0.5f, 4);
  EXPECT_FALSE(anim->isPlaying());  // the queued copy went with the rest
}

TEST_F(AnimationTest, SpeedScalesTimeAndMayRunBackwards) {
  anim->AddClip(Clip("recoil", 1.0f, WrapMode::Once, {{0.2f, "Hit"}, {0.8f, "End"}}));
  AnimationState& s = *(*anim)["recoil"];
  s.speed = 2.0f;
  EXPECT_EQ(s.length(), 1.0f);
  anim->Play("recoil");
  Step(0.25f);
  EXPECT_NEAR(s.time, 0.5f, 1e-6f);
  EXPECT_NEAR(s.normalizedTime(), 0.5f, 1e-6f);
  EXPECT_EQ(receiver->Count("Hit"), 1);
  s.speed = -1.0f;
  // Runs from 0.5 to 0.1, and the next step would reach -0.1, which ends the clip. End at 0.8 is
  // not crossed in either direction.
  Step(0.4f);  // back past 0.2
  EXPECT_EQ(receiver->Count("Hit"), 2);
  Step(0.2f);  // back to the start: a Once clip stops there
  EXPECT_FALSE(anim->IsPlaying("recoil"));
  EXPECT_EQ(receiver->Count("End"), 0);
}

TEST_F(AnimationTest, EventParametersReachTheHandler) {
  AnimationClip clip("cheer", 1.0f, WrapMode::Once);
  // One event object is reused for the four additions, so each parameter is reset before the next
  // is set; otherwise two would be filled at once.
  AnimationEvent e;
  e.functionName = "Param";
  e.time = 0.1f;
  e.stringParameter = "loud";
  clip.AddEvent(e);
  e.time = 0.2f;
  e.stringParameter.reset();
  e.floatParameter = 0.5f;
  clip.AddEvent(e);
  e.time = 0.3f;
  e.floatParameter.reset();
  e.intParameter = 7;
  clip.AddEvent(e);
  e.time = 0.4f;
  e.intParameter.reset();
  clip.AddEvent(e);
  anim->AddClip(clip);
  anim->Play("cheer");
  Step(0.5f);
  ASSERT_EQ(receiver->calls.size(), 4u);
  // any_cast throws when the held type differs, so these lines also check that a handler receives
  // exactly std::string, float and int. Without a parameter the argument is empty.
  EXPECT_EQ(std::any_cast<std::string>(receiver->calls[0].arg), "loud");
  EXPECT_EQ(std::any_cast<float>(receiver->calls[1].arg), 0.5f);
  EXPECT_EQ(std::any_cast<int>(receiver->calls[2].arg), 7);
  EXPECT_FALSE(receiver->calls[3].arg.has_value());
}

TEST_F(AnimationTest, AHandlerThatStopsTheClipEndsItsEventsForTheFrame) {
  anim->AddClip(Clip("attackFast", 1.0f, WrapMode::Once, {{0.3f, "StartAttack"}, {0.6f, "EndAttack"}}));
  anim->AddClip(Clip("recoil", 1.0f, WrapMode::Once));
  receiver->onCall = [this](const std::string& name) {
    // Hit in the middle of the swing: the reaction stops every clip.
    if (name == "StartAttack") {
      anim->Stop();
      anim->CrossFade("recoil", 0.25f);
    }
  };
  anim->Play("attackFast");
  // This single step crosses both events, at 0.3 and 0.6. The stop made inside the first handler
  // must keep the second from being sent, and the cross-fade begun there must survive the rest of
  // the advance.
  Step(0.9f);
  EXPECT_EQ(receiver->Count("StartAttack"), 1);
  EXPECT_EQ(receiver->Count("EndAttack"), 0);
  EXPECT_TRUE(anim->IsPlaying("recoil"));
}

TEST_F(AnimationTest, EventTimesAreSeenByTheirHandlers) {
  anim->AddClip(Clip("swing", 1.0f, WrapMode::Once, {{0.3f, "StartAttack"}}));
  receiver->watch = (*anim)["swing"];
  anim->Play("swing");
  Step(0.4f);
  ASSERT_EQ(receiver->calls.size(), 1u);
  EXPECT_NEAR(receiver->calls[0].time, 0.4f, 1e-6f);  // the frame's time, past the event
}

TEST_F(AnimationTest, UnknownStatesWarnAndDoNothing) {
  // Unknown names give false or null and a warning, not a failure. In particular operator[]
  // returns null, so its result needs a check when the name is uncertain.
  LogCapture logs;
  EXPECT_FALSE(anim->Play("nothing"));
  anim->CrossFade("nothing");
  EXPECT_EQ(anim->CrossFadeQueued("nothing"), nullptr);
  EXPECT_EQ((*anim)["nothing"], nullptr);
  EXPECT_FALSE(anim->IsPlaying("nothing"));
  EXPECT_TRUE(logs.Contains("could not be played because it couldn't be found"));
}

TEST_F(AnimationTest, AddClipUnderAnotherNameAndRemoveIt) {
  auto clip = std::make_shared<const AnimationClip>(Clip("salute", 1.0f, WrapMode::Once));
  anim->AddClip(clip);
  anim->AddClip(clip, "celebrate");  // the fallback the fighters use
  EXPECT_EQ(anim->GetClipCount(), 2);
  ASSERT_NE((*anim)["celebrate"], nullptr);
  EXPECT_EQ(&(*anim)["celebrate"]->clip(), clip.get());
  anim->Play("celebrate");
  anim->RemoveClip("celebrate");
  EXPECT_EQ(anim->GetClipCount(), 1);
  EXPECT_FALSE(anim->isPlaying());
}

TEST_F(AnimationTest, TheEngineAdvancesItWithTheGameClock) {
  anim->AddClip(Clip("walk", 10.0f, WrapMode::Loop));
  (*anim)["walk"]->speed = 0.5f;
  anim->Play("walk");
  engine.RunFrames(60);
  EXPECT_NEAR((*anim)["walk"]->time, 0.5f, 1e-4f);  // 1 s x 0.5
  Time::timeScale = 0.0f;
  engine.RunFrames(60);
  EXPECT_NEAR((*anim)["walk"]->time, 0.5f, 1e-4f);
  // Put back before the next checks, so that the time stands still there because of the disabled
  // component and the inactive object, not because of the stopped clock.
  Time::timeScale = 1.0f;
  anim->SetEnabled(false);
  engine.RunFrames(30);
  EXPECT_NEAR((*anim)["walk"]->time, 0.5f, 1e-4f);
  anim->SetEnabled(true);
  object.SetActive(false);
  engine.RunFrames(30);
  EXPECT_NEAR((*anim)["walk"]->time, 0.5f, 1e-4f);
}

TEST_F(AnimationTest, PlayAutomaticallyStartsTheDefaultClip) {
  GameObject& other = GameObject::Create("Other");
  auto& a = other.AddComponent<Animation>();
  a.clip = std::make_shared<const AnimationClip>(Clip("idle", 1.0f, WrapMode::Loop));
  engine.RunFrames(2);
  EXPECT_TRUE(a.IsPlaying("idle"));
  GameObject& still = GameObject::Create("Still");
  auto& b = still.AddComponent<Animation>();
  b.clip = a.clip;
  b.playAutomatically = false;
  engine.RunFrames(2);
  EXPECT_FALSE(b.isPlaying());
  EXPECT_TRUE(b.Play());
  EXPECT_TRUE(b.IsPlaying("idle"));
}

TEST(AnimationDeterminismTest, TheSameCallsGiveTheSameTimeline) {
  // Each run builds its own engine and objects. The frame numbers in the trace match only if the
  // frame count starts the same way for both engines.
  auto run = [] {
    TestEngine engine;
    GameObject& o = GameObject::Create("Figure");
    auto& r = o.AddComponent<Receiver>();
    auto& a = o.AddComponent<Animation>();
    a.AddClip(Clip("attackFast", 0.7f, WrapMode::Once, {{0.2f, "StartAttack"}, {0.45f, "EndAttack"}}));
    a.AddClip(Clip("idleBattle", 1.3f, WrapMode::Loop, {{0.65f, "Tick"}}));
    std::vector<std::string> trace;
    r.onCall = [&](const std::string& n) { trace.push_back(n + "@" + std::to_string(Time::frameCount)); };
    a.Play("idleBattle");
    for (int frame = 0; frame < 600; ++frame) {
      // Every 97 frames the attack starts at 0.05 and stops the idle clip. It is over by frame 50,
      // when the idle clip fades in from 0; the 47 frames left are about 0.78 s, enough to pass
      // Tick at 0.65.
      if (frame % 97 == 0) a.Play("attackFast", 0.05f);
      if (frame % 97 == 50) a.CrossFade("idleBattle", 0.25f);
      engine.RunFrames(1);
    }
    return trace;
  };
  const auto first = run();
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(first, run());
}

// ---- clip files -------------------------------------------------------------------

class AnimationClipFileTest : public ::testing::Test {
 protected:
  void Write(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(dir.path() / "Animations" / "Sword");
    std::ofstream(dir.path() / "Animations" / name) << text;
  }
  TempDir dir;
};

TEST_F(AnimationClipFileTest, LoadsOneClipOrAListAndSharesThem) {
  Write("Sword/attackFast.json", R"({ "length": 1.1, "wrapMode": "Once",
    "events": [ { "time": 0.62, "function": "EndAttack" }, { "time": 0.35, "function": "StartAttack" } ] })");
  Write("Sword/set.json", R"({ "clips": [
    { "name": "idleBattle", "length": 1.5, "wrapMode": 2 },
    { "name": "guard", "length": 0.8, "wrapMode": "Loop",
      "events": [ { "time": 0.1, "function": "Tick", "stringParameter": "a", "floatParameter": 2.5 } ] } ] })");
  TestEngine engine(dir.path());
  auto fast = AnimationClip::Load("animations/sword/AttackFast");  // any case, no extension
  ASSERT_NE(fast, nullptr);
  EXPECT_EQ(fast->name, "attackFast");  // from the file name
  EXPECT_EQ(fast->length, 1.1f);
  EXPECT_EQ(fast->wrapMode, WrapMode::Once);
  ASSERT_EQ(fast->events.size(), 2u);
  EXPECT_EQ(fast->events[0].functionName, "StartAttack");  // sorted by time
  // The same pointer for a path in other letter case shows that the clip is loaded once and
  // shared.
  EXPECT_EQ(AnimationClip::Load("Animations/Sword/attackFast").get(), fast.get());

  auto set = AnimationClip::LoadAll("Animations/Sword/set");
  ASSERT_EQ(set.size(), 2u);
  EXPECT_EQ(set[0]->name, "idleBattle");
  // The file gives the number 2 here, so wrap modes are accepted as numbers as well as names.
  EXPECT_EQ(set[0]->wrapMode, WrapMode::Loop);
  EXPECT_EQ(set[1]->events[0].stringParameter, std::optional<std::string>("a"));
  EXPECT_EQ(set[1]->events[0].floatParameter, std::optional<float>(2.5f));
  EXPECT_EQ(AnimationClip::LoadFolder("Animations/Sword").size(), 3u);
}

TEST_F(AnimationClipFileTest, BadFilesAreReportedAndGiveNothing) {
  struct Case {
    const char* file;
    const char* text;
    const char* message;
  };
  // Each text breaks one rule and is paired with part of its message. late.json puts an event at
  // 1.5 in a clip of length 1; badParam.json gives 1.5 where a whole number is needed, and it is
  // not rounded; list.json has one good clip, yet the load gives nothing and reports the nameless
  // second.
  const Case cases[] = {
      {"noLength.json", R"({ "name": "x" })", "needs a \"length\""},
      {"negative.json", R"({ "length": -1 })", "needs a \"length\""},
      {"wrap.json", R"({ "length": 1, "wrapMode": "Sometimes" })", "unknown \"wrapMode\""},
      {"late.json", R"({ "length": 1, "events": [ { "time": 1.5, "function": "EndAttack" } ] })", "outside the clip"},
      {"nameless.json", R"({ "length": 1, "events": [ { "time": 0.5 } ] })", "no \"function\""},
      {"badParam.json", R"({ "length": 1, "events": [ { "time": 0.5, "function": "F", "intParameter": 1.5 } ] })",
       "not an integer"},
      {"list.json", R"({ "clips": [ { "name": "ok", "length": 1 }, { "length": 1 } ] })", "no name"},
      {"broken.json", R"({ "length": )", "not valid JSON"},
  };
  for (const Case& c : cases) Write(c.file, c.text);
  TestEngine engine(dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // A new capture for each file, so a message from an earlier case cannot satisfy the check.
    LogCapture logs;
    EXPECT_EQ(AnimationClip::Load(std::string("Animations/") + c.file), nullptr);
    EXPECT_TRUE(logs.Contains(c.message));
  }
  LogCapture logs;
  EXPECT_EQ(AnimationClip::Load("Animations/missing"), nullptr);
  EXPECT_TRUE(logs.Contains("not found"));
  EXPECT_EQ(AnimationClip::Load("../outside"), nullptr);
}

TEST_F(AnimationClipFileTest, ScenesAddClipsToTheAnimation) {
  Write("Sword/attackFast.json", R"({ "length": 1.0, "events": [ { "time": 0.3, "function": "StartAttack" } ] })");
  Write("Sword/idle.json", R"({ "length": 2.0, "wrapMode": "Loop" })");
  std::filesystem::create_directories(dir.path() / "Scenes");
  std::ofstream(dir.path() / "Scenes" / "Figure.json") << R"({ "objects": [ { "name": "Figure",
    "components": [ { "type": "Animation", "fields": {
      "clip": "Animations/Sword/idle",
      "clips": [ "Animations/Sword/attackFast", { "path": "Animations/Sword/idle", "name": "salute" } ] } } ] } ] })";
  TestEngine engine(dir.path());
  SceneManager::LoadScene("Figure");
  engine.RunFrames(3);
  auto* a = GameObject::Find("Figure")->GetComponent<Animation>();
  ASSERT_NE(a, nullptr);
  // The three are idle as the default clip, attackFast, and idle again under the name salute,
  // which is why salute has a length of 2.
  EXPECT_EQ(a->GetClipCount(), 3);
  EXPECT_TRUE(a->IsPlaying("idle"));  // the default clip plays by itself
  ASSERT_NE((*a)["salute"], nullptr);
  EXPECT_EQ((*a)["salute"]->length(), 2.0f);
}
