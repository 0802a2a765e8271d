/*
 * Particles are kept as counted batches with a time of death, not one by one. Update moves the
 * clock, lets Age remove dead batches, then turns the emission rate into whole particles for
 * Spawn, which Emit uses too. alive_ must equal the sum of the batch counts, so the two change
 * together.
 */
#include "platform/fx/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Time.h"

namespace platform {

KELVARD_COMPONENT(ParticleSystem);

void ParticleSystem::Awake() {
  if (playOnAwake) Play();
}

void ParticleSystem::Play() {
  // Resuming keeps the cycle time and the carried fraction; only a fresh start resets them.
  if (paused_) {
    paused_ = false;
    return;
  }
  if (playing_ && !stopped_) return;
  playing_ = true;
  stopped_ = false;
  time_ = 0.0f;
  emitCarry_ = 0.0f;
}

void ParticleSystem::Stop(bool clear) {
  stopped_ = true;
  paused_ = false;
  if (clear) Clear();
  // With particles left, playing_ stays true until Update sees the last one die.
  if (alive_ == 0) playing_ = false;
}

void ParticleSystem::Pause() {
  if (playing_) paused_ = true;
}

void ParticleSystem::Clear() {
  batches_.clear();
  alive_ = 0;
}

void ParticleSystem::Emit(int count) {
  if (count <= 0) return;
  Spawn(count);
  // Records the count asked for, not what fitted: with 990 of 1000 alive, Emit(50) adds 10 to
  // totalEmitted_ but stores 50 here.
  lastEmit_ = count;
}

bool ParticleSystem::isEmitting() const {
  return playing_ && !paused_ && !stopped_ && (loop || time_ < duration);
}

void ParticleSystem::Spawn(int count) {
  // Room is held at 0 when maxParticles has been lowered below alive_, so n cannot go negative.
  const int room = std::max(0, maxParticles - alive_);
  const int n = std::min(count, room);
  totalEmitted_ += n;
  if (n <= 0) return;
  const float diesAt = clock_ + std::max(0.0f, startLifetime);
  // Later batches die later, so the queue stays in order of death.
  if (!batches_.empty() && batches_.back().diesAt == diesAt) {
    batches_.back().count += n;
  } else {
    batches_.push_back({diesAt, n});
  }
  alive_ += n;
}

void ParticleSystem::Age() {
  while (!batches_.empty() && batches_.front().diesAt <= clock_) {
    alive_ -= batches_.front().count;
    batches_.pop_front();
  }
}

void ParticleSystem::Update() {
  // The clock stops as well, so paused particles do not age.
  if (paused_) return;
  const float dt = Time::deltaTime;
  clock_ += dt;
  // Runs before emission so that the dead make room for this frame's particles.
  Age();
  if (isEmitting()) {
    // A single run emits only up to its end: with duration 5, time_ 4.99 and dt 0.016, just 0.01
    // seconds count.
    const float emitTime = loop ? dt : std::max(0.0f, std::min(dt, duration - time_));
    emitCarry_ += std::max(0.0f, emissionRate) * emitTime;
    // A hair of tolerance: frame times that add up to a whole particle in
    // theory often fall just short in floats.
    const int whole = static_cast<int>(std::floor(emitCarry_ + 1e-4f));
    if (whole > 0) {
      // The fraction carries over: at rate 10 and dt 0.016 the seventh frame reaches 1.12, spawns
      // one and keeps 0.12. The tolerance can round up, hence the floor at 0.
      emitCarry_ = std::max(0.0f, emitCarry_ - static_cast<float>(whole));
      Spawn(whole);
    }
    time_ += dt;
    if (loop && duration > 0.0f && time_ >= duration) time_ = std::fmod(time_, duration);
  } else if (playing_ && !stopped_) {
    time_ += dt;
  }
  // A finished effect stops playing once its last particle is gone.
  if (playing_ && !isEmitting() && alive_ == 0) playing_ = false;
}

void ParticleSystem::ApplyFields(const SceneFields& fields) {
  fields.Get("duration", duration);
  fields.Get("loop", loop);
  fields.Get("playOnAwake", playOnAwake);
  fields.Get("startLifetime", startLifetime);
  fields.Get("emissionRate", emissionRate);
  fields.Get("maxParticles", maxParticles);
}

}  // namespace platform
