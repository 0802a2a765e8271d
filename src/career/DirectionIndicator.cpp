/*
 * Flies a particle effect towards a target: MoveTo places it and sets the target, and Update
 * advances it frame by frame until it arrives.
 */
#include "career/DirectionIndicator.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Time.h"
#include "platform/fx/ParticleSystem.h"

namespace kelvard {

KELVARD_COMPONENT(DirectionIndicator);

void DirectionIndicator::Awake() {
  if (!particles) particles = GetComponent<platform::ParticleSystem>();
}

void DirectionIndicator::MoveTo(platform::Vector3 start, platform::GameObject& place) {
  transform().SetPosition(start);
  target = &place;
}

void DirectionIndicator::Update() {
  if (!target) return;
  const platform::Vector3 to = target->transform().position();
  if ((to - transform().position()).magnitude() <= kArrivalDistance) {
    // Clearing the target makes later updates return at once, until the next MoveTo.
    target = nullptr;
    if (particles) particles->Stop();
    return;
  }
  if (particles && !particles->isPlaying()) {
    particles->Play();
    particles->Emit(kBurst);
  }
  // Turning comes first because the step follows forward. At speed 5, a frame of 0.02 seconds
  // moves it 0.1 units.
  transform().LookAt(to);
  transform().SetPosition(transform().position() + transform().forward() * (speed * platform::Time::deltaTime));
}

void DirectionIndicator::ApplyFields(const platform::SceneFields& fields) {
  particles = fields.ComponentRef<platform::ParticleSystem>("particles");
  fields.Get("speed", speed);
}

}  // namespace kelvard
