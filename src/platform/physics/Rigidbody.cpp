/*
 * Carries a component's calls to the Bullet body in its world entry. Enabling registers the
 * component with the world and disabling removes it. Without an entry, velocities read as zero,
 * the pose comes from the transform unless a move is pending, and pushes do nothing. Setters go
 * through LiveBody, which brings mass and kinematic state up to date first, while getters read the
 * body as it stands.
 */
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {

using physics_detail::BodyEntry;
using physics_detail::PhysicsWorld;

KELVARD_COMPONENT(Rigidbody);

namespace {

btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

// The Bullet body with this component's latest settings applied, or null
// while the component is not in the world.
btRigidBody* LiveBody(const Rigidbody& rb, BodyEntry* entry) {
  if (!entry) return nullptr;
  // Mass and isKinematic are plain fields, so a change since the last sync shows only in this
  // comparison, and syncing first lets a push meet the new values. The floor keeps mass above
  // zero, which Bullet takes for a static body: a mass of 0 is compared as 1e-7.
  if (entry->isKinematic != rb.isKinematic || entry->mass != std::max(rb.mass, 1e-7f)) {
    if (PhysicsWorld* world = PhysicsWorld::Find()) world->Sync();
  }
  return entry->body.get();
}

}  // namespace

Rigidbody::~Rigidbody() {
  if (entry_) {
    // Find makes no world, unlike Get, so destroying a component during shutdown cannot start a
    // new one.
    if (PhysicsWorld* world = PhysicsWorld::Find()) world->Remove(*this);
  }
}

void Rigidbody::OnEnable() { PhysicsWorld::Get().Add(*this); }

void Rigidbody::OnDisable() {
  if (PhysicsWorld* world = PhysicsWorld::Find()) world->Remove(*this);
}

Vector3 Rigidbody::velocity() const {
  return entry_ ? FromBt(entry_->body->getLinearVelocity()) : Vector3{};
}

void Rigidbody::SetVelocity(Vector3 v) {
  btRigidBody* body = LiveBody(*this, entry_);
  if (!body || isKinematic) return;
  body->setLinearVelocity(ToBt(v));
  // Bullet does not move a sleeping body, so each setter wakes it or the new velocity would have
  // no effect.
  body->activate(true);
}

Vector3 Rigidbody::angularVelocity() const {
  return entry_ ? FromBt(entry_->body->getAngularVelocity()) : Vector3{};
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
  btRigidBody* body = LiveBody(*this, entry_);
  if (!body || isKinematic) return;
  // Bullet's setter does not apply the angular factor itself; multiplying here keeps an axis with
  // factor 0 from turning.
  body->setAngularVelocity(ToBt(w) * body->getAngularFactor());
  body->activate(true);
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
  btRigidBody* body = LiveBody(*this, entry_);
  if (!body || isKinematic) return;
  const btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force:
      body->applyCentralForce(f);
      break;
    case ForceMode::Acceleration:
      // Bullet divides by mass later, so multiplying cancels it: acceleration 3 on mass 2 becomes
      // force 6 and again 3.
      body->applyCentralForce(f * std::max(mass, 1e-7f));
      break;
    case ForceMode::Impulse:
      body->applyCentralImpulse(f);
      break;
    case ForceMode::VelocityChange:
      body->setLinearVelocity(body->getLinearVelocity() + f * body->getLinearFactor());
      break;
  }
  body->activate(true);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
  btRigidBody* body = LiveBody(*this, entry_);
  if (!body || isKinematic) return;
  const btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force:
      body->applyTorque(t);
      break;
    // Goes straight into the velocity: with a fixed step of 0.02, a torque of 10 adds 0.2 radians
    // per second.
    case ForceMode::Acceleration:
      // An angular acceleration over the coming step, whatever the inertia.
      body->setAngularVelocity(body->getAngularVelocity() + t * body->getAngularFactor() * Time::fixedDeltaTime);
      break;
    case ForceMode::Impulse:
      body->applyTorqueImpulse(t);
      break;
    case ForceMode::VelocityChange:
      body->setAngularVelocity(body->getAngularVelocity() + t * body->getAngularFactor());
      break;
  }
  body->activate(true);
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 worldPosition, ForceMode mode) {
  btRigidBody* body = LiveBody(*this, entry_);
  if (!body || isKinematic) return;
  // Bullet wants the lever arm from the centre of mass in world axes, not a world point.
  const btVector3 rel = ToBt(worldPosition) - body->getCenterOfMassPosition();
  const btVector3 f = ToBt(force);
  const float m = std::max(mass, 1e-7f);
  switch (mode) {
    case ForceMode::Force:
      body->applyForce(f, rel);
      break;
    case ForceMode::Acceleration:
      body->applyForce(f * m, rel);
      break;
    case ForceMode::Impulse:
      body->applyImpulse(f, rel);
      break;
    // Mass cancels for the linear part only: 3 on mass 2 is impulse 6, a velocity change of 3. The
    // spin still depends on the inertia.
    case ForceMode::VelocityChange:
      body->applyImpulse(f * m, rel);
      break;
  }
  body->activate(true);
}

// Only stores the target, and a second call before it is used replaces the first.
void Rigidbody::MovePosition(Vector3 p) { movePosition_ = p; }

void Rigidbody::MoveRotation(Quaternion q) { moveRotation_ = q; }

Vector3 Rigidbody::position() const {
  // A pending target wins over the body's real pose, so a caller reads back what it just asked
  // for.
  if (movePosition_) return *movePosition_;
  return entry_ ? FromBt(entry_->body->getWorldTransform().getOrigin()) : transform().position();
}

Quaternion Rigidbody::rotation() const {
  if (moveRotation_) return *moveRotation_;
  if (!entry_) return transform().rotation();
  const btQuaternion q = entry_->body->getWorldTransform().getRotation();
  return {q.x(), q.y(), q.z(), q.w()};
}

bool Rigidbody::IsSleeping() const { return entry_ && !entry_->isKinematic && !entry_->body->isActive(); }

void Rigidbody::WakeUp() {
  if (entry_ && !entry_->isKinematic) entry_->body->activate(true);
}

void Rigidbody::Sleep() {
  if (!entry_ || entry_->isKinematic) return;
  // Velocities are cleared first, so a later wake-up does not resume the old motion.
  entry_->body->setLinearVelocity(btVector3(0, 0, 0));
  entry_->body->setAngularVelocity(btVector3(0, 0, 0));
  entry_->body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::ApplyFields(const SceneFields& fields) {
  fields.Get("mass", mass);
  fields.Get("drag", drag);
  fields.Get("angularDrag", angularDrag);
  fields.Get("useGravity", useGravity);
  fields.Get("isKinematic", isKinematic);
  fields.Get("freezeRotation", freezeRotation);
  fields.Get("maxAngularVelocity", maxAngularVelocity);
  fields.Get("maxDepenetrationVelocity", maxDepenetrationVelocity);
}

}  // namespace platform
