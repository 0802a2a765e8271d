/*
 * Registers a message handler at construction that plays the step sound and ignores the message's
 * argument.
 */
#include "presentation/FootstepSounds.h"

#include "platform/engine/ComponentRegistry.h"
#include "presentation/SoundManager.h"

namespace kelvard {

KELVARD_COMPONENT(FootstepSounds);

FootstepSounds::FootstepSounds() {
  RegisterMessage(kMessage, [](const std::any&) { SoundManager::PlaySound(SoundManager::SoundEffect::Step); });
}

}  // namespace kelvard
