#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace platform {
class ParticleSystem;
}

namespace kelvard {

class IWarrior;
class Perk;
class Warrior;

// A particle effect on a fighter's figure that plays while one named perk of
// that fighter is active.
class PerkActivationParticles : public platform::Component {
 public:
  std::string perkId;
  platform::Ref<platform::ParticleSystem> particles;

  // The fighter above the effect; found once, none when no ancestor is one.
  const IWarrior* GetWarrior();
  void Perk_PerkActivationChanged(const Perk& perk, const IWarrior& perkWarrior);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void ApplyFields(const platform::SceneFields& fields) override;
  ~PerkActivationParticles() override;

 private:
  platform::Ref<Warrior> warrior_;
  bool searched_ = false;
  int activationToken_ = 0;
};

}  // namespace kelvard
