/*
 * Advances a sway phase by the frame time and turns it into an angle through a sine.
 */
#include "platform/engine/Cloth.h"

#include <cmath>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Time.h"

namespace platform {

KELVARD_COMPONENT(Cloth);

float Cloth::SwayAngle() const { return isActiveAndEnabled() ? swayDegrees * std::sin(phase_) : 0.0f; }

// Wrapping at 2 pi leaves the sine unchanged and keeps the phase small enough to stay precise.
void Cloth::Update() { phase_ = std::fmod(phase_ + Time::deltaTime * swaySpeed, 6.2831853f); }

void Cloth::ApplyFields(const SceneFields& fields) {
  fields.Get("swayDegrees", swayDegrees);
  fields.Get("swaySpeed", swaySpeed);
}

}  // namespace platform
