/*
 * Relays an activation message to another object: the target if it is set, otherwise the parent.
 * With neither, the message ends here.
 */
#include "presentation/ActivationForwarder.h"

#include "platform/engine/ComponentRegistry.h"
#include "presentation/PlayerActivation.h"

namespace kelvard {

KELVARD_COMPONENT(ActivationForwarder);

ActivationForwarder::ActivationForwarder() {
  RegisterMessage(PlayerActivation::kMessage, [this](const std::any&) { OnPlayerActivate(); });
}

void ActivationForwarder::OnPlayerActivate() {
  if (target) {
    PlayerActivation::Send(*target);
  } else if (platform::Transform* parent = transform().parent()) {
    PlayerActivation::Send(parent->gameObject());
  }
}

void ActivationForwarder::ApplyFields(const platform::SceneFields& fields) {
  // A scene without this field keeps the current target, and with none set the parent is used.
  if (auto* o = fields.ObjectRef("target")) target = o;
}

}  // namespace kelvard
