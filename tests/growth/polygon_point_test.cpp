// Random points on a captured polygon: the flat frame, the x draw, the chord.

#include "growth/polygon_point.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/constants.h"
#include "growth/crossing_index.h"
#include "growth_test_support.h"

namespace gc::testing {
namespace {

void fillUnitSquare(SourcePolygon& square) {
  fillPolygon(square, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {0, 1, 0});
}

TEST(RandomPointOn, UnitSquareDrawsXThenZAcrossTheChord) {
  // Frame angles are all zero: local and layer coordinates coincide, and the
  // chord at X runs from z = 0 (first edge) to z = 1 (third edge).
  SourcePolygon square;
  fillUnitSquare(square);
  for (std::uint32_t seed : {1u, 30u, 77u, 123456u}) {
    RandomSource generator(seed);
    RandomSource expected(seed);
    const double x = expected.realBetween(0.0, 1.0);
    const double z = expected.realBetween(0.0, 1.0);
    const Vec3 p = randomPointOn(flattenPolygon(square), generator);
    EXPECT_EQ(p, (Vec3{x, 0.0, z})) << seed;
    EXPECT_EQ(generator.state(), expected.state());
  }
}

TEST(RandomPointOn, AnEdgeLyingOnTheLineTakesItsFirstEndsZ) {
  // u = 1 puts X on the edge from (1, 0, 0) to (1, 0, 1), where the crossing
  // formula is 0/0: that edge crosses at its first end, z = 0, the first edge
  // crosses at z = 0 too, and z needs no draw.
  SourcePolygon square;
  fillUnitSquare(square);
  RandomSource generator = generatorBefore(32767);
  const std::uint32_t before = generator.state();
  const Vec3 p = randomPointOn(flattenPolygon(square), generator);
  EXPECT_EQ(p, (Vec3{1.0, 0.0, 0.0}));
  EXPECT_EQ(drawsBetween(before, generator.state()), 1);
}

TEST(RandomPointOn, XRoundingPastTheExtentIsClampedOntoIt) {
  // lo + 1·(hi − lo) is 0.7730000000000001 here: past the corner at x = 0.773,
  // where no edge would reach and the point would leave the polygon.
  SourcePolygon triangle;
  fillPolygon(triangle, {{0, 0, 0}, {0.773, 0, 0}, {-2.294, 0, -1}}, {0, 1, 0});
  ASSERT_GT(-2.294 + 1.0 * (0.773 - -2.294), 0.773);
  RandomSource generator = generatorBefore(32767);
  const std::uint32_t before = generator.state();
  const Vec3 p = randomPointOn(flattenPolygon(triangle), generator);
  EXPECT_EQ(p, (Vec3{0.773, 0.0, 0.0}));
  EXPECT_EQ(drawsBetween(before, generator.state()), 1);
}

TEST(RandomPointOn, PolygonsWithoutThreeVerticesGiveTheOriginWithoutDrawing) {
  SourcePolygon two;
  fillPolygon(two, {{1, 2, 3}, {4, 5, 6}}, {0, 1, 0});
  SourcePolygon lost;  // vertex array not allocated
  lost.vertexCount = 3;
  lost.normal = {0, 1, 0};
  for (const SourcePolygon* polygon : {&two, &lost}) {
    RandomSource generator(5);
    EXPECT_EQ(randomPointOn(flattenPolygon(*polygon), generator), Vec3{});
    EXPECT_EQ(generator.state(), 5u);
  }
}

TEST(RandomPointOn, TiltedPolygonsGivePointsInTheirPlane) {
  // A triangle in a slanted plane, away from the origin: every point lies in
  // the plane and inside the triangle.
  const Vec3 a{2, 3, 1}, b{3, 4, 1}, c{2, 3.5, 2};
  const Vec3 n = normalized(cross(b - a, c - a));
  SourcePolygon triangle;
  fillPolygon(triangle, {a, b, c}, n);
  RandomSource generator(9);
  for (int i = 0; i < 200; ++i) {
    const Vec3 p = randomPointOn(flattenPolygon(triangle), generator);
    const Vec3 d = p - a;
    EXPECT_NEAR(d.x * n.x + d.y * n.y + d.z * n.z, 0.0, 1e-12);
    // Barycentric coordinates within [0, 1].
    const Vec3 u = b - a, v = c - a;
    const double uu = u.x * u.x + u.y * u.y + u.z * u.z, vv = v.x * v.x + v.y * v.y + v.z * v.z;
    const double uv = u.x * v.x + u.y * v.y + u.z * v.z;
    const double du = d.x * u.x + d.y * u.y + d.z * u.z, dv = d.x * v.x + d.y * v.y + d.z * v.z;
    const double det = uu * vv - uv * uv;
    const double s = (du * vv - dv * uv) / det, t = (dv * uu - du * uv) / det;
    EXPECT_GE(s, -1e-12);
    EXPECT_GE(t, -1e-12);
    EXPECT_LE(s + t, 1 + 1e-12);
  }
}

// A tilted polygon of count vertices, concave: every vertex's radius
// alternates, so a line x = X meets many edges, and some vertices repeat so
// that edges lie on lines of their own.
std::vector<Vec3> jaggedRing(int count) {
  std::vector<Vec3> ring;
  for (int k = 0; k < count; ++k) {
    const double angle = 2 * kPi * (k / 3 * 3) / count;  // three vertices per angle: edges along the radius
    const double radius = k % 2 ? 1.0 : 0.35 + 0.001 * (k % 7);
    ring.push_back({3 + radius * std::cos(angle), 2 + 0.3 * radius * std::cos(angle), 1 + radius * std::sin(angle)});
  }
  return ring;
}

TEST(RandomPointOn, TheEdgeIndexOfABigPolygonDrawsWhatAScanOfItsEdgesDraws) {
  const Vec3 normal = normalized(Vec3{-0.3, 1, 0});
  for (const int count : {3, 63, 64, 65, 1000, 20000}) {
    SCOPED_TRACE(count);
    SourcePolygon polygon;
    fillPolygon(polygon, jaggedRing(count), normal);
    const FlatPolygon indexed = flattenPolygon(polygon);
    EXPECT_EQ(indexed.crossings != nullptr, count >= 64);
    FlatPolygon scanned = flattenPolygon(polygon);
    scanned.crossings.reset();
    RandomSource withIndex(4242);
    RandomSource withScan(4242);
    for (int draw = 0; draw < 500; ++draw) {
      ASSERT_EQ(randomPointOn(indexed, withIndex), randomPointOn(scanned, withScan)) << draw;
      ASSERT_EQ(withIndex.state(), withScan.state());
    }
  }
}

TEST(CrossingIndex, FindsTheFirstMeetingEdgeFromAnyIndexAsAScanWould) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const std::vector<std::vector<double>> chains = {
      {0, 1},
      {0, 2, 1, 3, 3, 0.5, -1, 4},
      {0, 1, kNaN, 5, 6, kNaN, 2, 0},  // NaN ends break the chain
      {-kInf, 0, kInf, 1, 1, 1},
      {2, 2, 2},
  };
  const std::vector<double> lines = {-2, -1, 0, 0.5, 1, 1.5, 2, 3, 4, 5, 5.5, 6, kInf, -kInf, kNaN};
  for (const auto& xs : chains) {
    std::vector<Vec3> chain;
    for (const double x : xs) chain.push_back({x, 0, 0});
    const CrossingIndex index(chain);
    for (const double x : lines) {
      for (int from = 0; from <= static_cast<int>(chain.size()) + 1; ++from) {
        int expected = 0;
        for (int k = std::max(from, 1); k < static_cast<int>(chain.size()) && expected == 0; ++k) {
          const double a = chain[static_cast<std::size_t>(k - 1)].x;
          const double b = chain[static_cast<std::size_t>(k)].x;
          if ((a <= x && b >= x) || (a >= x && b <= x)) expected = k;
        }
        EXPECT_EQ(index.nextCrossing(from, x), expected) << "chain of " << xs.size() << ", x " << x << ", from " << from;
      }
    }
  }
}

}  // namespace
}  // namespace gc::testing
