/*
 * Empties the whole player settings store once, when the component starts, and then logs that it
 * did.
 */
#include "presentation/SettingsWiper.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/storage/PlayerSettings.h"

namespace kelvard {

KELVARD_COMPONENT(SettingsWiper);

void SettingsWiper::Start() {
  platform::PlayerSettings::DeleteAll();
  platform::Debug::Log("Deleted all player settings");
}

}  // namespace kelvard
