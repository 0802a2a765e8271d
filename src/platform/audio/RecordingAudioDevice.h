#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/audio/AudioDevice.h"

namespace platform {

// The audio of runs without a sound device: nothing is heard, every start is
// recorded, and a voice counts as playing for its clip's length on the real
// clock (a length it cannot read counts as one second), so sound pools fill
// and empty as they would on the desktop.
class RecordingAudioDevice final : public AudioDevice {
 public:
  struct Played {
    std::string clip;
    float volume = 1.0f;
    float pan = 0.0f;
    bool loop = false;
    float time = 0.0f;  // real seconds since start-up
  };

  static constexpr float kUnknownLength = 1.0f;

  int Play(const AudioPlayRequest& request) override;
  void Stop(int voice) override;
  bool IsPlaying(int voice) const override;
  void SetVoice(int voice, float volume, float pan) override;
  void SetPaused(int voice, bool paused) override;

  const std::vector<Played>& played() const { return played_; }
  // The clips in the order they started.
  std::vector<std::string> playedClips() const {
    std::vector<std::string> clips;
    for (const auto& p : played_) clips.push_back(p.clip);
    return clips;
  }
  void Clear();

  // Seconds of sound in a WAV file, or a negative value when it cannot be read.
  static float WavLength(const std::string& path);

 private:
  struct Voice {
    int id = 0;
    float start = 0.0f;
    float length = 0.0f;
    bool loop = false;
    bool paused = false;
    float pausedAt = 0.0f;
    float pausedTotal = 0.0f;
  };
  const Voice* Find(int id) const;
  Voice* Find(int id);

  std::vector<Played> played_;
  std::vector<Voice> voices_;
  std::set<std::string> warned_;
  int nextVoice_ = 1;
};

}  // namespace platform
