/*
 * Runs tweens frame by frame in a test engine and compares what they leave behind: positions,
 * scales, reported values and completion calls. A tween is started on an object or on a bare
 * value, RunFrames moves time on, and the expected figure follows from the frame count at 60
 * frames a second. Values partway are compared with a tolerance, while finished tweens usually
 * have to sit exactly on their target. The later cases change the set of running tweens from
 * outside or from callbacks, through cancelling, destroying and starting.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/tween/Tween.h"
#include "support/TestEngine.h"

using namespace platform;
using kelvard::test::LogCapture;
using kelvard::test::TestEngine;

namespace {

// Turns seconds into frames, and must agree with the step of the test engine: half a second is 30
// frames, a quarter 15.
constexpr int kFramesPerSecond = 60;

class TweenTest : public ::testing::Test {
 protected:
  TestEngine engine;
};

}  // namespace

TEST_F(TweenTest, EasesReachTheirTargetAtTheirDurationThroughTheirMidpoint) {
  struct Case {
    Ease ease;
    float midpoint;  // the curve's value halfway
  };
  // Each midpoint is the curve at t = 0.5. OutCubic gives 1 - 0.5^3 = 0.875, and OutBack with its
  // usual constant gives 1 - 2.70158/8 + 1.70158/4 = 1.0876975, which lies past the target, so a
  // result above 1 must not be clamped.
  const Case cases[] = {
      {Ease::Linear, 0.5f},
      {Ease::InQuad, 0.25f},
      {Ease::OutQuad, 0.75f},
      {Ease::InCubic, 0.125f},
      {Ease::OutCubic, 0.875f},
      {Ease::InOutCubic, 0.5f},
      {Ease::OutQuint, 1.0f - std::pow(0.5f, 5.0f)},   // the "ease-out quintic" of the camera moves
      {Ease::OutExpo, 1.0f - std::pow(2.0f, -5.0f)},   // and "ease-out exponential"
      {Ease::InExpo, std::pow(2.0f, -5.0f)},
      {Ease::InOutQuint, 0.5f},
      {Ease::OutSine, std::sin(3.14159265f / 4)},
      {Ease::OutBounce, 0.765625f},
      {Ease::OutBack, 1.0876975f},  // overshoots before settling
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ease));
    EXPECT_NEAR(Tween::Evaluate(c.ease, 0.5f), c.midpoint, 1e-4f);
    GameObject& o = GameObject::Create("Camera");
    bool done = false;
    int doneCalls = 0;
    // The callback refers to variables of this pass of the loop, so the tween has to be over
    // before the pass ends.
    Tween::MoveTo(o, {10, 0, -4}, 1.0f).SetEase(c.ease).OnComplete([&] {
      done = true;
      ++doneCalls;
    });
    engine.RunFrames(kFramesPerSecond / 2);
    // The object starts at the origin, so its place is simply the target times the curve. InQuad
    // puts x at 10 * 0.25 = 2.5 and z at -1.
    EXPECT_NEAR(o.transform().position().x, 10.0f * c.midpoint, 1e-3f);
    EXPECT_NEAR(o.transform().position().z, -4.0f * c.midpoint, 1e-3f);
    EXPECT_FALSE(done);
    // Stops at frame 59, one short of the full second, so a tween that ends a frame early is
    // caught; the next single frame catches one that ends late.
    engine.RunFrames(kFramesPerSecond / 2 - 1);
    EXPECT_FALSE(done);
    engine.RunFrames(1);  // exactly one second
    EXPECT_TRUE(done);
    // Exact equality, unlike halfway: the last step has to land on the target itself, with no
    // rounding left over from the steps before.
    EXPECT_EQ(o.transform().position(), Vector3(10, 0, -4));
    // Extra frames after the end show that the callback is not called again and that the object is
    // no longer moved.
    engine.RunFrames(10);
    EXPECT_EQ(doneCalls, 1);
    EXPECT_EQ(o.transform().position(), Vector3(10, 0, -4));
    GameObject::Destroy(o);
    engine.RunFrames(1);
  }
  EXPECT_EQ(Tween::Evaluate(Ease::OutExpo, 0.0f), 0.0f);
  EXPECT_EQ(Tween::Evaluate(Ease::Linear, 2.0f), 1.0f);  // clamped
}

// Three tweens of different kinds run on one object at once without replacing each other. The
// parent stands at x = 100, so a local target of (0, 2, 0) must end at (100, 2, 0) in the world; a
// tween that mixed up the two spaces would miss one of the two checks.
TEST_F(TweenTest, LocalMovesRotationsAndScales) {
  GameObject& parent = GameObject::Create("Rig");
  parent.transform().localPosition = {100, 0, 0};
  GameObject& o = GameObject::Create("Panel");
  o.transform().SetParent(&parent.transform(), false);
  Tween::MoveLocal(o, {0, 2, 0}, 0.5f);
  Tween::ScaleTo(o, {2, 2, 2}, 0.5f);
  Tween::RotateTo(o, Vector3{0, 90, 0}, 0.5f);
  engine.RunFrames(kFramesPerSecond / 2);
  EXPECT_EQ(o.transform().localPosition, Vector3(0, 2, 0));
  EXPECT_EQ(o.transform().position(), Vector3(100, 2, 0));
  EXPECT_EQ(o.transform().localScale, Vector3(2, 2, 2));
  // A quarter turn about y swings the forward axis from +z to +x. The rotation is read through
  // this vector, with a tolerance for the trigonometry.
  const Vector3 forward = o.transform().forward();
  EXPECT_NEAR(forward.x, 1.0f, 1e-4f);
  EXPECT_NEAR(forward.z, 0.0f, 1e-4f);
  EXPECT_FALSE(Tween::IsTweening(o));
}

TEST_F(TweenTest, RealTimeTweensMoveWhileTheGameIsPaused) {
  GameObject& menu = GameObject::Create("PauseMenu");
  GameObject& world = GameObject::Create("World");
  Tween::MoveTo(menu, {0, 1, 0}, 0.5f).SetRealTime();
  Tween::MoveTo(world, {0, 1, 0}, 0.5f);
  // Stops game time but not real time. Fifteen frames are a quarter second, half of the menu's
  // tween, so the menu stands at 0.5 while the world has not moved.
  Time::timeScale = 0.0f;
  engine.RunFrames(kFramesPerSecond / 4);
  EXPECT_NEAR(menu.transform().position().y, 0.5f, 1e-3f);
  EXPECT_EQ(world.transform().position().y, 0.0f);
  engine.RunFrames(kFramesPerSecond / 4);
  EXPECT_EQ(menu.transform().position().y, 1.0f);
  EXPECT_EQ(world.transform().position().y, 0.0f);
  // The world tween still needs its full half second from here, which shows that the pause used up
  // none of its duration.
  Time::timeScale = 1.0f;
  engine.RunFrames(kFramesPerSecond / 2);
  EXPECT_EQ(world.transform().position().y, 1.0f);
}

TEST_F(TweenTest, CancelStopsATweenWhereItIs) {
  GameObject& o = GameObject::Create("Camera");
  bool done = false;
  Tween::MoveTo(o, {10, 0, 0}, 1.0f).OnComplete([&] { done = true; });
  Tween::ScaleTo(o, {3, 3, 3}, 1.0f);
  engine.RunFrames(kFramesPerSecond / 2);
  EXPECT_TRUE(Tween::IsTweening(o));
  // Cancelling by object ends both the move and the scale. The object stays where it was, about x
  // = 5, and the completion callback is not called.
  Tween::Cancel(o);
  EXPECT_FALSE(Tween::IsTweening(o));
  const Vector3 stopped = o.transform().position();
  EXPECT_NEAR(stopped.x, 5.0f, 1e-3f);
  engine.RunFrames(kFramesPerSecond);
  EXPECT_EQ(o.transform().position(), stopped);
  EXPECT_FALSE(done);
  EXPECT_EQ(Tween::ActiveCount(), 0);
}

// After three frames the tween is still waiting out its five-second delay. Cancelling with
// completion skips both the delay and the motion: the object jumps to the target and the callback
// runs before Cancel returns.
TEST_F(TweenTest, CancelWithCompleteJumpsToTheEnd) {
  GameObject& o = GameObject::Create("Panel");
  bool done = false;
  Tween::MoveTo(o, {10, 0, 0}, 1.0f).SetDelay(5.0f).OnComplete([&] { done = true; });
  engine.RunFrames(3);
  Tween::Cancel(o, true);
  EXPECT_TRUE(done);
  EXPECT_EQ(o.transform().position(), Vector3(10, 0, 0));
}

TEST_F(TweenTest, CancelByHandleLeavesTheOthers) {
  GameObject& o = GameObject::Create("Panel");
  TweenHandle move = Tween::MoveTo(o, {10, 0, 0}, 1.0f);
  Tween::ScaleTo(o, {2, 2, 2}, 1.0f);
  EXPECT_TRUE(move.IsActive());
  move.Cancel();
  EXPECT_FALSE(move.IsActive());
  // The handle now points to a tween that is gone, so these calls must do nothing. If the delay
  // reached the scale tween instead, that one would not be finished after the second run below.
  move.SetEase(Ease::OutQuint).SetDelay(1.0f);  // harmless on a finished tween
  engine.RunFrames(kFramesPerSecond);
  EXPECT_EQ(o.transform().position(), Vector3(0, 0, 0));
  EXPECT_EQ(o.transform().localScale, Vector3(2, 2, 2));
}

// The start is taken when the delay ends, not when the tween is made. From x = 4, half of the way
// to 10 is 4 + 6 / 2 = 7; a start remembered from the beginning would give 5.
TEST_F(TweenTest, DelayWaitsAndTakesTheStartWhenItBegins) {
  GameObject& o = GameObject::Create("Camera");
  Tween::MoveTo(o, {10, 0, 0}, 0.5f).SetDelay(0.5f);
  engine.RunFrames(kFramesPerSecond / 4);
  o.transform().localPosition = {4, 0, 0};  // moved during the delay
  engine.RunFrames(kFramesPerSecond / 4);
  EXPECT_NEAR(o.transform().position().x, 4.0f, 1e-4f);
  engine.RunFrames(kFramesPerSecond / 4);
  EXPECT_NEAR(o.transform().position().x, 7.0f, 1e-3f);  // halfway from 4
  engine.RunFrames(kFramesPerSecond / 4);
  EXPECT_EQ(o.transform().position().x, 10.0f);
}

TEST_F(TweenTest, ATweenWhoseObjectIsDestroyedStopsQuietly) {
  GameObject& o = GameObject::Create("Banner");
  bool done = false;
  int updates = 0;
  Tween::MoveTo(o, {0, 5, 0}, 1.0f).OnComplete([&] { done = true; });
  Tween::Alpha(o, 1.0f, 0.0f, 1.0f, [&](float) { ++updates; });
  engine.RunFrames(10);
  ASSERT_EQ(updates, 10);
  // Opened before the object is destroyed, so that a message caused by a tween touching its lost
  // object would be caught.
  LogCapture logs;
  GameObject::Destroy(o);
  engine.RunFrames(kFramesPerSecond);
  EXPECT_FALSE(done);
  // Ten updates have happened by now. One more is allowed for the frame in which the destruction
  // takes effect, but no further ones.
  EXPECT_LE(updates, 11);
  EXPECT_EQ(Tween::ActiveCount(), 0);
  EXPECT_TRUE(logs.lines().empty());
}

TEST_F(TweenTest, ValuesAndFadesReportEveryFrameAndEndExactly) {
  std::vector<float> seen;
  // This value has no owner, so it runs without an object and cancelling an object does not
  // concern it. The default curve is linear, which the steps checked below rely on.
  Tween::Value(0.0f, 1.0f, 0.25f, [&](float v) { seen.push_back(v); });
  GameObject& owner = GameObject::Create("Text");
  Vector3 last;
  Tween::Value(owner, Vector3{0, 0, 0}, Vector3{1, 2, 3}, 0.25f, [&](Vector3 v) { last = v; }).SetEase(Ease::InOutQuad);
  float alpha = -1;
  Tween::Alpha(owner, 1.0f, 0.0f, 0.5f, [&](float a) { alpha = a; });
  engine.RunFrames(kFramesPerSecond / 4);
  // A quarter second is 15 frames and gives 15 reports. The first is already 1/15, because the
  // start value itself is not reported, and the last is exactly 1.
  ASSERT_EQ(seen.size(), 15u);
  EXPECT_NEAR(seen.front(), 1.0f / 15.0f, 1e-4f);
  EXPECT_EQ(seen.back(), 1.0f);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]);
  EXPECT_EQ(last, Vector3(1, 2, 3));
  EXPECT_NEAR(alpha, 0.5f, 1e-3f);
  // The fade is half done, at 0.25 of 0.5 seconds. Cancelling its owner must stop the reports, so
  // alpha keeps its value through the next second.
  Tween::Cancel(owner);
  engine.RunFrames(kFramesPerSecond);
  EXPECT_NEAR(alpha, 0.5f, 1e-3f);
}

// A tween made inside Update is not advanced in that same frame, so x is still 0 after the first
// one. Its length is ten frames: five more bring it to 0.5, another five to 1. Advancing it at
// once would put every later figure a frame ahead.
TEST_F(TweenTest, ATweenMadeDuringAFrameStartsInTheNext) {
  GameObject& o = GameObject::Create("Camera");
  struct Starter : Component {
    GameObject* target = nullptr;
    bool started = false;
    void Update() override {
      // Without this guard each frame would add another tween to the same target.
      if (started) return;
      started = true;
      Tween::MoveTo(*target, {1, 0, 0}, 10.0f / kFramesPerSecond);
    }
  };
  o.AddComponent<Starter>().target = &o;
  engine.RunFrames(1);  // the first Update makes the tween
  EXPECT_EQ(o.transform().position().x, 0.0f);
  engine.RunFrames(5);
  EXPECT_NEAR(o.transform().position().x, 0.5f, 1e-4f);
  engine.RunFrames(5);
  EXPECT_EQ(o.transform().position().x, 1.0f);
}

TEST_F(TweenTest, CallbacksMayStartAndCancelTweens) {
  GameObject& o = GameObject::Create("Panel");
  int legs = 0;
  // A std::function, because a lambda cannot name itself and this one hands itself on as the next
  // callback. It starts new tweens at its first two calls and stops at the third, so the list of
  // tweens changes while the engine is working through it.
  std::function<void()> bounce = [&] {
    ++legs;
    if (legs < 3) Tween::MoveTo(o, {static_cast<float>(legs % 2), 0, 0}, 0.1f).OnComplete(bounce);
  };
  Tween::MoveTo(o, {1, 0, 0}, 0.1f).OnComplete(bounce);
  Tween::Value(o, 0.0f, 1.0f, 1.0f, [&](float v) {
    // Runs from inside the tween's own update, shortly after half a second, and removes the very
    // tween that is calling.
    if (v > 0.5f) Tween::Cancel(o);  // cancels itself and whatever else runs
  });
  engine.RunFrames(kFramesPerSecond);
  EXPECT_GE(legs, 1);
  EXPECT_EQ(Tween::ActiveCount(), 0);
}

// One round trip takes two seconds, as the duration covers a single leg: y is 2 after 60 frames,
// 1.5 after 90 and 1 again after 120.
TEST_F(TweenTest, APingPongGoesToItsTargetAndBackForEverWithoutCompleting) {
  GameObject& lantern = GameObject::Create("Lantern");
  lantern.transform().SetPosition({0, 1, 0});
  int completed = 0;
  const TweenHandle bob = Tween::MoveTo(lantern, {0, 2, 0}, 1.0f).SetLoopPingPong().OnComplete([&] { ++completed; });
  engine.RunFrames(kFramesPerSecond);  // one second up
  EXPECT_NEAR(lantern.transform().position().y, 2.0f, 1e-3f);
  engine.RunFrames(kFramesPerSecond / 2);
  // The wider tolerance allows about one frame at the turn, since a frame moves the lantern by
  // 1/60, roughly 0.017.
  EXPECT_NEAR(lantern.transform().position().y, 1.5f, 0.02f) << "halfway down";
  engine.RunFrames(kFramesPerSecond / 2);
  EXPECT_NEAR(lantern.transform().position().y, 1.0f, 0.02f);
  // Five more round trips. The tween must stay active and never report completion, so only
  // cancelling ends it.
  engine.RunFrames(10 * kFramesPerSecond);
  EXPECT_TRUE(bob.IsActive());
  EXPECT_EQ(completed, 0);
  Tween::Cancel(bob);
  const float stopped = lantern.transform().position().y;
  engine.RunFrames(10);
  EXPECT_EQ(lantern.transform().position().y, stopped);
}

TEST_F(TweenTest, ARelativeMoveGoesByItsOffsetFromWhereTheObjectStandsWhenItStarts) {
  GameObject& trophy = GameObject::Create("Trophy");
  trophy.transform().SetPosition({1, 0, 1});
  Tween::MoveBy(trophy, {0, 3, 0}, 0.5f).SetDelay(0.5f);
  // Moved again before the delay is over: the offset counts from here.
  trophy.transform().SetPosition({4, 0, 4});
  // Delay and move together take one second, and two frames are added for slack. The offset counts
  // from (4, 0, 4), the place at the end of the delay, not from the (1, 0, 1) where the trophy
  // stood when MoveBy was called.
  engine.RunFrames(2 + kFramesPerSecond);
  EXPECT_EQ(trophy.transform().position(), (Vector3{4, 3, 4}));
  auto& child = GameObject::Create("Child");
  child.transform().SetParent(&trophy.transform(), false);
  child.transform().localPosition = {0, 1, 0};
  Tween::MoveLocalBy(child, {2, 0, 0}, 0.25f).SetLoopPingPong();
  engine.RunFrames(kFramesPerSecond / 4);
  EXPECT_NEAR(child.transform().localPosition.x, 2.0f, 1e-3f);
  // The way back has to return to the start. Applying the offset a second time would leave the
  // child at 4 instead of 0.
  engine.RunFrames(kFramesPerSecond / 4);
  EXPECT_NEAR(child.transform().localPosition.x, 0.0f, 1e-3f) << "a relative ping-pong swings about its start";
}
