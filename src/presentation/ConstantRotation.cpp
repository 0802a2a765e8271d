#include "presentation/ConstantRotation.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Time.h"

namespace kelvard {

KELVARD_COMPONENT(ConstantRotation);

void ConstantRotation::Update() {
  // A UI element turns through the same transform as any object here.
  platform::Transform& t = transform();
  t.localRotation = t.localRotation * platform::Quaternion::Euler(rotation * platform::Time::unscaledDeltaTime);
}

void ConstantRotation::ApplyFields(const platform::SceneFields& fields) { fields.Get("rotation", rotation); }

}  // namespace kelvard
