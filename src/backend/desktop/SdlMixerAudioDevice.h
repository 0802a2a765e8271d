#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <SDL_mixer.h>

#include "platform/audio/AudioDevice.h"

namespace platform {

// Sound through SDL2_mixer: the mixer's channels are the pool voices play
// on. Without a sound device (or with a clip it cannot read) voices are
// silence, reported once.
class SdlMixerAudioDevice final : public AudioDevice {
 public:
  static constexpr int kChannels = 32;

  SdlMixerAudioDevice();
  ~SdlMixerAudioDevice() override;
  SdlMixerAudioDevice(const SdlMixerAudioDevice&) = delete;
  SdlMixerAudioDevice& operator=(const SdlMixerAudioDevice&) = delete;

  bool open() const { return open_; }

  int Play(const AudioPlayRequest& request) override;
  void Stop(int voice) override;
  bool IsPlaying(int voice) const override;
  void SetVoice(int voice, float volume, float pan) override;
  void SetPaused(int voice, bool paused) override;

 private:
  struct ChunkDeleter {
    void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
  };
  Mix_Chunk* Chunk(const std::string& clip);
  int ChannelOf(int voice) const;
  static void Apply(int channel, float volume, float pan);

  bool open_ = false;
  std::map<std::string, std::unique_ptr<Mix_Chunk, ChunkDeleter>> chunks_;
  std::set<std::string> warned_;
  std::vector<int> channelVoice_;  // the voice each channel plays, 0 for none
  int nextVoice_ = 1;
};

}  // namespace platform
