#pragma once

#include <array>
#include <cstdint>

namespace platform {

// A seeded random stream: xoshiro256** seeded through splitmix64. Only integer
// arithmetic and exact float steps are used, so a seed gives the same values
// on every platform and standard library.
//
// The named process streams are for the main thread: gameplay draws (what a
// replay must reproduce) and cosmetic draws (which must not disturb them).
// Unseeded, they start from fresh entropy each run.
class Random {
 public:
  explicit Random(uint64_t seed);

  void Seed(uint64_t seed);
  uint64_t NextUInt64();

  // min <= value < maxExclusive; min when maxExclusive <= min.
  int Range(int min, int maxExclusive);
  // min <= value <= max (either order).
  float Range(float min, float max);
  // 0 <= value <= 1.
  float value();

  static Random& Gameplay();
  static Random& Cosmetic();
  static void SeedGameplay(uint64_t seed);
  // Gameplay from the seed as SeedGameplay does, cosmetic from a value derived from it.
  static void SeedAll(uint64_t seed);

 private:
  uint32_t NextUInt32() { return static_cast<uint32_t>(NextUInt64() >> 32); }

  std::array<uint64_t, 4> state_{};
};

}  // namespace platform
