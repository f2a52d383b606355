// The placed tips, in x order and in the grid, and the spacing test over them.

#include "growth/tip_spacing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "growth_test_support.h"

namespace gc::testing {
namespace {

// Covers the placed tips from three sides: the order they are kept in, the spacing test that
// accepts or rejects a candidate against them, and the grid that must agree with the plain scan.
// The scan serves as the reference, so both containers receive the same tips in the same order
// before the same queries are put to them.
TEST(PlacedTips, KeepAscendingXWithEqualXAfterTheTipsAlreadyThere) {
  PlacedTips tips;
  tips.add({2, 0, 0});
  tips.add({1, 0, 0});
  tips.add({2, 1, 0});  // equal x: after (2, 0, 0)
  tips.add({-3, 0, 0});
  tips.add({2, 2, 0});
  const std::vector<Vec3> expected{{-3, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}};
  EXPECT_EQ(tips.byX(), expected);
}

// The comparison is strict: (0, 3, 4) lies at √(9 + 16) = 5, which is not below the radius 5, so
// it passes, while a slightly smaller z is rejected. The generator must still hold its seed
// afterwards, as an extra draw would shift every later random value of a growth.
TEST(SpacingTest, RejectsOnlyTipsStrictlyCloserThanTheRadius) {
  PlacedTips tips;
  tips.add({0, 0, 0});
  const struct {
    const char* name;
    Vec3 point;
    bool passes;
  } cases[] = {
      {"exactly at the radius passes", {0, 3, 4}, true},  // distance 5
      {"just inside rejects", {0, 3, 3.999999}, false},
      {"far to the right passes", {9, 0, 0}, true},
      {"far to the left passes", {-9, 0, 0}, true},
      {"within the x slab but far in z passes", {1, 0, 7}, true},
      {"on the tip rejects", {0, 0, 0}, false},
  };
  for (const auto& c : cases) {
    RandomSource generator(1);
    EXPECT_EQ(spacingTest(tips, c.point, 5.0, false, generator), c.passes) << c.name;
    EXPECT_EQ(generator.state(), 1u) << c.name << ": the distance test draws nothing";
  }
}

TEST(SpacingTest, RandomRejectionDrawsOnceAndRejectsOnAOne) {
  // With no tips placed, distance can reject nothing, so the result depends on the draw alone.
  PlacedTips none;
  // intBetween(1, 100) is 1 for u < 0.5/99: raw 0 gives 1, a middle raw does not.
  RandomSource rejects = generatorBefore(0);
  const std::uint32_t before = rejects.state();
  EXPECT_FALSE(spacingTest(none, {0, 0, 0}, 1.0, true, rejects));
  EXPECT_EQ(drawsBetween(before, rejects.state()), 1);

  RandomSource passes = generatorBefore(16000);
  const std::uint32_t start = passes.state();
  EXPECT_TRUE(spacingTest(none, {0, 0, 0}, 1.0, true, passes));
  EXPECT_EQ(drawsBetween(start, passes.state()), 1);
}

// The grid answers every query as the scan does, over tips and queries on a
// lattice (many distances exactly equal to the radius, many equal x), tips
// far outside the cubes, points and radii that are not finite, and dense
// blocks that hold all, some or none of the tips.
TEST(PlacedTips, TheGridAnswersAsTheScan) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  // One generator runs on through all cases, so each gets other tips and queries, and adding or
  // moving a case changes the points of those after it.
  RandomSource pick(5);
  // Seventeen values per axis: a step of 0.5 spans −4 to 4, the box of the block over every tip,
  // and among 300 such tips at least 18 must share some x.
  const auto lattice = [&pick](double step) {
    return Vec3{pick.intBetween(-8, 8) * step, pick.intBetween(-8, 8) * step, pick.intBetween(-8, 8) * step};
  };
  const struct {
    const char* name;
    double cellSize;
    // Coming last, an odd tip meets a grid that already holds 300 ordinary ones, which must still
    // be found afterwards.
    std::vector<Vec3> extraTips;  // after the lattice tips
    NodeBox expected{};
    // The most cubes the block may use: at cube size 0.3 a box 8 wide needs about 27 along each
    // axis, far more than a budget of 5.
    std::size_t cubeBudget = 0;
  } cases[] = {
      {"lattice tips", 1.0, {}},
      {"cubes smaller than the radius", 0.3, {}},
      {"tips beyond the cubes' range", 1.0, {{1e120, 0, 0}, {0, -1e150, 0}, {3e100, 3e100, 0}}},
      {"tips that are not finite", 1.0, {{kInfinity, 0, 0}, {0, -kInfinity, 0}, {0, 0, kNaN}}},
      {"a tip with a NaN x: the x order from then on", 1.0, {{kNaN, 0, 0}, {0.5, 0.5, 0.5}}},
      {"cubes of no usable size", 0.0, {}},
      {"a block over every tip", 1.0, {}, {{-4, -4, -4}, {4, 4, 4}}, 4096},
      {"a block over part of the tips, the rest by key", 0.3, {}, {{-1.1, -4, 0.2}, {2.9, 1.3, 4}}, 4096},
      {"a block of fewer cubes than it needs: larger cubes", 0.3, {{1e120, 0, 0}}, {{-4, -4, -4}, {4, 4, 4}}, 5},
      {"a block away from every tip", 1.0, {}, {{10, 10, 10}, {12, 12, 12}}, 4096},
      {"a block of one point", 1.0, {}, {{0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}}, 4096},
      {"a block that is not finite: every cube by key", 1.0, {}, {{-kInfinity, 0, 0}, {4, 4, 4}}, 4096},
  };
  for (const auto& c : cases) {
    PlacedTips scan;
    PlacedTips grid(SearchMode::Indexed, c.cellSize, c.expected, c.cubeBudget);
    std::vector<Vec3> tips;
    for (int n = 0; n < 300; ++n) tips.push_back(lattice(0.5));
    tips.insert(tips.end(), c.extraTips.begin(), c.extraTips.end());
    for (const Vec3& tip : tips) {
      scan.add(tip);
      grid.add(tip);
    }
    std::vector<std::pair<Vec3, double>> queries;
    // Multiples of 0.25 are exact in binary, so ties are real: from a tip at the origin, (0.75, 1,
    // 0) lies at exactly 1.25, and a radius of 1.25 must not count it.
    for (int n = 0; n < 3000; ++n) queries.push_back({lattice(0.25), pick.intBetween(1, 8) * 0.25});
    for (int n = 0; n < 300; ++n) queries.push_back({lattice(0.5), pick.realBetween(0.0, 0.99)});
    // Extremes for both searches: 1e200 squared overflows to infinity, and (2e100, 2e100, 0) lies
    // about 1.41e100 from the far tip (3e100, 3e100, 0), just inside its radius of 1.5e100.
    queries.insert(queries.end(), {{{0, 0, 0}, 0.0},
                                   {{0, 0, 0}, -1.0},
                                   {{0, 0, 0}, kNaN},
                                   {{0, 0, 0}, kInfinity},
                                   {{0, 0, 0}, 1e200},
                                   {{kNaN, 0, 0}, 1.0},
                                   {{0, kNaN, 0}, 1.0},
                                   {{-kInfinity, 0, 0}, 1.0},
                                   {{0, kInfinity, 0}, 1.0},
                                   {{2e100, 2e100, 0}, 1.5e100},
                                   {{1e120, 0, 0}, 1e-3},
                                   {{1e-120, 0, 0}, 1e-110}});
    int rejected = 0;
    for (const auto& [point, radius] : queries) {
      const bool expected = scan.anyCloser(point, radius);
      rejected += expected ? 1 : 0;
      ASSERT_EQ(grid.anyCloser(point, radius), expected)
          << c.name << ": point (" << point.x << ", " << point.y << ", " << point.z << "), radius " << radius;
    }
    // Without this, a case whose queries met no tips would pass by agreeing on false every time.
    EXPECT_GT(rejected, 100) << c.name << ": the queries reach placed tips";
  }
}

}  // namespace
}  // namespace gc::testing
