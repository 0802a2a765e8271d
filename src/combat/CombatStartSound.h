#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace platform {
class AudioSource;
}

namespace kelvard {

enum class Gamestate : int;

// The horn that starts the duel, when play begins; silent with the sound
// effects switched off.
class CombatStartSound : public platform::Component {
 public:
  platform::Ref<platform::AudioSource> targetAudio;

  void HandleStateChange(Gamestate state);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  ~CombatStartSound() override;

 private:
  int stateToken_ = 0;
};

}  // namespace kelvard
