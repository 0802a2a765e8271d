/*
 * Plays clips through SDL2_mixer and hands out voice numbers that stand for the channels they play
 * on. Play loads or reuses a clip's chunk, takes a free channel and records a new voice for it in
 * channelVoice_. The later calls look the voice up there, so a number whose channel has since been
 * given to another voice matches nothing and is ignored.
 */
#include "backend/desktop/SdlMixerAudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"

namespace platform {

SdlMixerAudioDevice::SdlMixerAudioDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Debug::LogWarning(std::string("Audio: no sound device (") + SDL_GetError() + "); the game plays silently");
    return;
  }
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    Debug::LogWarning(std::string("Audio: no sound device (") + Mix_GetError() + "); the game plays silently");
    // The destructor does nothing unless open_ is set, so the audio subsystem has to be shut down
    // here.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Mix_Init(MIX_INIT_OGG);
  Mix_AllocateChannels(kChannels);
  channelVoice_.assign(kChannels, 0);
  open_ = true;
}

SdlMixerAudioDevice::~SdlMixerAudioDevice() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  // Chunks are freed while the mixer is still open, and after the halt so that no channel is still
  // reading them.
  chunks_.clear();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlMixerAudioDevice::Chunk(const std::string& clip) {
  if (auto it = chunks_.find(clip); it != chunks_.end()) return it->second.get();
  const auto file = ResolveClip(clip);
  Mix_Chunk* chunk = file ? Mix_LoadWAV(file->c_str()) : nullptr;
  // A failed load is not cached, so the next request tries again, but the set keeps the warning to
  // one per clip.
  if (!chunk && warned_.insert(clip).second) {
    Debug::LogWarning("Audio clip '" + clip + "' " + (file ? std::string("cannot be read (") + Mix_GetError() + ")" : "not found") +
                      "; it plays as silence");
  }
  if (!chunk) return nullptr;
  return chunks_.emplace(clip, std::unique_ptr<Mix_Chunk, ChunkDeleter>(chunk)).first->second.get();
}

void SdlMixerAudioDevice::Apply(int channel, float volume, float pan) {
  Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
  const float p = std::clamp(pan, -1.0f, 1.0f);
  // Panning only lowers the far side: pan 0.5 gives left 128 and right 255, and pan 0 leaves both
  // at 255.
  const auto left = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f - p)));
  const auto right = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f + p)));
  Mix_SetPanning(channel, left, right);
}

int SdlMixerAudioDevice::Play(const AudioPlayRequest& request) {
  if (!open_) return 0;
  Mix_Chunk* chunk = Chunk(request.clip);
  if (!chunk) return 0;
  const int channel = Mix_PlayChannel(-1, chunk, request.loop ? -1 : 0);
  // With every channel busy the mixer returns -1, and the request is dropped as voice 0.
  if (channel < 0 || channel >= static_cast<int>(channelVoice_.size())) return 0;
  Apply(channel, request.volume, request.pan);
  const int voice = nextVoice_++;
  channelVoice_[static_cast<size_t>(channel)] = voice;
  return voice;
}

int SdlMixerAudioDevice::ChannelOf(int voice) const {
  if (voice == 0) return -1;
  // A voice that ended by itself stays listed until its channel is reused, hence the Mix_Playing
  // check in IsPlaying.
  const auto it = std::find(channelVoice_.begin(), channelVoice_.end(), voice);
  return it == channelVoice_.end() ? -1 : static_cast<int>(it - channelVoice_.begin());
}

void SdlMixerAudioDevice::Stop(int voice) {
  const int channel = ChannelOf(voice);
  if (channel < 0) return;
  Mix_HaltChannel(channel);
  channelVoice_[static_cast<size_t>(channel)] = 0;
}

bool SdlMixerAudioDevice::IsPlaying(int voice) const {
  const int channel = ChannelOf(voice);
  return channel >= 0 && Mix_Playing(channel) != 0;
}

void SdlMixerAudioDevice::SetVoice(int voice, float volume, float pan) {
  if (const int channel = ChannelOf(voice); channel >= 0) Apply(channel, volume, pan);
}

void SdlMixerAudioDevice::SetPaused(int voice, bool paused) {
  const int channel = ChannelOf(voice);
  if (channel < 0) return;
  if (paused) {
    Mix_Pause(channel);
  } else {
    Mix_Resume(channel);
  }
}

}  // namespace platform
