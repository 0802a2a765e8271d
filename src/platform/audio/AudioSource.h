#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace platform {

// Plays one clip at a time on its object: the sound source the game's sound
// pools are made of. A missing clip or device is silence: isPlaying is false
// at once.
class AudioSource : public Component {
 public:
  std::string clip;
  float volume = 1.0f;
  float panStereo = 0.0f;  // -1 left … 1 right
  bool loop = false;
  bool mute = false;
  bool playOnAwake = false;
  // Keeps playing while the listener is paused (music under a pause menu).
  bool ignoreListenerPause = false;

  // Starts the clip from its beginning (a playing one restarts).
  void Play();
  void Stop();
  bool isPlaying() const;

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  void ApplyFields(const SceneFields& fields) override;

 private:
  float EffectiveVolume() const;
  bool ShouldPause() const;
  void Sync();

  int voice_ = 0;
  float sentVolume_ = -1.0f;
  float sentPan_ = 0.0f;
  bool sentPaused_ = false;
};

}  // namespace platform
