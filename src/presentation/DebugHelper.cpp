/*
 * Adds up frame times and logs a line once the sum passes the interval.
 */
#include "presentation/DebugHelper.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace kelvard {

KELVARD_COMPONENT(DebugHelper);

void DebugHelper::Awake() {
  if (!platform::Debug::isDebugBuild()) platform::GameObject::Destroy(gameObject());
}

void DebugHelper::Update() {
  if (debugMemoryInterval < 0.0f) return;
  timer += platform::Time::deltaTime;
  if (timer > debugMemoryInterval) {
    // The overshoot is dropped, so lines come a little late: with frames of 0.3 seconds and an
    // interval of 2, every 2.1 seconds.
    timer = 0.0f;
    platform::Debug::Log(kMessage);
  }
}

void DebugHelper::ApplyFields(const platform::SceneFields& fields) {
  fields.Get("debugMemoryInterval", debugMemoryInterval);
}

}  // namespace kelvard
