/*
 * Enters a joint in the physics world while it is enabled and loads the settings shared by the
 * joint types. Adding makes only an entry; the Bullet constraint follows at a later sync, once the
 * bodies it needs are there.
 */
#include "platform/physics/Joint.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace platform {

using physics_detail::PhysicsWorld;

Joint::~Joint() {
  if (entry_) {
    if (PhysicsWorld* world = PhysicsWorld::Find()) world->Remove(*this);
  }
}

void Joint::OnEnable() { PhysicsWorld::Get().Add(*this); }

void Joint::OnDisable() {
  if (PhysicsWorld* world = PhysicsWorld::Find()) world->Remove(*this);
}

bool Joint::isActive() const {
  // An entry without a constraint may only be waiting, so a sync gives it the chance to form
  // before answering.
  if (entry_ && !entry_->constraint) {
    if (PhysicsWorld* world = PhysicsWorld::Find()) world->Sync();
  }
  return entry_ && entry_->constraint != nullptr;
}

void Joint::ApplyFields(const SceneFields& fields) {
  if (fields.Has("connectedBody")) connectedBody = fields.ComponentRef<Rigidbody>("connectedBody");
  fields.Get("anchor", anchor);
  fields.Get("axis", axis);
  fields.Get("autoConfigureConnectedAnchor", autoConfigureConnectedAnchor);
  fields.Get("connectedAnchor", connectedAnchor);
  // JSON has no infinity; a scene leaves breakForce out (or null) for an unbreakable joint.
  fields.Get("breakForce", breakForce);
  fields.Get("enableCollision", enableCollision);
}

}  // namespace platform
