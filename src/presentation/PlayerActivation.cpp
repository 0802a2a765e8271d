/*
 * Delivers the activation message to a game object, given directly or through a collider. A
 * collider is first traced to its rigid body, so a hit on one part of a compound body reaches the
 * object that carries the body.
 */
#include "presentation/PlayerActivation.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Trace.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace kelvard {

void PlayerActivation::Send(platform::GameObject& target) {
  platform::Trace::Line("activate: " + target.name);
  target.SendMessage(kMessage, {}, platform::SendMessageOptions::DontRequireReceiver);
}

platform::GameObject& PlayerActivation::TargetOf(const platform::Collider& collider) {
  if (platform::Rigidbody* body = collider.attachedRigidbody()) return body->gameObject();
  return collider.gameObject();
}

void PlayerActivation::SendTo(const platform::Collider& collider) { Send(TargetOf(collider)); }

}  // namespace kelvard
