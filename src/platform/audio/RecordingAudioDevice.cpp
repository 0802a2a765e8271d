/*
 * Stands in for a sound device by bookkeeping alone. Play resolves the clip, records the request
 * and adds a voice with a start time and a length read from the WAV header. IsPlaying then
 * compares the clock with those numbers, and SetPaused keeps paused time out of the sum. Voices
 * leave the list on Stop, on Clear, or at a later Play once they have ended.
 */
#include "platform/audio/RecordingAudioDevice.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace platform {

namespace {
// WAV numbers are little-endian: bytes 44 AC 00 00 read as 0xAC44, which is 44100, on a host of
// either byte order.
std::uint32_t ReadU32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
}  // namespace

float RecordingAudioDevice::WavLength(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char header[12];
  if (!in.read(reinterpret_cast<char*>(header), 12)) return -1.0f;
  if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0) return -1.0f;
  std::uint32_t byteRate = 0;
  for (int chunks = 0; chunks < 64; ++chunks) {
    unsigned char chunk[8];
    if (!in.read(reinterpret_cast<char*>(chunk), 8)) return -1.0f;
    const std::uint32_t size = ReadU32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      unsigned char fmt[16];
      if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) return -1.0f;
      byteRate = ReadU32(fmt + 8);
      // Chunks are padded to an even size: a fmt chunk of 18 bytes has 2 left after the 16 read,
      // one of 17 has 1 plus a pad byte.
      in.seekg(static_cast<std::streamoff>(size - 16 + (size & 1)), std::ios::cur);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // 176400 data bytes at 88200 bytes a second give 2 seconds; data that comes before the fmt
      // chunk has no rate yet and fails.
      return byteRate > 0 ? static_cast<float>(size) / static_cast<float>(byteRate) : -1.0f;
    } else {
      in.seekg(static_cast<std::streamoff>(size + (size & 1)), std::ios::cur);
    }
  }
  return -1.0f;
}

int RecordingAudioDevice::Play(const AudioPlayRequest& request) {
  const auto file = ResolveClip(request.clip);
  if (!file) {
    if (warned_.insert(request.clip).second) {
      Debug::LogWarning("Audio clip '" + request.clip + "' not found; it plays as silence");
    }
    return 0;
  }
  const float now = Time::realtimeSinceStartup;
  played_.push_back({request.clip, request.volume, request.pan, request.loop, now});
  float length = WavLength(file->string());
  if (length < 0.0f) length = kUnknownLength;
  // Ended voices are forgotten so a long run keeps a short list.
  std::erase_if(voices_, [this](const Voice& v) { return !IsPlaying(v.id); });
  Voice v;
  v.id = nextVoice_++;
  v.start = now;
  v.length = length;
  v.loop = request.loop;
  voices_.push_back(v);
  return v.id;
}

void RecordingAudioDevice::Stop(int voice) {
  std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
}

const RecordingAudioDevice::Voice* RecordingAudioDevice::Find(int id) const {
  const auto it = std::find_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
  return it == voices_.end() ? nullptr : &*it;
}

RecordingAudioDevice::Voice* RecordingAudioDevice::Find(int id) {
  const auto it = std::find_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
  return it == voices_.end() ? nullptr : &*it;
}

bool RecordingAudioDevice::IsPlaying(int voice) const {
  const Voice* v = Find(voice);
  if (!v) return false;
  if (v->loop) return true;
  const float now = v->paused ? v->pausedAt : Time::realtimeSinceStartup;
  // A 2 second clip started at 10, paused at 11 and resumed at 16 has pausedTotal 5, so at 16.5 it
  // has played 1.5 and still counts. During the pause the clock stands at pausedAt.
  return now - v->start - v->pausedTotal < v->length;
}

void RecordingAudioDevice::SetVoice(int /*voice*/, float /*volume*/, float /*pan*/) {}

void RecordingAudioDevice::SetPaused(int voice, bool paused) {
  Voice* v = Find(voice);
  if (!v || v->paused == paused) return;
  const float now = Time::realtimeSinceStartup;
  if (paused) {
    v->pausedAt = now;
  } else {
    v->pausedTotal += now - v->pausedAt;
  }
  v->paused = paused;
}

// nextVoice_ is left alone, so a voice number held from before cannot match a new voice.
void RecordingAudioDevice::Clear() {
  played_.clear();
  voices_.clear();
  warned_.clear();
}

}  // namespace platform
