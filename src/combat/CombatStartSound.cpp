/*
 * Plays one sound when the game state changes to Play, listening to Game::OnStateChange only while
 * the component is enabled.
 */
#include "combat/CombatStartSound.h"

#include "core/Game.h"
#include "core/Gamestate.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/ComponentRegistry.h"
#include "presentation/SoundManager.h"

namespace kelvard {

KELVARD_COMPONENT(CombatStartSound);

void CombatStartSound::Awake() {
  if (!targetAudio) targetAudio = GetComponent<platform::AudioSource>();
}

void CombatStartSound::HandleStateChange(Gamestate state) {
  if (state != Gamestate::Play || !targetAudio) return;
  // The effects switch covers this sound as it does every other.
  if (!SoundManager::isSoundsOn) return;
  targetAudio->Play();
}

void CombatStartSound::OnEnable() {
  // A token of 0 means not subscribed, so enabling twice does not add a second handler.
  if (!stateToken_) stateToken_ = Game::OnStateChange.Add([this](Gamestate state) { HandleStateChange(state); });
}

void CombatStartSound::OnDisable() {
  if (stateToken_) Game::OnStateChange.Remove(stateToken_);
  // Clearing the token lets the destructor call OnDisable again without harm.
  stateToken_ = 0;
}

CombatStartSound::~CombatStartSound() { OnDisable(); }

}  // namespace kelvard
