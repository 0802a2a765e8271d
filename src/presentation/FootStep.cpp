/*
 * Plays a step sound on trigger contact unless the last one was too recent.
 */
#include "presentation/FootStep.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Time.h"
#include "presentation/SoundManager.h"

namespace kelvard {

KELVARD_COMPONENT(FootStep);

void FootStep::OnTriggerEnter(platform::Collider& /*other*/) {
  const float now = platform::Time::time;
  // Skipped contacts do not restart the wait: after a step at 1.0, one at 1.4 is silent but one at
  // 1.6 sounds.
  if (now - timer <= minInterval) return;
  SoundManager::PlaySound(SoundManager::SoundEffect::Step);
  timer = now;
}

}  // namespace kelvard
