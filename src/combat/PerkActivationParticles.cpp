/*
 * Starts and stops a particle effect as one perk of the fighter above it switches on and off.
 * While enabled it listens to Perk::PerkActivationChanged, which reports perks of all fighters,
 * and acts on a notice only when both the owner and the perk id match. The owner is looked up on
 * the first notice and then kept.
 */
#include "combat/PerkActivationParticles.h"

#include "combat/Warrior.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/fx/ParticleSystem.h"
#include "rules/Perk.h"

namespace kelvard {

KELVARD_COMPONENT(PerkActivationParticles);

void PerkActivationParticles::Awake() {
  // Falls back to a particle system on the same object when none has been set by then.
  if (!particles) particles = GetComponent<platform::ParticleSystem>();
}

const IWarrior* PerkActivationParticles::GetWarrior() {
  if (!warrior_ && !searched_) {
    // Marked before the walk, so a search that finds nothing is not repeated. The effect must hang
    // below its fighter before the first call.
    searched_ = true;
    for (platform::Transform* t = transform().parent(); t; t = t->parent()) {
      if (Warrior* found = t->gameObject().GetComponent<Warrior>()) {
        warrior_ = *found;
        break;
      }
    }
  }
  return warrior_.get();
}

void PerkActivationParticles::Perk_PerkActivationChanged(const Perk& perk, const IWarrior& perkWarrior) {
  const IWarrior* own = GetWarrior();
  // Owners are compared by address, since both fighters may hold a perk with the same id.
  if (!own || own != &perkWarrior || perk.id != perkId) return;
  if (!particles) return;
  // Emitting, not merely playing: a stopped effect plays on while its last particles fade, and a
  // perk that comes back in that time must start it again.
  if (!perk.isActive) {
    if (particles->isEmitting()) particles->Stop();
  } else if (!particles->isEmitting()) {
    particles->Play();
  }
}

void PerkActivationParticles::OnEnable() {
  if (activationToken_) return;
  activationToken_ = Perk::PerkActivationChanged.Add(
      [this](const Perk& perk, const IWarrior& owner) { Perk_PerkActivationChanged(perk, owner); });
}

void PerkActivationParticles::OnDisable() {
  if (activationToken_) Perk::PerkActivationChanged.Remove(activationToken_);
  activationToken_ = 0;
}

PerkActivationParticles::~PerkActivationParticles() { OnDisable(); }

void PerkActivationParticles::ApplyFields(const platform::SceneFields& fields) {
  fields.Get("perkId", perkId);
  particles = fields.ComponentRef<platform::ParticleSystem>("particles");
}

}  // namespace kelvard
