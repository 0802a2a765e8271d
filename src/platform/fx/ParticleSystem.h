#pragma once

#include <deque>

#include "platform/engine/Component.h"

namespace platform {

// A particle effect as state: what it emits and how many particles are alive.
// The desktop may draw it; tests and the game read it. Particles age on the
// game clock and die after startLifetime; the count never exceeds maxParticles.
class ParticleSystem final : public Component {
 public:
  float duration = 5.0f;       // seconds of emission per cycle
  bool loop = true;
  bool playOnAwake = true;
  float startLifetime = 5.0f;  // seconds a particle lives
  float emissionRate = 10.0f;  // particles per second while emitting
  int maxParticles = 1000;

  void Play();
  // Stops emitting; the particles alive live out their lifetime (or go at once with clear).
  void Stop(bool clear = false);
  void Pause();
  void Clear();
  // Emits count particles now, playing or not.
  void Emit(int count);

  bool isPlaying() const { return playing_ && !paused_; }
  bool isPaused() const { return paused_; }
  bool isEmitting() const;
  int particleCount() const { return alive_; }
  // Particles emitted since the component was made (Emit and emission both).
  long long totalEmitted() const { return totalEmitted_; }
  int lastEmitCount() const { return lastEmit_; }
  float time() const { return time_; }

  void Awake() override;
  void Update() override;
  void ApplyFields(const SceneFields& fields) override;

 private:
  struct Batch {
    float diesAt;
    int count;
  };
  void Spawn(int count);
  void Age();

  std::deque<Batch> batches_;  // in order of death
  bool playing_ = false;
  bool paused_ = false;
  bool stopped_ = false;  // emission stopped, particles living out
  float time_ = 0.0f;      // seconds into the current cycle
  float clock_ = 0.0f;     // the particles' own clock
  float emitCarry_ = 0.0f;
  int alive_ = 0;
  int lastEmit_ = 0;
  long long totalEmitted_ = 0;
};

}  // namespace platform
