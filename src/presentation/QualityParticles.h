#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/fx/ParticleSystem.h"

namespace kelvard {

// At start, sets a particle system's emission rate and particle lifetime
// from per-level lists (index = level, the last one for levels above). An
// empty list leaves that setting alone.
class QualityParticles : public platform::Component {
 public:
  std::vector<float> particleRates;
  std::vector<float> particleLifetimes;
  platform::Ref<platform::ParticleSystem> target;  // its own when not set

  void Start() override;
  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
