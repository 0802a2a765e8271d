/*
 * Drives one device voice from the component's public fields. Play starts the voice with the
 * current volume, pan and loop; from then on LateUpdate calls Sync, which passes on later changes.
 * The sent values remember what the device was last told, so Sync calls it only when something
 * differs. Voice 0 means there is nothing to stop or update.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioListener.h"
#include "platform/engine/ComponentRegistry.h"

namespace platform {

KELVARD_COMPONENT(AudioSource);

float AudioSource::EffectiveVolume() const {
  // Each factor is clamped before the product, so a volume of 2 under a listener at 0.5 gives 0.5,
  // not 1.
  return mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f) * std::clamp(AudioListener::volume, 0.0f, 1.0f);
}

bool AudioSource::ShouldPause() const { return AudioListener::pause && !ignoreListenerPause; }

void AudioSource::Play() {
  auto& device = AudioDevice::Current();
  if (voice_ != 0) device.Stop(voice_);
  sentVolume_ = EffectiveVolume();
  sentPan_ = std::clamp(panStereo, -1.0f, 1.0f);
  voice_ = device.Play({clip, sentVolume_, sentPan_, loop});
  sentPaused_ = false;
  // The play request has no pause flag, so a source started under a paused listener is paused
  // right after.
  if (voice_ != 0 && ShouldPause()) {
    device.SetPaused(voice_, true);
    sentPaused_ = true;
  }
}

void AudioSource::Stop() {
  if (voice_ != 0) AudioDevice::Current().Stop(voice_);
  voice_ = 0;
}

bool AudioSource::isPlaying() const { return voice_ != 0 && AudioDevice::Current().IsPlaying(voice_); }

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::LateUpdate() { Sync(); }

void AudioSource::Sync() {
  if (voice_ == 0) return;
  auto& device = AudioDevice::Current();
  if (!device.IsPlaying(voice_)) {
    voice_ = 0;
    return;
  }
  // Changes to clip or loop are not sent here; they count from the next Play.
  const float v = EffectiveVolume();
  const float p = std::clamp(panStereo, -1.0f, 1.0f);
  if (v != sentVolume_ || p != sentPan_) {
    device.SetVoice(voice_, v, p);
    sentVolume_ = v;
    sentPan_ = p;
  }
  if (const bool paused = ShouldPause(); paused != sentPaused_) {
    device.SetPaused(voice_, paused);
    sentPaused_ = paused;
  }
}

void AudioSource::ApplyFields(const SceneFields& fields) {
  fields.Get("clip", clip);
  fields.Get("volume", volume);
  fields.Get("panStereo", panStereo);
  fields.Get("loop", loop);
  fields.Get("mute", mute);
  fields.Get("playOnAwake", playOnAwake);
  fields.Get("ignoreListenerPause", ignoreListenerPause);
}

}  // namespace platform
