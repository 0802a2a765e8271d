/*
 * Runs particle systems and a trail for a known number of frames and checks their counts and their
 * playing, emitting and paused states. Particles and trail points age only as RunFrames moves the
 * clock, while calls such as Emit, Clear and Stop show their effect at once.
 */
#include <gtest/gtest.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/fx/TrailRenderer.h"
#include "support/TestEngine.h"

using namespace platform;
using kelvard::test::TestEngine;

namespace {
constexpr int kFramesPerSecond = 60;
}

TEST(ParticleSystemTest, EmitsAtItsRateAndParticlesDieAfterTheirLifetime) {
  TestEngine engine;
  auto& ps = GameObject::Create("Sparks").AddComponent<ParticleSystem>();
  ps.emissionRate = 30.0f;
  ps.startLifetime = 0.5f;
  EXPECT_TRUE(ps.isPlaying());  // plays on awake
  engine.RunFrames(kFramesPerSecond);
  // At 30 a second, one second emits 30, and a lifetime of 0.5 s leaves 15 of them alive. One
  // either way allows for where the frames fall.
  EXPECT_NEAR(static_cast<double>(ps.totalEmitted()), 30.0, 1.0);
  EXPECT_NEAR(ps.particleCount(), 15, 1);  // half a second's worth alive
  EXPECT_TRUE(ps.isEmitting());
  ps.Stop();
  EXPECT_FALSE(ps.isEmitting());
  EXPECT_TRUE(ps.isPlaying());  // until the last particle is gone
  engine.RunFrames(kFramesPerSecond);
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_FALSE(ps.isPlaying());
}

TEST(ParticleSystemTest, EmitBurstsAreCappedAndCountedAndAOneShotEnds) {
  TestEngine engine;
  auto& ps = GameObject::Create("Blood").AddComponent<ParticleSystem>();
  // The system plays on awake, so it is stopped first to leave only the bursts below in the
  // counts.
  ps.Stop(true);
  ps.maxParticles = 100;
  ps.emissionRate = 0.0f;
  ps.Emit(120);
  EXPECT_EQ(ps.particleCount(), 100);
  // lastEmitCount keeps the number asked for, and totalEmitted the number that fitted under the
  // cap of 100. A request for zero does not replace the last count.
  EXPECT_EQ(ps.lastEmitCount(), 120);
  EXPECT_EQ(ps.totalEmitted(), 100);
  ps.Emit(0);
  EXPECT_EQ(ps.lastEmitCount(), 120);
  ps.Clear();
  EXPECT_EQ(ps.particleCount(), 0);

  ps.loop = false;
  ps.duration = 0.5f;
  ps.emissionRate = 10.0f;
  ps.startLifetime = 0.2f;
  ps.Play();
  engine.RunFrames(kFramesPerSecond);
  EXPECT_FALSE(ps.isEmitting());
  EXPECT_FALSE(ps.isPlaying());
  // The one-shot adds 10 a second for 0.5 s, so 5 more. The total runs on through Clear and Play:
  // 100 + 5 = 105.
  EXPECT_EQ(ps.totalEmitted(), 105);
  ps.Play();
  EXPECT_TRUE(ps.isEmitting());
  ps.Pause();
  EXPECT_TRUE(ps.isPaused());
  EXPECT_FALSE(ps.isPlaying());
  const auto before = ps.totalEmitted();
  engine.RunFrames(10);
  EXPECT_EQ(ps.totalEmitted(), before);
}

TEST(TrailRendererTest, KeepsThePointsOfItsTimeWhileEmitting) {
  TestEngine engine;
  GameObject& sword = GameObject::Create("Sword");
  auto& trail = sword.AddComponent<TrailRenderer>();
  trail.time = 0.25f;
  for (int i = 0; i < 30; ++i) {
    // Moves in every frame so that each one adds a point. At 60 frames a second, 0.25 s holds 15
    // of them, and the newest makes 16.
    sword.transform().localPosition = {0.2f * static_cast<float>(i), 0, 0};
    engine.RunFrames(1);
  }
  // A quarter of a second of points (plus the one just added).
  EXPECT_NEAR(trail.positionCount(), 16, 1);
  EXPECT_EQ(trail.points().back().position, Vector3(0.2f * 29, 0, 0));
  trail.emitting = false;
  // Half a second is twice the trail's time, so the old points have all run out.
  engine.RunFrames(kFramesPerSecond / 2);
  EXPECT_EQ(trail.positionCount(), 0);
  trail.emitting = true;
  engine.RunFrames(3);  // standing still: one point
  EXPECT_EQ(trail.positionCount(), 1);
  trail.SetEnabled(false);
  EXPECT_EQ(trail.positionCount(), 0);
}
