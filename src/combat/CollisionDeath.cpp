/*
 * Makes a fall into a trigger volume fatal. It finds the object that owns the entering collider,
 * reports achievements for falls from a cliff, tells Combat how the victim fell and only then
 * sends it "Die". That order matters, because a fighter's death ends the fight, and the kind of
 * fall must be known by then.
 */
#include "combat/CollisionDeath.h"

#include "combat/Combat.h"
#include "combat/Warrior.h"
#include "core/GameVersion.h"
#include "online/SocialManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace kelvard {

KELVARD_COMPONENT(CollisionDeath);

void CollisionDeath::OnTriggerEnter(platform::Collider& other) {
  Combat* combat = Combat::Instance();
  if (!combat) return;
  Warrior* one = combat->warriorOne.get();
  Warrior* two = combat->warriorTwo.get();
  // A fall after the end of the fight changes nothing.
  if (!one || !two || one->IsDead() || two->IsDead()) return;

  platform::GameObject* victim = &other.gameObject();
  // The body that falls: a rigid body, or the character controller a fighter walks with.
  platform::GameObject* body = nullptr;
  // A collider may sit on a child object; its rigid body leads to the object that is to die.
  if (platform::Rigidbody* rigidbody = other.attachedRigidbody()) {
    body = &rigidbody->gameObject();
  } else if (dynamic_cast<platform::CharacterController*>(&other)) {
    body = &other.gameObject();
  }
  if (body) {
    victim = body;
    if (GameVersion::ShouldDebug()) platform::Debug::Log("Death collision with " + victim->name);
    if (message == "cliff") {
      if (victim == &one->gameObject()) {
        SocialManager::ReportAchievement(SocialManager::Achievement::LearnToFly, 100.0);
      } else if (victim == &two->gameObject()) {
        SocialManager::ReportAchievement(SocialManager::Achievement::SmoteHisRuin, 100.0);
      }
    }
  } else if (GameVersion::ShouldDebug()) {
    platform::Debug::Log("Death collision with " + victim->name);
  }
  combat->RegisterCollisionDeath(*victim, message);
  // Objects other than fighters come this far too; having no handler for "Die" is no error for
  // them.
  victim->SendMessage("Die", message, platform::SendMessageOptions::DontRequireReceiver);
}

void CollisionDeath::ApplyFields(const platform::SceneFields& fields) { fields.Get("message", message); }

}  // namespace kelvard
