/*
 * Reads the hinge's limits and motor from scene data and reports its current angle from the live
 * Bullet constraint.
 */
#include "platform/physics/HingeJoint.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {

KELVARD_COMPONENT(HingeJoint);

float HingeJoint::angle() const {
  const auto* entry = physics_detail::PhysicsWorldAccess::Find(*this);
  // No constraint exists until a sync has built one; the cast below holds because the world makes
  // a btHingeConstraint for a HingeJoint.
  if (!entry || !entry->constraint) return 0.0f;
  return static_cast<btHingeConstraint*>(entry->constraint.get())->getHingeAngle() * math::kRad2Deg;
}

void HingeJoint::ApplyFields(const SceneFields& fields) {
  Joint::ApplyFields(fields);
  fields.Get("useLimits", useLimits);
  if (const Json* l = fields.Find("limits"); l && l->is_object()) {
    // A key left out keeps the value already there.
    limits.min = l->value("min", limits.min);
    limits.max = l->value("max", limits.max);
  }
  fields.Get("useMotor", useMotor);
  if (const Json* m = fields.Find("motor"); m && m->is_object()) {
    motor.targetVelocity = m->value("targetVelocity", motor.targetVelocity);
    motor.force = m->value("force", motor.force);
  }
}

}  // namespace platform
