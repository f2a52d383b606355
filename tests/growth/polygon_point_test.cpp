// Random points on a captured polygon: the flat frame, the x draw, the chord.

#include "growth/polygon_point.h"

#include <cmath>

#include <gtest/gtest.h>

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
    const Vec3 p = randomPointOn(square, generator);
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
  const Vec3 p = randomPointOn(square, generator);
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
  const Vec3 p = randomPointOn(triangle, generator);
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
    EXPECT_EQ(randomPointOn(*polygon, generator), Vec3{});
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
    const Vec3 p = randomPointOn(triangle, generator);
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

}  // namespace
}  // namespace gc::testing
