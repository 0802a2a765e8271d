/*
 * Schedules a single delayed Destroy at Start, so changing the target or time afterwards has no
 * effect.
 */
#include "presentation/TimedDestruction.h"

#include "platform/engine/ComponentRegistry.h"

namespace kelvard {

KELVARD_COMPONENT(TimedDestruction);

void TimedDestruction::Start() {
  platform::GameObject& doomed = target ? *target : gameObject();
  platform::GameObject::Destroy(doomed, time);
}

void TimedDestruction::ApplyFields(const platform::SceneFields& fields) {
  // A missing reference keeps the current target.
  if (auto* o = fields.ObjectRef("target")) target = o;
  fields.Get("time", time);
}

}  // namespace kelvard
