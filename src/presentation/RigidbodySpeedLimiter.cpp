/*
 * Scales a body's velocity and angular velocity back to their limits in each physics step, keeping
 * their direction; without a body it does nothing.
 */
#include "presentation/RigidbodySpeedLimiter.h"

#include "platform/engine/ComponentRegistry.h"

namespace kelvard {

KELVARD_COMPONENT(RigidbodySpeedLimiter);

void RigidbodySpeedLimiter::Start() { body = GetComponent<platform::Rigidbody>(); }

void RigidbodySpeedLimiter::FixedUpdate() {
  if (!body) return;
  if (limitVelocity) {
    const platform::Vector3 v = body->velocity();
    // Only the length is cut: with a limit of 6, a velocity of (0, -12, 0) becomes (0, -6, 0).
    if (v.magnitude() > maxVelocity) body->SetVelocity(v.normalized() * maxVelocity);
  }
  if (limitAngularVelocity) {
    const platform::Vector3 w = body->angularVelocity();
    if (w.magnitude() > maxAngularVelocity) body->SetAngularVelocity(w.normalized() * maxAngularVelocity);
  }
}

void RigidbodySpeedLimiter::ApplyFields(const platform::SceneFields& fields) {
  fields.Get("limitVelocity", limitVelocity);
  fields.Get("maxVelocity", maxVelocity);
  fields.Get("limitAngularVelocity", limitAngularVelocity);
  fields.Get("maxAngularVelocity", maxAngularVelocity);
}

}  // namespace kelvard
