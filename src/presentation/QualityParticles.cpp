/*
 * Scales a particle effect to the quality level, read once in Start, so a later change of level
 * does not reach a running effect.
 */
#include "presentation/QualityParticles.h"

#include <algorithm>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/QualitySettings.h"

namespace kelvard {

KELVARD_COMPONENT(QualityParticles);

namespace {
// The level is held within the list: with three values, level -1 reads index 0 and level 5 reads
// index 2. The list must not be empty, as size() - 1 would wrap round.
float ForLevel(const std::vector<float>& values, int level) {
  return values[std::min(static_cast<size_t>(std::max(0, level)), values.size() - 1)];
}
}  // namespace

void QualityParticles::Start() {
  if (!target) target = GetComponent<platform::ParticleSystem>();
  if (!target) return;
  const int level = platform::QualitySettings::GetQualityLevel();
  if (!particleRates.empty()) target->emissionRate = ForLevel(particleRates, level);
  if (!particleLifetimes.empty()) target->startLifetime = ForLevel(particleLifetimes, level);
}

void QualityParticles::ApplyFields(const platform::SceneFields& fields) {
  if (fields.Has("particleRates")) particleRates = fields.FloatList("particleRates");
  if (fields.Has("particleLifetimes")) particleLifetimes = fields.FloatList("particleLifetimes");
  if (auto* p = fields.ComponentRef<platform::ParticleSystem>("target")) target = p;
}

}  // namespace kelvard
