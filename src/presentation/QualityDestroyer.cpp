/*
 * Compares the quality level with an allowed range on Awake and destroys the object when the level
 * lies outside it.
 */
#include "presentation/QualityDestroyer.h"

#include <string>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/QualitySettings.h"

namespace kelvard {

KELVARD_COMPONENT(QualityDestroyer);

void QualityDestroyer::Awake() {
  const int level = platform::QualitySettings::GetQualityLevel();
  const bool above = level > maxQuality;
  // Both bounds are inclusive: with the defaults 0 and 5, level 5 stays and level 6 goes. The
  // result of the upper test is kept to name the broken bound in the log.
  if (!above && level >= minQuality) return;
  if (platform::Debug::isDebugBuild()) {
    platform::Debug::Log("Destroying " + gameObject().name + " at quality level " + std::to_string(level) +
                         (above ? ", max was " + std::to_string(maxQuality) : ", min was " + std::to_string(minQuality)));
  }
  platform::GameObject::Destroy(gameObject());
}

void QualityDestroyer::ApplyFields(const platform::SceneFields& fields) {
  fields.Get("minQuality", minQuality);
  fields.Get("maxQuality", maxQuality);
}

}  // namespace kelvard
