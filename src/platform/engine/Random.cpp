#include "platform/engine/Random.h"

#include <algorithm>
#include <random>

namespace platform {
namespace {

constexpr uint64_t kCosmeticSalt = 0xC05E71C5EEDF00DULL;

uint64_t SplitMix64(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

constexpr uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

uint64_t EntropySeed() {
  std::random_device device;
  return (static_cast<uint64_t>(device()) << 32) ^ device();
}

}  // namespace

Random::Random(uint64_t seed) { Seed(seed); }

void Random::Seed(uint64_t seed) {
  // splitmix64 never yields four zero words, the one state xoshiro cannot leave.
  for (auto& word : state_) word = SplitMix64(seed);
}

uint64_t Random::NextUInt64() {
  const uint64_t result = Rotl(state_[1] * 5, 7) * 9;
  const uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = Rotl(state_[3], 45);
  return result;
}

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  const auto span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - min);
  // Lemire's multiply-and-reject: unbiased, with one multiplication per draw
  // in the usual case.
  uint64_t m = uint64_t{NextUInt32()} * span;
  auto low = static_cast<uint32_t>(m);
  if (low < span) {
    const uint32_t threshold = static_cast<uint32_t>(-span) % span;
    while (low < threshold) {
      m = uint64_t{NextUInt32()} * span;
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(m >> 32));
}

float Random::value() {
  // 24 bits, the float mantissa, divided so that both 0 and 1 are reachable.
  return static_cast<float>(NextUInt64() >> 40) / 16777215.0f;
}

float Random::Range(float min, float max) {
  const float t = value();
  // Separate statements keep compilers from fusing these into one
  // multiply-add, which would round differently on machines that have it.
  const float span = max - min;
  const float offset = span * t;
  const float result = min + offset;
  return std::clamp(result, std::min(min, max), std::max(min, max));
}

Random& Random::Gameplay() {
  static Random stream(EntropySeed());
  return stream;
}

Random& Random::Cosmetic() {
  static Random stream(EntropySeed());
  return stream;
}

void Random::SeedGameplay(uint64_t seed) { Gameplay().Seed(seed); }

void Random::SeedAll(uint64_t seed) {
  SeedGameplay(seed);
  Cosmetic().Seed(seed ^ kCosmeticSalt);
}

}  // namespace platform
