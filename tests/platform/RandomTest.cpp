/*
 * Pins the random generator to exact output for given seeds, then checks the limits and spread of
 * its integer and float ranges. Most tests build their own generator from a fixed seed, so a
 * failure repeats on every run. The last test works on the two process-wide streams, which keep
 * their state between calls, and therefore reseeds them before it compares draws.
 */
#include "platform/engine/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

namespace platform {
namespace {

// Expected values come from an independent implementation of splitmix64 and
// xoshiro256**; they must never change, or replays and seeded duels would.
TEST(RandomTest, SeedGivesFixedStream) {
  Random r(42);
  EXPECT_EQ(r.NextUInt64(), 0x15780b2e0c2ec716ULL);
  EXPECT_EQ(r.NextUInt64(), 0x6104d9866d113a7eULL);
  EXPECT_EQ(r.NextUInt64(), 0xae17533239e499a1ULL);
  EXPECT_EQ(r.NextUInt64(), 0xecb8ad4703b360a1ULL);

  Random zero(0);
  EXPECT_EQ(zero.NextUInt64(), 0x99ec5f36cb75f2b4ULL);
  EXPECT_EQ(zero.NextUInt64(), 0xbf6e1f784956452aULL);
}

TEST(RandomTest, IntegerRangeIsFixedForASeed) {
  Random r(12345);
  const int expected[] = {74, 13, 96, 4, 55, 1, 15, 29};
  for (int e : expected) EXPECT_EQ(r.Range(0, 100), e);
}

TEST(RandomTest, ValueIsFixedForASeed) {
  Random r(7);
  // Each draw is compared as a whole number over 2^24 - 1, so exact equality holds: 11753722 /
  // 16777215 is about 0.70. A numerator of 16777215 would give exactly 1.
  const int raw[] = {11753722, 4676669, 14086611, 16460088};
  for (int bits : raw) EXPECT_EQ(r.value(), static_cast<float>(bits) / 16777215.0f);
}

TEST(RandomTest, ReseedingRestartsTheStream) {
  Random a(99);
  const uint64_t first = a.NextUInt64();
  a.NextUInt64();
  a.Seed(99);
  EXPECT_EQ(a.NextUInt64(), first);
  EXPECT_NE(Random(100).NextUInt64(), first);
}

TEST(RandomTest, IntegerRangeBounds) {
  Random r(1);
  // An empty or reversed integer range gives back its first argument, so Range(5, 2) is 5.
  EXPECT_EQ(r.Range(3, 3), 3);
  EXPECT_EQ(r.Range(5, 2), 5);
  EXPECT_EQ(r.Range(-4, -5), -4);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    EXPECT_EQ(r.Range(7, 8), 7);
    const int v = r.Range(-3, 3);
    ASSERT_GE(v, -3);
    ASSERT_LT(v, 3);
    seen.insert(v);
  }
  EXPECT_EQ(seen, (std::set<int>{-3, -2, -1, 0, 1, 2}));
  for (int i = 0; i < 2000; ++i) {
    // This span is 2^32 - 1 values wide, more than an int can hold, so the width must not be
    // computed in int.
    const int wide = r.Range(INT_MIN, INT_MAX);
    ASSERT_LT(wide, INT_MAX);
  }
}

TEST(RandomTest, IntegerRangeIsEven) {
  Random r(2024);
  int counts[6] = {};
  const int draws = 60000;
  for (int i = 0; i < draws; ++i) ++counts[r.Range(0, 6)];
  for (int c : counts) {
    // Each value is expected 10000 times, give or take 600, which is over six standard deviations
    // (about 91).
    EXPECT_GT(c, draws / 6 - 600);
    EXPECT_LT(c, draws / 6 + 600);
  }
}

TEST(RandomTest, FloatRangeIsInclusiveAndOrderFree) {
  Random r(3);
  EXPECT_EQ(r.Range(2.5f, 2.5f), 2.5f);
  float lowest = 1e9f;
  float highest = -1e9f;
  for (int i = 0; i < 20000; ++i) {
    const float v = r.Range(-1.0f, 1.0f);
    ASSERT_GE(v, -1.0f);
    ASSERT_LE(v, 1.0f);
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
    // Unlike the integer form, reversed float bounds are accepted and span the same interval.
    const float reversed = r.Range(10.0f, 0.1f);
    ASSERT_GE(reversed, 0.1f);
    ASSERT_LE(reversed, 10.0f);
    // Floats near 1e8 lie 8 apart, so rounding while scaling could step past an end.
    const float big = r.Range(0.1f, 1e8f);
    ASSERT_LE(big, 1e8f);
    ASSERT_GE(big, 0.1f);
  }
  EXPECT_LT(lowest, -0.99f);
  EXPECT_GT(highest, 0.99f);
}

TEST(RandomTest, ValueCoversUnitInterval) {
  Random r(5);
  for (int i = 0; i < 20000; ++i) {
    const float v = r.value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
  }
}

TEST(RandomTest, ProcessStreamsAreSeparate) {
  Random::SeedAll(77);
  Random reference(77);
  EXPECT_EQ(Random::Gameplay().NextUInt64(), reference.NextUInt64());
  // Cosmetic draws do not move the gameplay stream.
  for (int i = 0; i < 10; ++i) Random::Cosmetic().value();
  EXPECT_EQ(Random::Gameplay().NextUInt64(), reference.NextUInt64());

  Random::SeedAll(77);
  const uint64_t gameplay = Random::Gameplay().NextUInt64();
  const uint64_t cosmetic = Random::Cosmetic().NextUInt64();
  EXPECT_NE(gameplay, cosmetic);
  Random::SeedAll(77);
  // Cosmetic is drawn first here but second above; the equal result shows that gameplay draws do
  // not move it.
  EXPECT_EQ(Random::Cosmetic().NextUInt64(), cosmetic);

  Random::SeedGameplay(5);
  EXPECT_EQ(Random::Gameplay().NextUInt64(), Random(5).NextUInt64());
  EXPECT_NE(&Random::Gameplay(), &Random::Cosmetic());
}

}  // namespace
}  // namespace platform
