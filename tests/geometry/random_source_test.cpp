#include "geometry/random_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace gc {
namespace {

// A generator whose next raw output is r: the state is searched so that the
// next step yields exactly r in its upper bits.
RandomSource generatorYielding(int r) {
  for (std::uint32_t low = 0; low < 0x10000u; ++low) {
    const std::uint32_t next = (static_cast<std::uint32_t>(r) << 16) | low;
    // Invert the step: state = (next − c) · a⁻¹ mod 2³².
    const std::uint32_t inverse = 3115528533u;  // 214013⁻¹ mod 2³²
    const std::uint32_t state = (next - 2531011u) * inverse;
    RandomSource probe(state);
    if (probe.raw() == r) return RandomSource(state);
  }
  ADD_FAILURE() << "no state yields " << r;
  return RandomSource(0);
}

TEST(RandomSource, RawSequencesAfterReseed) {
  struct Case {
    int seed;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {1, {41, 18467, 6334, 26500, 19169, 15724}},
      {30, {136, 2491, 107, 3440, 23380, 31295}},
  };
  for (const auto& c : cases) {
    RandomSource random(12345);
    random.reseed(c.seed);
    std::vector<int> got;
    for (size_t i = 0; i < c.expected.size(); ++i) got.push_back(random.raw());
    EXPECT_EQ(got, c.expected) << "seed " << c.seed;
  }
}

TEST(RandomSource, NegativeSeedTakesTwosComplement) {
  RandomSource random(0);
  random.reseed(-7);
  EXPECT_EQ(random.state(), 0xFFFFFFF9u);
}

TEST(RandomSource, EqualBoundsDrawNothing) {
  RandomSource random(99);
  EXPECT_EQ(random.intBetween(5, 5), 5);
  EXPECT_EQ(random.realBetween(2.0, 2.0), 2.0);
  const double negativeZero = random.realBetween(-0.0, 0.0);
  EXPECT_EQ(negativeZero, 0.0);
  EXPECT_TRUE(std::signbit(negativeZero)) << "returns its first bound";
  EXPECT_EQ(random.state(), 99u);
}

TEST(RandomSource, IntBetweenRoundsHalvesUpward) {
  struct Case {
    int lo, hi, raw, expected;
  };
  // u = r / 32767; −1 … 1 switches at u = 0.25 and 0.75.
  const Case cases[] = {
      {-1, 1, 8191, -1},   // u just below 0.25
      {-1, 1, 8192, 0},    // u just above 0.25
      {-1, 1, 24575, 0},   // u just below 0.75
      {-1, 1, 24576, 1},   // u just above 0.75
      {0, 3, 32767, 3},    // u = 1
      {0, 3, 0, 0},        // u = 0
      {3, 0, 32767, 3},    // order of the bounds does not matter
  };
  for (const auto& c : cases) {
    RandomSource random = generatorYielding(c.raw);
    EXPECT_EQ(random.intBetween(c.lo, c.hi), c.expected) << c.lo << ".." << c.hi << " r=" << c.raw;
  }
}

TEST(RandomSource, RealBetweenIgnoresBoundOrder) {
  RandomSource a(777), b(777);
  EXPECT_EQ(a.realBetween(3.0, 1.0), b.realBetween(1.0, 3.0));
  RandomSource top = generatorYielding(32767);
  EXPECT_EQ(top.realBetween(1.0, 3.0), 3.0);
}

TEST(RandomSource, CoinSwitchesAt16383) {
  RandomSource below = generatorYielding(16382);
  EXPECT_TRUE(below.coin());
  RandomSource at = generatorYielding(16383);
  EXPECT_FALSE(at.coin());
}

}  // namespace
}  // namespace gc
