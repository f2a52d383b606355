// Areas by Heron's formula over a fan, and the highest point of the shape.

#include "growth/polygon_measures.h"

#include <cmath>

#include <gtest/gtest.h>

#include "growth_test_support.h"

namespace gc::testing {
namespace {

// Fills small polygons with known corners and compares areas and heights as exact doubles, without
// tolerance, so even a reordering of the arithmetic can fail a test. An area is the sum of a fan
// from the first vertex, here corners 0, 1, 2 and then 0, 2, 3. The other tests cover inputs with
// no usable area, the floor at height 0 and the record count.
TEST(PolygonArea, SquareIsTheSumOfItsTwoFanTrianglesByHeron) {
  SourcePolygon square;
  fillPolygon(square, {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}}, {0, 1, 0});
  // Heron's rounding, summed as the fan runs: not the exact 4.
  EXPECT_EQ(triangleArea({0, 0, 0}, {2, 0, 0}, {2, 0, 2}), 1.9999999999999993);
  EXPECT_EQ(triangleArea({0, 0, 0}, {2, 0, 2}, {0, 0, 2}), 1.9999999999999991);
  // The parts lie 3 and 4 steps of 2^-52 below 2. Their sum, 7 such steps below 4, falls midway
  // between two doubles and rounds to the even one.
  EXPECT_EQ(polygonArea(square), 3.9999999999999982);
}

TEST(PolygonArea, CollinearPointsWhoseProductRoundsBelowZeroHaveAreaZero) {
  // For these three points (s − a)·s·(s − b)·(s − c) rounds to about −9e-14.
  const Vec3 a{0, 0, 0}, b{0.1, 0.2, 0.3}, c{3.2, 6.4, 9.6};
  // The root of a negative product would be NaN, and a single NaN would spoil the whole total
  // below.
  EXPECT_EQ(triangleArea(a, b, c), 0.0);
  SourcePolygon polygons[2];
  fillPolygon(polygons[0], {a, b, c}, {});
  fillPolygon(polygons[1], {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 0});
  const double total = totalArea(polygons, 2);
  EXPECT_TRUE(std::isfinite(total));
  EXPECT_EQ(total, polygonArea(polygons[1]));
}

TEST(PolygonArea, RecordsWithoutThreeVerticesAreEmpty) {
  SourcePolygon fresh;
  EXPECT_EQ(polygonArea(fresh), 0.0);
  SourcePolygon lost;  // a vertex array that could not be allocated
  lost.vertexCount = 4;
  // The count says 4 but there is no array, so the count alone must not lead to a read.
  EXPECT_EQ(polygonArea(lost), 0.0);
  SourcePolygon two;
  fillPolygon(two, {{0, 0, 0}, {1, 0, 0}}, {});
  EXPECT_EQ(polygonArea(two), 0.0);
  EXPECT_EQ(totalArea(nullptr, 0), 0.0);
}

TEST(HighestPoint, IsTheGreatestYButNeverBelowGround) {
  const struct {
    const char* name;
    double y0, y1;
    double top;
  } cases[] = {
      {"above the ground", 3.5, 6.25, 6.25},
      {"flat on the ground", 0.0, 0.0, 0.0},
      {"entirely below the ground", -3.0, -1.0, 0.0},
      {"straddling the ground", -3.0, 1.5, 1.5},
  };
  for (const auto& c : cases) {
    SourcePolygon polygons[2];
    fillPolygon(polygons[0], {{0, c.y0, 0}, {1, c.y0, 0}, {0, c.y0, 1}}, {0, 1, 0});
    // Only the middle vertex of the second polygon is at y1, so the search has to look past the
    // first polygon and the first vertex.
    fillPolygon(polygons[1], {{0, c.y0, 0}, {1, c.y1, 0}, {0, c.y0, 1}}, {0, 1, 0});
    EXPECT_EQ(highestPoint(polygons, 2), c.top) << c.name;
  }
  EXPECT_EQ(highestPoint(nullptr, 0), 0.0);
}

TEST(HighestPoint, OnlyTheFirstCountRecordsCount) {
  SourcePolygon polygons[2];
  fillPolygon(polygons[0], {{0, 1, 0}, {1, 1, 0}, {0, 1, 1}}, {0, 1, 0});
  fillPolygon(polygons[1], {{0, 9, 0}, {1, 9, 0}, {0, 9, 1}}, {0, 1, 0});
  // The second polygon, at height 9, is filled but lies beyond the count.
  EXPECT_EQ(highestPoint(polygons, 1), 1.0);
  EXPECT_EQ(totalArea(polygons, 1), polygonArea(polygons[0]));
}

}  // namespace
}  // namespace gc::testing
