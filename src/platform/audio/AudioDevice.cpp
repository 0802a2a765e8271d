/*
 * Holds one installed device pointer for the process, with a recording device as the fallback, and
 * finds the file behind a clip name.
 */
#include "platform/audio/AudioDevice.h"

#include "platform/audio/RecordingAudioDevice.h"
#include "platform/engine/Resources.h"

namespace platform {

namespace {
AudioDevice*& Installed() {
  static AudioDevice* device = nullptr;
  return device;
}
}  // namespace

AudioDevice& AudioDevice::Current() {
  if (AudioDevice* d = Installed()) return *d;
  static RecordingAudioDevice fallback;
  return fallback;
}

void AudioDevice::Install(AudioDevice* device) { Installed() = device; }

// For "hit" it tries Sounds/hit, Sounds/hit.wav and Sounds/hit.ogg, then the same three without
// the folder; the first that resolves wins.
std::optional<std::filesystem::path> AudioDevice::ResolveClip(std::string_view clip) {
  if (clip.empty()) return std::nullopt;
  const std::string name(clip);
  for (const std::string& base : {"Sounds/" + name, name}) {
    for (const char* ext : {"", ".wav", ".ogg"}) {
      if (auto file = Resources::Resolve(base + ext)) return file;
    }
  }
  return std::nullopt;
}

}  // namespace platform
