/*
 * Compares the effects switch with wasOn at each Update and acts only on a change, so a running
 * loop isn't restarted every frame.
 */
#include "presentation/SoundToggler.h"

#include "platform/audio/AudioSource.h"
#include "platform/engine/ComponentRegistry.h"
#include "presentation/SoundManager.h"

namespace kelvard {

KELVARD_COMPONENT(SoundToggler);

void SoundToggler::Update() {
  const bool on = SoundManager::isSoundsOn;
  if (platform::AudioSource* source = GetComponent<platform::AudioSource>()) {
    if (on && !wasOn) source->Play();
    if (!on && wasOn) source->Stop();
  }
  wasOn = on;
}

}  // namespace kelvard
