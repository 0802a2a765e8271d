#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// One sound to start: a clip by name (Sounds/<clip>.wav or .ogg under the
// data root), its volume 0 … 1, stereo pan -1 (left) … 1 (right), looping.
struct AudioPlayRequest {
  std::string clip;
  float volume = 1.0f;
  float pan = 0.0f;
  bool loop = false;
};

// What plays sounds. A voice is one started sound; 0 is "nothing plays"
// (missing clip, no device, every channel busy), which callers treat as a
// sound that ended at once. The desktop plays through the mixer; everywhere
// else a recording device keeps what was asked for.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  virtual int Play(const AudioPlayRequest& request) = 0;
  virtual void Stop(int voice) = 0;
  virtual bool IsPlaying(int voice) const = 0;
  virtual void SetVoice(int voice, float volume, float pan) = 0;
  virtual void SetPaused(int voice, bool paused) = 0;

  // The device in use: the installed one, else the process's recording device.
  static AudioDevice& Current();
  // Not owned; the installer removes it (nullptr) before it goes away.
  static void Install(AudioDevice* device);

  // The file of a clip name, or nullopt when there is none.
  static std::optional<std::filesystem::path> ResolveClip(std::string_view clip);
};

}  // namespace platform
