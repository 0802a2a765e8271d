/*
 * Copies a target's place onto this object. The engine callbacks all arrive, but only the one
 * matching updatePhase calls Follow, so a single pass does the placing. Without a target the
 * object stays where it is.
 */
#include "presentation/FollowTarget.h"

#include "platform/engine/ComponentRegistry.h"

namespace kelvard {

KELVARD_COMPONENT(FollowTarget);

void FollowTarget::Follow() {
  if (!target) return;
  platform::Transform& own = transform();
  const platform::Transform& goal = target->transform();
  if (isLocal) {
    // The offset is added as it stands, in either mode, and does not turn with the target's
    // rotation.
    own.localPosition = goal.localPosition + offset;
    if (followRotation) own.localRotation = goal.localRotation;
  } else {
    own.SetPosition(goal.position() + offset);
    if (followRotation) own.SetRotation(goal.rotation());
  }
}

void FollowTarget::Update() {
  if (updatePhase == UpdatePhase::Update) Follow();
}

void FollowTarget::LateUpdate() {
  if (updatePhase == UpdatePhase::LateUpdate) Follow();
}

void FollowTarget::FixedUpdate() {
  if (updatePhase == UpdatePhase::FixedUpdate) Follow();
}

void FollowTarget::ApplyFields(const platform::SceneFields& fields) {
  target = fields.ObjectRef("target");
  fields.Get("followRotation", followRotation);
  fields.Get("isLocal", isLocal);
  fields.Get("offset", offset);
  fields.GetEnum("updatePhase", updatePhase);
}

}  // namespace kelvard
